/*
 * Computes wait deadlines from the previous one, counting nested performances so that an inner
 * begin or end leaves the chain alone.
 */
#include "timing/timeline.h"

#include <algorithm>

namespace pomelux {

void Timeline::beginPerformance()
{
    if (m_performances++ == 0)
        m_chained = false;
}

void Timeline::endPerformance()
{
    m_performances = std::max(m_performances - 1, 0);
    if (m_performances == 0)
        m_chained = false;
}

Timeline::Clock::time_point Timeline::next(int milliseconds, Clock::time_point now)
{
    // Within a chain, a 100 ms wait due at 1100 that wakes at 1103 is followed by one due at 1200,
    // not 1203.
    const Clock::time_point start = m_performances > 0 && m_chained ? m_deadline : now;
    m_deadline = start + std::chrono::milliseconds(std::max(milliseconds, 0));
    m_chained = true;
    return m_deadline;
}

Timeline::Clock::time_point Timeline::dueAt(Clock::time_point now) const
{
    return m_performances > 0 && m_chained ? std::min(m_deadline, now) : now;
}

void Timeline::handlersRan(Clock::duration took)
{
    if (took > kHandlersTookRealTime)
        m_chained = false;
}

}  // namespace pomelux
