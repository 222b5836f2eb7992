#pragma once

#include <cstdint>

namespace pomelux {

/// Channel 1's controls of the sung voice, as its last messages left them.
struct VocalControls {
    static constexpr int kBendCentre = 8192;
    int modulation = 0;          // the vibrato bar, CC1 0..127: from the natural vibrato to a deep one
    int vibratoRate = 64;        // NRPN 70/04, 1..127: 64 the natural rate, 1 half of it, 127 twice
    int vibratoType = 2;         // NRPN 70/03, 0..3: straight, late and slow, natural, immediate
    int pitchBend = kBendCentre; // 0..16383, two semitones either way

    bool operator==(const VocalControls&) const = default;
};

/// How a held note's pitch and level stand at one moment.
struct VocalInflection {
    double cents;  // from the note's pitch
    float gain;    // on the note's level
};

/// What keeps a held note alive: a vibrato that sets in after a moment as a singer's does, its
/// depth, rate and onset set by the controls, the level swelling a little with it, and a slow,
/// smooth, small wander of pitch and level of the note's own, the same for the same seed. The
/// pitch bend rides on top. Stepped forward by the audio thread; never allocates.
class VocalModulation {
public:
    explicit VocalModulation(std::uint32_t seed = 0) : m_seed(seed) {}

    /// Moves on by `seconds` under `controls` and returns the inflection there; the first call
    /// starts the note, whatever its step.
    VocalInflection advance(double seconds, const VocalControls& controls);

    /// The vibrato's depth in cents, once it has set in, and its rate in Hz under `controls`,
    /// before the note's own wander of either.
    static double vibratoDepth(const VocalControls& controls);
    static double vibratoRate(const VocalControls& controls);

private:
    std::uint32_t m_seed;
    bool m_started = false;
    double m_time = 0;    // seconds since the note began
    double m_phase = 0;   // of the vibrato, in cycles
    double m_depth = 0;   // cents, following its target smoothly
    double m_bend = 0;    // cents, likewise
};

}  // namespace pomelux
