#include "voice/pitch_marks.h"

#include <algorithm>
#include <cmath>

namespace pomelux {

namespace {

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
    const auto stretches = voicedStretches(samples, voicedFrames, framePeriod, period);
    // Before the first stretch, the grid runs back from its first pulse to the start.
    std::ptrdiff_t last = stretches.empty() ? p : stretches.front().firstPulse;
    do
        last -= p;
    while (last > 0);
    std::vector<PitchMark> marks{{static_cast<std::int32_t>(last), false}};
    for (const VoicedStretch& stretch : stretches) {
        joinMarks(marks, last, stretch.firstPulse, period);
        for (last = stretch.firstPulse; last < stretch.end; last += p)
            marks.push_back({static_cast<std::int32_t>(last), true});
        last -= p;
    }
    for (last += p; last < length + p; last += p)
        marks.push_back({static_cast<std::int32_t>(last), false});
    return marks;
}

}  // namespace pomelux
