#pragma once

#include "tools/player_clock.h"

#include <atomic>
#include <limits>

namespace pomelux::test {

/// A player clock whose time jumps to each deadline at once, up to a limit; a playback that would
/// go past the limit parks there until it is stopped.
class VirtualPlayerClock : public PlayerClock {
public:
    Clock::time_point now() override { return kEpoch + std::chrono::microseconds(m_nowUs.load()); }
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   Clock::time_point deadline) override;

    /// Time never passes `ms`.
    void setLimit(double ms) { m_limitUs = static_cast<std::int64_t>(ms * 1000); }
    /// Waits (really) until a playback has parked at the limit; false after `timeout`.
    bool waitUntilParked(std::chrono::milliseconds timeout);

    double ms() const { return static_cast<double>(m_nowUs.load()) / 1000.0; }

private:
    static inline const Clock::time_point kEpoch{std::chrono::hours(1)};

    std::atomic<std::int64_t> m_nowUs = 0;
    std::atomic<std::int64_t> m_limitUs = std::numeric_limits<std::int64_t>::max();
    std::mutex m_parkMutex;
    std::condition_variable m_parkedChanged;
    bool m_parked = false;
};

}  // namespace pomelux::test
