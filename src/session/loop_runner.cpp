/*
 * Runs loops under a count that running() reads, with a watcher told at both ends. A locked loop
 * holds its failure until the buttons are back and the port is closed; a bare one runs straight
 * inside the guard.
 */
#include "session/loop_runner.h"

#include "perform/serial_hooks.h"
#include "session/command_guard.h"

#include <exception>

namespace pomelux {

class LoopRunner::Running {
public:
    explicit Running(LoopRunner& loops) : m_loops(loops)
    {
        // The count moves before the watcher is told, here and in the destructor, so a watcher
        // that asks running() gets the new answer.
        ++m_loops.m_runningLoops;
        tell();
    }
    ~Running()
    {
        --m_loops.m_runningLoops;
        tell();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    void tell() const
    {
        if (m_loops.m_watcher)
            m_loops.m_watcher();
    }

    LoopRunner& m_loops;
};

void LoopRunner::runLocked(Loop loop, const std::function<void()>& perform)
{
    std::exception_ptr failure;
    {
        const Running running(*this);
        {
            const LoopLock lock(m_buttons, loop);
            try {
                perform();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // The inner scope has ended, so the buttons are already unlocked, while running() stays
        // true until the port is closed.
        m_serial.closePort();
    }
    // Rethrown inside the guard so that it is reported as a command's own failure would be.
    if (failure)
        m_guard.run([&] { std::rethrow_exception(failure); });
}

void LoopRunner::runBare(const std::function<void()>& perform)
{
    const Running running(*this);
    m_guard.run(perform);
}

}  // namespace pomelux
