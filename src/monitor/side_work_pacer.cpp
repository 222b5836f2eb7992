/*
 * Marks the wrapped pacer's waits and event points with a Scope, whose destructor restores the
 * outer activity even after an exception.
 */
#include "monitor/side_work_pacer.h"

namespace pomelux {

void SideWorkPacer::wait(int milliseconds)
{
    const Scope scope(m_innermost, Activity::Waiting);
    m_inner.wait(milliseconds);
}

void SideWorkPacer::processEvents()
{
    const Scope scope(m_innermost, Activity::EventPoint);
    m_inner.processEvents();
}

}  // namespace pomelux
