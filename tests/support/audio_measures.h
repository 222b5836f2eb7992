#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

namespace pomelux::test {

/// The root mean square of `samples`.
inline double rms(std::span<const float> samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

/// The index of the first sample louder than `threshold`, if any.
inline std::optional<std::size_t> firstSound(std::span<const float> samples, float threshold = 1e-4F)
{
    const auto found = std::find_if(samples.begin(), samples.end(), [&](float s) { return std::abs(s) > threshold; });
    if (found == samples.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - samples.begin());
}

/// The largest magnitude among `samples`.
inline double peak(std::span<const float> samples)
{
    double most = 0;
    for (float s : samples)
        most = std::max(most, double(std::abs(s)));
    return most;
}

/// The largest step from one sample to the next: a click is a step far larger than the voice's
/// own waveform takes.
inline double largestStep(std::span<const float> samples)
{
    double most = 0;
    for (std::size_t k = 1; k < samples.size(); ++k)
        most = std::max(most, double(std::abs(samples[k] - samples[k - 1])));
    return most;
}

/// The magnitudes of the first `count` harmonics of `f0`, by a Hann-windowed DFT at each one.
inline std::vector<double> harmonicMagnitudes(std::span<const float> samples, double f0, double sampleRate, int count)
{
    std::vector<double> magnitudes;
    const auto n = static_cast<double>(samples.size());
    for (int h = 1; h <= count; ++h) {
        const double w = 2 * std::numbers::pi * f0 * h / sampleRate;
        double re = 0, im = 0;
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(k) / n);
            re += hann * samples[k] * std::cos(w * double(k));
            im -= hann * samples[k] * std::sin(w * double(k));
        }
        magnitudes.push_back(std::hypot(re, im));
    }
    return magnitudes;
}

/// The power-weighted mean frequency of `samples`' Hann-windowed spectrum up to `highestHz`:
/// where the spectrum's weight lies, which a vowel moves as its harmonics pass its formants.
inline double spectralCentre(std::span<const float> samples, double sampleRate, double highestHz = 5000)
{
    const auto n = static_cast<double>(samples.size());
    std::vector<double> windowed(samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k)
        windowed[k] = (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(k) / n)) * samples[k];
    double weighted = 0, total = 0;
    for (std::size_t bin = 1; double(bin) * sampleRate / n <= highestHz; ++bin) {
        // The bin's phasor turned on sample by sample, renormalised now and then.
        const double w = 2 * std::numbers::pi * double(bin) / n;
        const double stepRe = std::cos(w), stepIm = -std::sin(w);
        double re = 0, im = 0, turnRe = 1, turnIm = 0;
        for (std::size_t k = 0; k < windowed.size(); ++k) {
            re += windowed[k] * turnRe;
            im += windowed[k] * turnIm;
            const double nextRe = turnRe * stepRe - turnIm * stepIm;
            turnIm = turnRe * stepIm + turnIm * stepRe;
            turnRe = nextRe;
            if (k % 256 == 255) {
                const double length = std::hypot(turnRe, turnIm);
                turnRe /= length;
                turnIm /= length;
            }
        }
        const double power = re * re + im * im;
        weighted += power * double(bin) * sampleRate / n;
        total += power;
    }
    return total > 0 ? weighted / total : 0;
}

/// The magnitudes of the first `count` harmonics of `f0` scaled to a unit vector: the shape of
/// the spectrum whatever the loudness.
inline std::vector<double> harmonicShape(std::span<const float> samples, double f0, double sampleRate, int count = 10)
{
    std::vector<double> shape = harmonicMagnitudes(samples, f0, sampleRate, count);
    double norm = 0;
    for (double m : shape)
        norm += m * m;
    norm = std::sqrt(norm);
    for (double& m : shape)
        m = norm > 0 ? m / norm : 0;
    return shape;
}

/// The energy of `samples` between `fromHz` and `toHz`: a Hann-windowed DFT's bins there, summed.
inline double bandEnergy(std::span<const float> samples, double sampleRate, double fromHz, double toHz)
{
    const auto n = static_cast<double>(samples.size());
    std::vector<double> windowed(samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k)
        windowed[k] = (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(k) / n)) * samples[k];
    double energy = 0;
    for (auto bin = static_cast<std::size_t>(std::ceil(fromHz * n / sampleRate)); double(bin) * sampleRate / n < toHz;
         ++bin) {
        // Goertzel's recurrence: one bin without the table of a whole transform.
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * double(bin) / n);
        double previous = 0, before = 0;
        for (double x : windowed) {
            const double next = x + coefficient * previous - before;
            before = previous;
            previous = next;
        }
        energy += previous * previous + before * before - coefficient * previous * before;
    }
    return energy;
}

/// How far apart two spectral shapes are: 0 for the same, up to √2.
inline double shapeDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
        sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

}  // namespace pomelux::test
