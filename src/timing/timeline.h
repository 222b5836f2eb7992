#pragma once

#include <chrono>

namespace pomelux {

/// Wait deadlines. Within a performance each deadline is the previous one plus the wait's
/// length, so a late wake-up or a quick repaint gathers no drift; when a handler run at an
/// event-processing point took real time (a kana preview), the chain starts afresh from now
/// instead of rushing to catch up. Outside a performance every wait starts now.
class Timeline {
public:
    using Clock = std::chrono::steady_clock;

    /// Handlers at a point that took longer than this restart the chain.
    static constexpr std::chrono::milliseconds kHandlersTookRealTime{20};

    void beginPerformance();
    void endPerformance();

    /// The deadline of a wait of `milliseconds` asked for at `now`.
    Clock::time_point next(int milliseconds, Clock::time_point now);

    /// When a message sent at `now` is due: the last deadline while the chain holds, else `now`.
    /// Never later than `now`: a send made inside a wait is not held to the wait's end.
    Clock::time_point dueAt(Clock::time_point now) const;

    /// An event-processing point ran its handlers for `took`.
    void handlersRan(Clock::duration took);

private:
    Clock::time_point m_deadline{};
    int m_performances = 0;
    bool m_chained = false;
};

}  // namespace pomelux
