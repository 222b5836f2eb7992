#include "devices/qt_pacer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace pomelux {

void QtPacer::wait(int milliseconds)
{
    using Clock = Timeline::Clock;
    const Clock::time_point deadline = m_timeline.next(milliseconds, Clock::now());
    const Clock::time_point quietFrom = deadline - kQuietBeforeDeadline;
    while (Clock::now() < quietFrom) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_until(std::min(Clock::now() + kPumpInterval, quietFrom));
    }
    std::this_thread::sleep_until(deadline);
}

void QtPacer::processEvents()
{
    // The glib dispatcher does not hand over input held back during the waits without a wake-up.
    if (auto* dispatcher = QCoreApplication::eventDispatcher())
        dispatcher->wakeUp();
    const auto before = Timeline::Clock::now();
    QCoreApplication::processEvents();
    m_timeline.handlersRan(Timeline::Clock::now() - before);
}

void QtPacer::tightenTimerSlack()
{
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

}  // namespace pomelux
