#pragma once

#include "perform/loop_locks.h"

#include <functional>
#include <utility>

namespace pomelux {

class CommandGuard;
class SerialHooks;

/// Runs the loops that live inside a button handler (read-aloud, continuous reading, serial
/// receive) and knows whether one is running, which the port search and the window's close ask.
class LoopRunner {
public:
    LoopRunner(CommandGuard& guard, ButtonStates& buttons, SerialHooks& serial)
        : m_guard(guard), m_buttons(buttons), m_serial(serial)
    {
    }
    LoopRunner(const LoopRunner&) = delete;
    LoopRunner& operator=(const LoopRunner&) = delete;

    /// `loop` with its buttons locked; after it, whatever it threw, the buttons come back and the
    /// serial port closes, and only then is a failure reported.
    void runLocked(Loop loop, const std::function<void()>& perform);
    /// A loop without locks, as the serial link runs one by name: a failure is reported at once.
    void runBare(const std::function<void()>& perform);
    bool running() const { return m_runningLoops > 0; }
    /// Told each time a loop starts and each time one has returned.
    void setWatcher(std::function<void()> watcher) { m_watcher = std::move(watcher); }

private:
    /// Counts a running loop for as long as it lives and tells the watcher on both sides.
    class Running;

    CommandGuard& m_guard;
    ButtonStates& m_buttons;
    SerialHooks& m_serial;
    int m_runningLoops = 0;
    std::function<void()> m_watcher;
};

}  // namespace pomelux
