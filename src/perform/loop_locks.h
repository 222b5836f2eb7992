#pragma once

#include <span>
#include <string_view>

namespace pomelux {

/// The loops that run inside a button handler and poll flags between their steps.
enum class Loop { ReadAloud, ContinuousReading, SerialReceive };

/// The buttons (by objectName) that stay disabled while `loop` runs, so that no conflicting
/// loop or port change can start meanwhile.
std::span<const std::string_view> lockedButtons(Loop loop);

}  // namespace pomelux
