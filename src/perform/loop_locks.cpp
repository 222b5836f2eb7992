/*
 * Maps each loop to the buttons it holds disabled, and ties that to a LoopLock's lifetime: the
 * constructor disables the set and the destructor enables the same set, both through setLocked.
 */
#include "perform/loop_locks.h"

#include <array>

namespace pomelux {

namespace {

using enum LockedButton;

// loop: buttons it disables; each loop leaves its own stop button enabled
constexpr std::array kReadAloud{ContinuousReading, ReadAloud, Disconnect, Connect,
                                StopContinuousReading, SerialReceive, StopSerialReceive};
constexpr std::array kContinuousReading{ContinuousReading, ReadAloud, Disconnect, Connect,
                                        StopReadAloud, SerialReceive, StopSerialReceive};
constexpr std::array kSerialReceive{ContinuousReading, ReadAloud, Disconnect, StopReadAloud,
                                    StopContinuousReading, SerialReceive, Connect};

}  // namespace

std::span<const LockedButton> lockedButtons(Loop loop)
{
    switch (loop) {
    case Loop::ReadAloud:
        return kReadAloud;
    case Loop::ContinuousReading:
        return kContinuousReading;
    case Loop::SerialReceive:
        return kSerialReceive;
    }
    // Reached only by a value outside the enum; the empty span locks nothing.
    return {};
}

LoopLock::LoopLock(ButtonStates& buttons, Loop loop) : m_buttons(buttons), m_loop(loop) { setLocked(true); }

// Enables the whole set whatever each button's state was before the lock; earlier states are not
// remembered.
LoopLock::~LoopLock() { setLocked(false); }

void LoopLock::setLocked(bool locked)
{
    for (LockedButton button : lockedButtons(m_loop))
        m_buttons.setButtonEnabled(button, !locked);
}

}  // namespace pomelux
