#pragma once

#include <chrono>

namespace pomelux {

/// The only way the core lets time pass: fixed waits and named event-processing points.
class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~Pacer() = default;

    /// Blocks for `milliseconds`; within a performance, counted from the previous wait's deadline.
    virtual void wait(int milliseconds) = 0;

    /// Lets pending window events, user input included, run to completion.
    virtual void processEvents() = 0;

    /// Now on the performance's timeline, when a message sent now is due: within a chained
    /// performance the deadline of the last wait, otherwise (and once the chain restarted) now.
    virtual Clock::time_point timelineNow() const = 0;

    /// A performance begins or ends: the waits between form one chained timeline.
    virtual void beginPerformance() {}
    virtual void endPerformance() {}
};

/// Marks a performance for the pacer for as long as it lives.
class PerformanceScope {
public:
    explicit PerformanceScope(Pacer& pacer) : m_pacer(pacer) { m_pacer.beginPerformance(); }
    ~PerformanceScope() { m_pacer.endPerformance(); }
    PerformanceScope(const PerformanceScope&) = delete;
    PerformanceScope& operator=(const PerformanceScope&) = delete;

private:
    Pacer& m_pacer;
};

}  // namespace pomelux
