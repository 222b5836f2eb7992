#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pomelux {

/// The player's time: the steady clock in the program, a virtual one in tests.
class PlayerClock {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~PlayerClock() = default;
    virtual Clock::time_point now() = 0;
    /// Blocks on `wake` with `lock` held until `deadline`, a notification or a spurious wake-up.
    virtual void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                           Clock::time_point deadline) = 0;
};

/// Absolute steady-clock deadlines, so that a late wake-up gathers no drift.
class SteadyPlayerClock final : public PlayerClock {
public:
    Clock::time_point now() override { return Clock::now(); }
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   Clock::time_point deadline) override
    {
        wake.wait_until(lock, deadline);
    }
};

}  // namespace pomelux
