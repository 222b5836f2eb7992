#pragma once

#include "timing/pacer.h"
#include "timing/timeline.h"

namespace pomelux {

/// The pacer of the running program. A wait keeps the window painting (timers, paints, posted
/// events) but holds user input back; processEvents() lets the held input through.
class QtPacer : public Pacer {
public:
    /// Window events are not pumped this close to a deadline, so a repaint never makes it late.
    static constexpr std::chrono::milliseconds kQuietBeforeDeadline{10};
    /// Pause between two pumps of window events while waiting.
    static constexpr std::chrono::milliseconds kPumpInterval{2};

    void wait(int milliseconds) override;
    void processEvents() override;
    void beginPerformance() override { m_timeline.beginPerformance(); }
    void endPerformance() override { m_timeline.endPerformance(); }

    /// Precise sleeps need a small timer slack; called once at start-up.
    static void tightenTimerSlack();

private:
    Timeline m_timeline;
};

}  // namespace pomelux
