#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace pomelux::test {

/// The fundamental frequency of `samples` by YIN (de Cheveigné and Kawahara): the first lag
/// whose cumulative-mean-normalised difference dips under `threshold`, refined by a parabola.
/// Nothing when no lag in the range of `minHz`..`maxHz` is periodic enough.
inline std::optional<double> estimatePitch(std::span<const float> samples, double sampleRate, double minHz = 60,
                                           double maxHz = 1200, double threshold = 0.15)
{
    const auto minLag = static_cast<std::size_t>(sampleRate / maxHz);
    const auto maxLag = static_cast<std::size_t>(sampleRate / minHz);
    if (samples.size() < 2 * maxLag + 2 || minLag < 2)
        return std::nullopt;
    const std::size_t window = samples.size() - maxLag - 1;
    std::vector<double> difference(maxLag + 2, 0.0);
    for (std::size_t lag = 1; lag <= maxLag + 1; ++lag) {
        double sum = 0;
        for (std::size_t k = 0; k < window; ++k) {
            const double d = samples[k] - samples[k + lag];
            sum += d * d;
        }
        difference[lag] = sum;
    }
    double running = 0;
    std::vector<double> normalised(maxLag + 2, 1.0);
    for (std::size_t lag = 1; lag <= maxLag + 1; ++lag) {
        running += difference[lag];
        normalised[lag] = running > 0 ? difference[lag] * static_cast<double>(lag) / running : 1.0;
    }
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        if (normalised[lag] >= threshold)
            continue;
        while (lag + 1 <= maxLag && normalised[lag + 1] < normalised[lag])
            ++lag;
        const double before = normalised[lag - 1], at = normalised[lag], after = normalised[lag + 1];
        const double curvature = before - 2 * at + after;
        const double shift = curvature > 0 ? 0.5 * (before - after) / curvature : 0.0;
        return sampleRate / (static_cast<double>(lag) + shift);
    }
    return std::nullopt;
}

/// How far `hz` is from `reference` in cents.
inline double centsBetween(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

/// The frequency of MIDI note `note` (69 is A4 at 440 Hz).
inline double noteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace pomelux::test
