#include "timing/timeline.h"

#include <algorithm>

namespace pomelux {

Timeline::Clock::time_point Timeline::next(int milliseconds, Clock::time_point now)
{
    const bool stale = now - m_deadline > kResyncAfter;
    const Clock::time_point start = stale ? now : m_deadline;
    m_deadline = start + std::chrono::milliseconds(std::max(milliseconds, 0));
    return m_deadline;
}

}  // namespace pomelux
