#include "perform/loop_locks.h"

#include <array>

namespace pomelux {

namespace {

using namespace std::string_view_literals;

// loop: buttons it disables
constexpr std::array kReadAloud{"Button120"sv, "Button117"sv, "Button139"sv, "Button48"sv,
                                "Button125"sv, "Button166"sv, "Button167"sv};
constexpr std::array kContinuousReading{"Button120"sv, "Button117"sv, "Button139"sv, "Button48"sv,
                                        "Button152"sv, "Button166"sv, "Button167"sv};
constexpr std::array kSerialReceive{"Button120"sv, "Button117"sv, "Button139"sv, "Button152"sv,
                                    "Button125"sv, "Button166"sv, "Button48"sv};

}  // namespace

std::span<const std::string_view> lockedButtons(Loop loop)
{
    switch (loop) {
    case Loop::ReadAloud:
        return kReadAloud;
    case Loop::ContinuousReading:
        return kContinuousReading;
    case Loop::SerialReceive:
        return kSerialReceive;
    }
    return {};
}

}  // namespace pomelux

namespace pomelux {

LoopLock::LoopLock(ButtonStates& buttons, Loop loop) : m_buttons(buttons), m_loop(loop) { setLocked(true); }

LoopLock::~LoopLock() { setLocked(false); }

void LoopLock::setLocked(bool locked)
{
    for (std::string_view name : lockedButtons(m_loop))
        m_buttons.setButtonEnabled(name, !locked);
}

}  // namespace pomelux
