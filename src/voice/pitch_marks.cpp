#include "voice/pitch_marks.h"

#include <algorithm>
#include <cmath>

namespace pomelux {

namespace {

// Periods less alike than this are noise more than voice: their pulse stays a period from the
// next one's.
constexpr double kLeastLikeness = 0.5;

struct VoicedStretch {
    std::ptrdiff_t begin;
    std::ptrdiff_t end;
    std::ptrdiff_t firstPulse;
};

// The phase of the pulses: the energy of the stretch folded onto one period, smoothed over an
// eighth of a period so that one large sample does not decide, at its maximum.
std::ptrdiff_t pulsePhase(std::span<const float> samples, std::ptrdiff_t begin, std::ptrdiff_t end, std::size_t period)
{
    std::vector<double> folded(period, 0.0);
    for (std::ptrdiff_t k = begin; k < end; ++k)
        folded[static_cast<std::size_t>(k) % period] += double(samples[static_cast<std::size_t>(k)]) * samples[static_cast<std::size_t>(k)];
    const std::size_t half = std::max<std::size_t>(1, period / 16);
    double best = -1;
    std::size_t phase = 0;
    for (std::size_t at = 0; at < period; ++at) {
        double energy = 0;
        for (std::size_t k = period - half; k <= period + half; ++k)
            energy += folded[(at + k) % period];
        if (energy > best) {
            best = energy;
            phase = at;
        }
    }
    return static_cast<std::ptrdiff_t>(phase);
}

std::vector<VoicedStretch> voicedStretches(std::span<const float> samples, const std::vector<bool>& voicedFrames,
                                           std::size_t framePeriod, std::size_t period)
{
    std::vector<VoicedStretch> stretches;
    const auto length = static_cast<std::ptrdiff_t>(samples.size());
    for (std::size_t frame = 0; frame < voicedFrames.size();) {
        if (!voicedFrames[frame]) {
            ++frame;
            continue;
        }
        std::size_t last = frame;
        while (last < voicedFrames.size() && voicedFrames[last])
            ++last;
        const auto begin = std::min(length, static_cast<std::ptrdiff_t>(frame * framePeriod));
        const auto end = std::min(length, static_cast<std::ptrdiff_t>(last * framePeriod));
        frame = last;
        if (end - begin < static_cast<std::ptrdiff_t>(period))
            continue;
        const auto p = static_cast<std::ptrdiff_t>(period);
        const std::ptrdiff_t phase = pulsePhase(samples, begin, end, period);
        stretches.push_back({begin, end, begin + ((phase - begin) % p + p) % p});
    }
    return stretches;
}

// How alike the period around `a` is to the one around `b`: their normalised correlation.
double likeness(std::span<const float> samples, std::ptrdiff_t a, std::ptrdiff_t b, std::size_t period)
{
    const auto half = static_cast<std::ptrdiff_t>(period / 2);
    const auto length = static_cast<std::ptrdiff_t>(samples.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::ptrdiff_t k = -half; k < half; ++k) {
        if (a + k < 0 || b + k < 0 || a + k >= length || b + k >= length)
            continue;
        const double x = samples[static_cast<std::size_t>(a + k)], y = samples[static_cast<std::size_t>(b + k)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The stretch's pulses, one a period apart from its last one back to its first, each moved to
// where its period's waveform lines up with the next one's. The pulses themselves come exactly a
// period apart, but while the formants move (into a vowel after s or r) the filter delays the
// peak of each period by a little less than the last: on a fixed grid the grains would carry
// that drift, a period a few samples short, into the note as a sharp start.
std::vector<std::ptrdiff_t> followedPulses(std::span<const float> samples, const VoicedStretch& stretch, std::size_t period)
{
    const auto p = static_cast<std::ptrdiff_t>(period);
    const std::ptrdiff_t reach = p / 8;
    std::ptrdiff_t pulse = stretch.firstPulse;
    while (pulse + p < stretch.end)
        pulse += p;
    std::vector<std::ptrdiff_t> pulses{pulse};
    for (std::ptrdiff_t at = pulse - p; at >= stretch.begin; at = pulses.back() - p) {
        std::ptrdiff_t best = at;
        double bestLikeness = kLeastLikeness;
        for (std::ptrdiff_t shift = std::max(-reach, stretch.begin - at); shift <= reach; ++shift) {
            const double alike = likeness(samples, at + shift, pulses.back(), period);
            if (alike > bestLikeness) {
                bestLikeness = alike;
                best = at + shift;
            }
        }
        pulses.push_back(best);
    }
    std::reverse(pulses.begin(), pulses.end());
    return pulses;
}

// Marks evenly spaced strictly between `from` and `to`, about `period` apart.
void joinMarks(std::vector<PitchMark>& marks, std::ptrdiff_t from, std::ptrdiff_t to, std::size_t period)
{
    const auto count = static_cast<std::ptrdiff_t>(std::lround(double(to - from) / double(period)));
    for (std::ptrdiff_t k = 1; k < count; ++k)
        marks.push_back({static_cast<std::int32_t>(from + (to - from) * k / count), false});
}

}  // namespace

std::vector<PitchMark> pitchMarks(std::span<const float> samples, const std::vector<bool>& voicedFrames,
                                  std::size_t framePeriod, std::size_t period)
{
    const auto p = static_cast<std::ptrdiff_t>(period);
    const auto length = static_cast<std::ptrdiff_t>(samples.size());
    std::vector<std::vector<std::ptrdiff_t>> pulses;
    for (const VoicedStretch& stretch : voicedStretches(samples, voicedFrames, framePeriod, period))
        pulses.push_back(followedPulses(samples, stretch, period));
    // Before the first stretch, the grid runs back from its first pulse to the start.
    std::ptrdiff_t last = pulses.empty() ? p : pulses.front().front();
    do
        last -= p;
    while (last > 0);
    std::vector<PitchMark> marks{{static_cast<std::int32_t>(last), false}};
    for (const auto& stretch : pulses) {
        joinMarks(marks, last, stretch.front(), period);
        for (const std::ptrdiff_t pulse : stretch)
            marks.push_back({static_cast<std::int32_t>(pulse), true});
        last = stretch.back();
    }
    for (last += p; last < length + p; last += p)
        marks.push_back({static_cast<std::int32_t>(last), false});
    return marks;
}

}  // namespace pomelux
