#pragma once

#include <cstddef>
#include <span>

namespace pomelux {

/// The loops that run inside a button handler and poll flags between their steps.
enum class Loop { ReadAloud, ContinuousReading, SerialReceive };

/// Every button that some loop disables, named for what it does.
enum class LockedButton {
    ReadAloud,              // "読み上げ"
    StopReadAloud,          // the read-aloud's "停止"
    ContinuousReading,      // "連続読上げ"
    StopContinuousReading,  // continuous reading's "停止"
    Connect,                // "接続"
    Disconnect,             // "切断"
    SerialReceive,          // "受信"
    StopSerialReceive,      // the serial receive's "停止"
};
inline constexpr std::size_t kLockedButtonCount = static_cast<std::size_t>(LockedButton::StopSerialReceive) + 1;

/// The buttons that stay disabled while `loop` runs, so that no conflicting loop or port change
/// can start meanwhile.
std::span<const LockedButton> lockedButtons(Loop loop);

/// The window's buttons that the loops lock.
class ButtonStates {
public:
    virtual ~ButtonStates() = default;
    virtual void setButtonEnabled(LockedButton button, bool enabled) = 0;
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
