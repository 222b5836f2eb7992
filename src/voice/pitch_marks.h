#pragma once

#include "voice/sung_syllable.h"

#include <cstddef>
#include <span>
#include <vector>

namespace pomelux {

/// The grain centres of a recording sung at one flat `period` (in samples): in each voiced
/// stretch on the voice's pulses, found as the phase of the period where the stretch's energy
/// peaks; elsewhere on a grid of about the same period that joins them. The first mark is at or
/// before the recording's first sample and the last at or after its last one, so that the grains
/// cover all of it.
std::vector<PitchMark> pitchMarks(std::span<const float> samples, const std::vector<bool>& voicedFrames,
                                  std::size_t framePeriod, std::size_t period);

}  // namespace pomelux
