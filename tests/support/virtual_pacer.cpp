#include "support/virtual_pacer.h"

namespace pomelux::test {

void VirtualPacer::wait(int milliseconds)
{
    m_waits.push_back(milliseconds);
    if (milliseconds > 0)
        m_nowMs += milliseconds;
    if (m_inEveryWait)
        m_inEveryWait();
}

void VirtualPacer::processEvents()
{
    const int point = ++m_points;
    if (auto it = m_actions.find(point); it != m_actions.end()) {
        auto action = std::move(it->second);
        m_actions.erase(it);
        action();
    }
    if (m_everyPoint)
        m_everyPoint(point);
}

}  // namespace pomelux::test
