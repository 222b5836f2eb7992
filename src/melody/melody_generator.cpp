/*
 * Fills the slots with random pitches, repeating whole attempts until the ends no longer mirror,
 * and then with lengths if asked. Bars are read again for each attempt, and the lengths continue
 * the accepted attempt's random sequence.
 */
#include "melody/melody_generator.h"

#include "melody/melody_controls.h"
#include "melody/millisecond_clock.h"
#include "melody/random_source.h"
#include "score/score.h"
#include "score/slot_controls.h"

#include <array>
#include <random>

namespace pomelux {

namespace {

constexpr int kLengthStep = 6;

bool endsMirror(const SlotControls& slots)
{
    return slots.pitch(1) == slots.pitch(Score::kSlots) && slots.pitch(2) == slots.pitch(Score::kSlots - 1);
}

}  // namespace

std::uint32_t melodySeed(std::int64_t milliseconds, std::uint32_t attempt)
{
    const auto ms = static_cast<std::uint64_t>(milliseconds);
    // Split in two because seed_seq keeps 32 bits of each value.
    std::seed_seq mixed{static_cast<std::uint32_t>(ms), static_cast<std::uint32_t>(ms >> 32), attempt};
    std::array<std::uint32_t, 1> seed{};
    mixed.generate(seed.begin(), seed.end());
    return seed[0];
}

void generateMelody(const MelodyControls& melody, SlotControls& slots, RandomSource& random,
                    const MillisecondClock& clock)
{
    // The spread is drawn before the reseed, from where the previous attempt left the sequence.
    std::uint32_t attempt = 0;
    do {
        const int rate = melody.rate();
        const int spread = random.draw(rate);
        // With centre 26 and rate 20 the lowest pitch is 16; the spread is at most 19, so the
        // highest is 34.
        const int lowest = melody.centre() - rate / 2;
        random.reseed(melodySeed(clock.milliseconds(), ++attempt));
        for (int k = 1; k <= Score::kSlots; ++k)
            slots.setPitch(k, lowest + random.draw(spread));
    } while (endsMirror(slots));

    if (!melody.lengthsTicked())
        return;
    const int unit = melody.lengthUnit();
    const int lengthRate = melody.lengthRate();
    // Unit 6 and rate 3 give 36, 72 or 108.
    for (int k = 1; k <= Score::kSlots; ++k)
        slots.setLength(k, (random.draw(lengthRate) + 1) * kLengthStep * unit);
}

}  // namespace pomelux
