#pragma once

#include "score/score.h"
#include "score/slot_controls.h"

#include <array>
#include <optional>
#include <string>

namespace pomelux {

/// `position` moved by `delta` when that stays within 0..max; a control at the end stays.
constexpr int stepWithin(int position, int delta, int max)
{
    const int moved = position + delta;
    return moved < 0 || moved > max ? position : moved;
}

/// "Key　↑": one semitone higher is one PitchStep towards 0.
constexpr int semitoneUp(int pitchStep) { return stepWithin(pitchStep, -1, SlotControls::kMaxPitchStep); }
/// "Key　↓": one semitone lower is one PitchStep towards 60.
constexpr int semitoneDown(int pitchStep) { return stepWithin(pitchStep, +1, SlotControls::kMaxPitchStep); }
/// "←": one time unit shorter.
constexpr int lengthShorter(int length) { return stepWithin(length, -1, SlotControls::kMaxLength); }
/// "→": one time unit longer.
constexpr int lengthLonger(int length) { return stepWithin(length, +1, SlotControls::kMaxLength); }

/// The lengths typed into the ten length fields, slot 1 first; a slot whose number lies
/// outside 0..384 holds nullopt and keeps its length.
using TypedLengths = std::array<std::optional<int>, Score::kSlots>;

/// "入力数値適用": every text converted by the program's integer conversion, or nullopt
/// when any one of them is not an integer (then no length changes).
std::optional<TypedLengths> parseTypedLengths(const std::array<std::string, Score::kSlots>& texts);

}  // namespace pomelux
