#include "voice/vocal_modulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pomelux {

namespace {

constexpr double kNaturalRate = 5.5;    // Hz
constexpr double kNaturalDepth = 30;    // cents either way
constexpr double kDeepestDepth = 100;   // with the bar at the top
constexpr double kBendRange = 200;      // cents at either end of the bend
// A change of depth or bend is followed within this time constant: a bar moved in steps or a
// type changed midway glides instead of jumping.
constexpr double kDepthGlide = 0.06;
constexpr double kBendGlide = 0.004;
// The level follows the pitch of the vibrato, as a singer's does: dB per cent of swing.
constexpr double kLevelPerCent = 0.02;

// How each vibrato type sets in: silent for `delay`, then fading in over `fadeIn`; the natural
// depth of the type with the bar at 0, and its rate against the natural one.
struct VibratoType {
    double delay;
    double fadeIn;
    double naturalDepth;
    double rateScale;
};

constexpr std::array<VibratoType, 4> kTypes{{
    {0.0, 0.0, 0, 1.0},               // straight: only the bar's vibrato, from the start
    {0.6, 0.9, kNaturalDepth, 0.8},   // late and slow, as in a ballad
    {0.3, 0.4, kNaturalDepth, 1.0},   // natural
    {0.0, 0.08, kNaturalDepth, 1.0},  // immediate
}};

const VibratoType& typeOf(const VocalControls& controls)
{
    return kTypes[static_cast<std::size_t>(std::clamp(controls.vibratoType, 0, int(kTypes.size()) - 1))];
}

double onset(const VibratoType& type, double time)
{
    if (time < type.delay)
        return 0;
    if (type.fadeIn <= 0)
        return 1;
    const double u = std::min(1.0, (time - type.delay) / type.fadeIn);
    return u * u * (3 - 2 * u);
}

// A value in -1..1 for lattice point `k` of stream `stream` of `seed`.
double latticeValue(std::uint32_t seed, std::uint32_t stream, std::int64_t k)
{
    std::uint64_t x = (std::uint64_t(seed) << 32 | stream) ^ (static_cast<std::uint64_t>(k) * 0x9E3779B97F4A7C15ULL);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return double(x >> 11) / double(1ULL << 52) - 1.0;
}

// Smooth noise about 0, mostly within -1..1, changing about `hz` times a second: random values
// on a lattice joined by Catmull-Rom curves, so it has neither steps nor kinks.
double smoothNoise(std::uint32_t seed, std::uint32_t stream, double hz, double time)
{
    const double at = time * hz;
    const auto k = static_cast<std::int64_t>(std::floor(at));
    const double t = at - double(k);
    const double a = latticeValue(seed, stream, k - 1), b = latticeValue(seed, stream, k);
    const double c = latticeValue(seed, stream, k + 1), d = latticeValue(seed, stream, k + 2);
    return b + 0.5 * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
}

enum Stream : std::uint32_t { kSlowPitch, kQuickPitch, kJitter, kLevel, kRate, kDepth };

// The note's own wander: a few cents of pitch, a few tenths of a dB of level, a few percent of
// the vibrato's rate and a tenth of its depth. Above them a jitter of a few cents from one
// period to the next, as no two of a voice's periods are alike, against the buzz of a train of
// identical pulses.
double pitchWander(std::uint32_t seed, double time)
{
    return 3.0 * smoothNoise(seed, kSlowPitch, 0.7, time) + 1.5 * smoothNoise(seed, kQuickPitch, 2.3, time) +
           4.0 * smoothNoise(seed, kJitter, 120, time);
}
double levelWander(std::uint32_t seed, double time) { return 0.4 * smoothNoise(seed, kLevel, 1.7, time); }
double rateWander(std::uint32_t seed, double time) { return 1.0 + 0.04 * smoothNoise(seed, kRate, 0.9, time); }
double depthWander(std::uint32_t seed, double time) { return 1.0 + 0.1 * smoothNoise(seed, kDepth, 1.1, time); }

// How far a value gliding with time constant `glide` moves toward its target in `seconds`.
double glided(double from, double to, double seconds, double glide)
{
    return to + (from - to) * std::exp(-seconds / glide);
}

}  // namespace

double VocalModulation::vibratoDepth(const VocalControls& controls)
{
    const double natural = typeOf(controls).naturalDepth;
    return natural + (kDeepestDepth - natural) * std::clamp(controls.modulation, 0, 127) / 127.0;
}

double VocalModulation::vibratoRate(const VocalControls& controls)
{
    const double scale = std::exp2((std::clamp(controls.vibratoRate, 1, 127) - 64) / 63.0);
    return kNaturalRate * typeOf(controls).rateScale * scale;
}

VocalInflection VocalModulation::advance(double seconds, const VocalControls& controls)
{
    const double depth = vibratoDepth(controls) * onset(typeOf(controls), m_time + seconds);
    const double bend = kBendRange * (std::clamp(controls.pitchBend, 0, 16383) - VocalControls::kBendCentre) /
                        double(VocalControls::kBendCentre);
    if (!m_started) {
        m_started = true;
        m_depth = depth;
        m_bend = bend;
    } else {
        m_phase += seconds * vibratoRate(controls) * rateWander(m_seed, m_time);
        m_phase -= std::floor(m_phase);
        m_time += seconds;
        m_depth = glided(m_depth, depth, seconds, kDepthGlide);
        m_bend = glided(m_bend, bend, seconds, kBendGlide);
    }
    const double vibrato = m_depth * depthWander(m_seed, m_time) * std::sin(2 * std::numbers::pi * m_phase);
    const double levelDb = kLevelPerCent * vibrato + levelWander(m_seed, m_time);
    return {vibrato + pitchWander(m_seed, m_time) + m_bend, static_cast<float>(std::pow(10.0, levelDb / 20))};
}

}  // namespace pomelux
