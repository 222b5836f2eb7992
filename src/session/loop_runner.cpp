#include "session/loop_runner.h"

#include "perform/serial_hooks.h"
#include "session/command_guard.h"
#include "util/scoped_count.h"

#include <exception>

namespace pomelux {

void LoopRunner::runLocked(Loop loop, const std::function<void()>& perform)
{
    std::exception_ptr failure;
    {
        const ScopedCount running(m_runningLoops);
        {
            const LoopLock lock(m_buttons, loop);
            try {
                perform();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        m_serial.closePort();
    }
    if (failure)
        m_guard.run([&] { std::rethrow_exception(failure); });
}

void LoopRunner::runBare(const std::function<void()>& perform)
{
    const ScopedCount running(m_runningLoops);
    m_guard.run(perform);
}

}  // namespace pomelux
