/*
 * Jumps the time to each deadline within the limit; a deadline past it parks the playback thread
 * at the limit.
 */
#include "support/virtual_player_clock.h"

namespace pomelux::test {

void VirtualPlayerClock::waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                                   Clock::time_point deadline)
{
    const std::int64_t deadlineUs =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - kEpoch).count();
    if (deadlineUs <= m_limitUs) {
        // A deadline already past changes nothing, so time does not run back here.
        if (deadlineUs > m_nowUs)
            m_nowUs = deadlineUs;
        return;
    }
    m_nowUs = m_limitUs.load();
    {
        std::lock_guard park(m_parkMutex);
        m_parked = true;
    }
    m_parkedChanged.notify_all();
    // No deadline applies here: a notify must end this wait.
    wake.wait(lock);
    std::lock_guard park(m_parkMutex);
    m_parked = false;
}

bool VirtualPlayerClock::waitUntilParked(std::chrono::milliseconds timeout)
{
    std::unique_lock park(m_parkMutex);
    return m_parkedChanged.wait_for(park, timeout, [this] { return m_parked; });
}

}  // namespace pomelux::test
