#pragma once

#include "timing/pacer.h"

namespace pomelux {

/// A Pacer that passes everything on and tells whether now is a moment for work that is not
/// the performance's own, such as refreshing the MIDI monitor. It is inside a wait, where the
/// pacer runs window events only while the deadline is far, or outside any wait and any
/// event-processing point. At a point the next send follows as soon as the events are done:
/// work there would make it late.
class SideWorkPacer : public Pacer {
public:
    explicit SideWorkPacer(Pacer& inner) : m_inner(inner) {}

    void wait(int milliseconds) override;
    void processEvents() override;
    void beginPerformance() override { m_inner.beginPerformance(); }
    void endPerformance() override { m_inner.endPerformance(); }
    Clock::time_point timelineNow() const override { return m_inner.timelineNow(); }

    /// Whether side work may run now without delaying a send.
    bool sideWorkAllowed() const { return m_innermost != Activity::EventPoint; }

private:
    enum class Activity { None, Waiting, EventPoint };

    /// Marks what runs innermost for as long as it lives; a handler run at a point may wait.
    class Scope {
    public:
        Scope(Activity& innermost, Activity now) : m_innermost(innermost), m_outer(innermost) { m_innermost = now; }
        ~Scope() { m_innermost = m_outer; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Activity& m_innermost;
        Activity m_outer;
    };

    Pacer& m_inner;
    Activity m_innermost = Activity::None;
};

}  // namespace pomelux
