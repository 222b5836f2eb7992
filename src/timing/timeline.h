#pragma once

#include <chrono>

namespace pomelux {

/// Chained wait deadlines: each wait ends its length after the previous deadline, so a
/// performance gathers no drift; when the previous deadline is long past (idle time, or a
/// handler run at an event-processing point took real time) the chain starts afresh from now.
class Timeline {
public:
    using Clock = std::chrono::steady_clock;

    /// Handlers faster than this are caught up on; slower ones restart the timeline.
    static constexpr std::chrono::milliseconds kResyncAfter{5};

    /// The deadline of a wait of `milliseconds` that starts at `now`.
    Clock::time_point next(int milliseconds, Clock::time_point now);

private:
    Clock::time_point m_deadline{};
};

}  // namespace pomelux
