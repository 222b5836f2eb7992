#pragma once

#include "timing/pacer.h"
#include "timing/timeline.h"

#include <QMetaObject>

namespace pomelux {

/// The pacer of the running program. A wait keeps the window painting (timers, paints, posted
/// events) but holds user input back; processEvents() lets the held input through, and so does
/// the event loop once the handler that waited has returned.
class QtPacer : public Pacer {
public:
    /// Window events are not pumped this close to a deadline, so a repaint never makes it late:
    /// a full repaint of the window now and then takes over 10 ms.
    static constexpr std::chrono::milliseconds kQuietBeforeDeadline{20};
    /// Pause between two pumps of window events while waiting: shorter than a frame, and long
    /// enough that the pumps cost little CPU (each costs some 40 µs even when nothing is due).
    static constexpr std::chrono::milliseconds kPumpInterval{10};

    void wait(int milliseconds) override;
    void processEvents() override;
    void beginPerformance() override { m_timeline.beginPerformance(); }
    void endPerformance() override { m_timeline.endPerformance(); }
    Clock::time_point timelineNow() const override { return m_timeline.dueAt(Clock::now()); }

    /// Precise sleeps need a small timer slack; called once at start-up.
    static void tightenTimerSlack();

private:
    void wakeWhenBackInEventLoop();

    Timeline m_timeline;
    QMetaObject::Connection m_wakeInEventLoop;
};

}  // namespace pomelux
