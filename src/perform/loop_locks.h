#pragma once

#include <span>
#include <string_view>

namespace pomelux {

/// The loops that run inside a button handler and poll flags between their steps.
enum class Loop { ReadAloud, ContinuousReading, SerialReceive };

/// The buttons (by objectName) that stay disabled while `loop` runs, so that no conflicting
/// loop or port change can start meanwhile.
std::span<const std::string_view> lockedButtons(Loop loop);

/// The window's buttons, by objectName.
class ButtonStates {
public:
    virtual ~ButtonStates() = default;
    virtual void setButtonEnabled(std::string_view objectName, bool enabled) = 0;
};

/// Disables the buttons `loop` locks for as long as it lives, and enables them again however the
/// loop ends.
class LoopLock {
public:
    LoopLock(ButtonStates& buttons, Loop loop);
    ~LoopLock();
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    void setLocked(bool locked);

    ButtonStates& m_buttons;
    Loop m_loop;
};

}  // namespace pomelux
