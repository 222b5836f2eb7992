#pragma once

#include "support/pitch_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace pomelux::test {

/// The pitch of `samples` in cents from `reference`, frame by frame: a YIN estimate over each
/// `frameSeconds` (or two of the longest periods, if longer) every `hopSeconds`, searched within a major third and more of the reference.
/// A frame without a pitch is NaN.
inline std::vector<double> pitchTrack(std::span<const float> samples, double sampleRate, double reference,
                                      double frameSeconds = 0.015, double hopSeconds = 0.005)
{
    // At least the two longest periods searched that YIN needs.
    const auto longest = static_cast<std::size_t>(sampleRate / (reference / 1.4));
    const auto frame = std::max(static_cast<std::size_t>(frameSeconds * sampleRate), 2 * longest + 2);
    const auto hop = static_cast<std::size_t>(hopSeconds * sampleRate);
    std::vector<double> cents;
    for (std::size_t at = 0; at + frame <= samples.size(); at += hop) {
        const auto hz = estimatePitch(samples.subspan(at, frame), sampleRate, reference / 1.4, reference * 1.4);
        cents.push_back(hz ? centsBetween(*hz, reference) : std::nan(""));
    }
    return cents;
}

/// A vibrato as a pitch track shows it.
struct Vibrato {
    double meanCents;  // where the pitch sits, on average
    double depthCents; // the swing either way of a sine with the track's spread about its mean
    double rateHz;     // from the crossings of the mean
    std::size_t unpitched; // frames without a pitch, left out
};

inline Vibrato measureVibrato(const std::vector<double>& cents, double hopSeconds = 0.005)
{
    Vibrato vibrato{0, 0, 0, 0};
    double sum = 0;
    for (double c : cents)
        std::isnan(c) ? void(++vibrato.unpitched) : void(sum += c);
    const auto pitched = double(cents.size() - vibrato.unpitched);
    if (pitched < 3)
        return vibrato;
    vibrato.meanCents = sum / pitched;
    double spread = 0;
    for (double c : cents)
        if (!std::isnan(c))
            spread += (c - vibrato.meanCents) * (c - vibrato.meanCents);
    vibrato.depthCents = std::sqrt(2 * spread / pitched);
    // A crossing counts once the track has gone a third of the depth and five cents past the
    // mean, so that neither the frames' own scatter nor a wander of a few cents about a still
    // pitch is counted as a vibrato.
    const double margin = std::max(vibrato.depthCents / 3, 5.0);
    int side = 0, crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t k = 0; k < cents.size(); ++k) {
        if (std::isnan(cents[k]))
            continue;
        const double offset = cents[k] - vibrato.meanCents;
        const int now = offset > margin ? 1 : offset < -margin ? -1 : 0;
        if (now == 0 || now == side)
            continue;
        if (side != 0) {
            if (crossings == 0)
                first = k;
            last = k;
            ++crossings;
        }
        side = now;
    }
    if (crossings >= 3)
        vibrato.rateHz = double(crossings - 1) / 2 / (double(last - first) * hopSeconds);
    return vibrato;
}

}  // namespace pomelux::test
