#pragma once

#include <cstdint>

namespace pomelux {

class MelodyControls;
class MillisecondClock;
class RandomSource;
class SlotControls;

/// The seed of one attempt: the clock's milliseconds mixed with the attempt's number (1, 2, …),
/// so that an attempt rejected on a clock that has not moved is never repeated exactly.
std::uint32_t melodySeed(std::int64_t milliseconds, std::uint32_t attempt);

/// "メロディ生成": random pitches around the centre for all ten slots, drawn again while the
/// melody's ends mirror each other (slots 1 and 10, 2 and 9), then, when ticked, random lengths.
/// Writes through the slot controls, so their change behaviour runs as for a move by the user.
void generateMelody(const MelodyControls& melody, SlotControls& slots, RandomSource& random,
                    const MillisecondClock& clock);

}  // namespace pomelux
