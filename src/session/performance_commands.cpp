/*
 * Starts and stops the two reading loops. Starting hands the shared state and views to a performer
 * under the loop runner; stopping only sets a flag in that state and does not wait for the loop to
 * end.
 */
#include "session/performance_commands.h"

#include "bank/lyric_list.h"
#include "perform/continuous_reading.h"
#include "perform/performance_controls.h"
#include "perform/read_aloud.h"
#include "session/loop_runner.h"
#include "state/main_state.h"

namespace pomelux {

void PerformanceCommands::readAloudWith(SerialHooks* hooks)
{
    runReadAloud({m.state, m.link, m.pacer, m_views.slotControls, m_views.performance, m_views.voice, m_views.observer},
                 hooks);
}

void PerformanceCommands::readAloud()
{
    // The locked form passes the serial hooks on; the bare form passes null and takes no button
    // locks.
    m.loops.runLocked(Loop::ReadAloud, [this] { readAloudWith(&m_views.serial); });
}

void PerformanceCommands::readAloudBare()
{
    m.loops.runBare([this] { readAloudWith(nullptr); });
}

void PerformanceCommands::stopReadAloud() { m.state.flags.StopRequest = true; }

void PerformanceCommands::readContinuously()
{
    refreshLyricList(m_views.phrases);
    // Clears a request left by an earlier stop. This must come before the loop starts, or it could
    // erase a stop pressed during it.
    m.state.flags.ContinuousStopRequest = false;
    m.loops.runLocked(Loop::ContinuousReading, [this] {
        runContinuousReading(
            {m.state, m.link, m.pacer, m.bank, m_views.continuous, m_views.voice, m_views.observer},
            &m_views.serial);
    });
}

void PerformanceCommands::stopContinuousReading()
{
    m.state.flags.ContinuousStopRequest = true;
    // Switches repeat off as well, in addition to the stop request.
    m_views.performance.setRepeat(false);
}

}  // namespace pomelux
