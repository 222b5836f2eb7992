/*
 * Moves a virtual clock along the timeline, so waits cost no real time and a test's actions run at
 * numbered points.
 */
#include "support/virtual_pacer.h"

#include <algorithm>

namespace pomelux::test {

void VirtualPacer::wait(int milliseconds)
{
    m_waits.push_back(milliseconds);
    // A deadline already behind the clock leaves it where it is.
    m_now = std::max(m_now, m_timeline.next(milliseconds, m_now));
    if (m_inEveryWait)
        m_inEveryWait();
}

void VirtualPacer::processEvents()
{
    const Clock::time_point before = m_now;
    const int point = ++m_points;
    if (auto it = m_actions.find(point); it != m_actions.end()) {
        auto action = std::move(it->second);
        // Erased before it runs, so the action may itself call at().
        m_actions.erase(it);
        action();
    }
    if (m_everyPoint)
        m_everyPoint(point);
    // Only time the actions spent counts here.
    m_timeline.handlersRan(m_now - before);
}

void VirtualPacer::beginPerformance()
{
    ++m_openPerformances;
    m_timeline.beginPerformance();
}

void VirtualPacer::endPerformance()
{
    --m_openPerformances;
    m_timeline.endPerformance();
}

void VirtualPacer::spend(double ms)
{
    m_now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

}  // namespace pomelux::test
