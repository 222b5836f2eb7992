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
    const Clock::time_point deadline = m_timeline.next(milliseconds, Clock::now());
    const Clock::time_point quietFrom = deadline - kQuietBeforeDeadline;
    bool pumped = false;
    while (Clock::now() < quietFrom) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        pumped = true;
        std::this_thread::sleep_until(std::min(Clock::now() + kPumpInterval, quietFrom));
    }
    if (pumped)
        wakeWhenBackInEventLoop();
    std::this_thread::sleep_until(deadline);
}

void QtPacer::wakeWhenBackInEventLoop()
{
    // A pump may have set input aside (xcb keeps it apart from its event queue), and the glib
    // dispatcher looks at the xcb events only after a wake-up: with none, the input would wait in
    // the event loop for the next X event. aboutToBlock comes only from an event loop about to
    // sleep, never from a pump, so the wake-up lets no input through during a wait.
    if (m_wakeInEventLoop)
        return;
    auto* dispatcher = QCoreApplication::eventDispatcher();
    if (!dispatcher)
        return;
    m_wakeInEventLoop = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [dispatcher] { dispatcher->wakeUp(); },
        Qt::SingleShotConnection);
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
