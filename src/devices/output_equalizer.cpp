/*
 * Runs stereo sound through four biquads in series, in place. Selecting a type only sets target
 * gains and a step for each frame; processing then moves the gains and redesigns the filters frame
 * by frame until the glide ends, after which the coefficients stay fixed. Selection and processing
 * share this state without a lock, so they must not run at the same time.
 */
#include "devices/output_equalizer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace pomelux {

OutputEqualizer::OutputEqualizer(double sampleRate) : m_sampleRate(sampleRate)
{
    // These depend only on the band's frequency and the sample rate, so the redesign on each
    // gliding frame needs no trigonometry.
    for (std::size_t band = 0; band < kBandCount; ++band) {
        const double w0 = 2 * std::numbers::pi * kBands[band].hz / m_sampleRate;
        m_cosine[band] = std::cos(w0);
        m_sine[band] = std::sin(w0);
    }
    design();
}

bool OutputEqualizer::select(std::uint8_t type)
{
    if (type >= kGains.size())
        return false;
    m_target = kGains[type];
    // At 48000 Hz this is 2400 frames; the minimum of 1 keeps the division below valid.
    m_glideLeft = std::max<std::size_t>(1, static_cast<std::size_t>(kGlideSeconds * m_sampleRate));
    // Steps start from the gains in force, so a new choice in mid-glide turns from there without a
    // jump.
    for (std::size_t band = 0; band < kBandCount; ++band)
        m_step[band] = (m_target[band] - m_gains[band]) / static_cast<double>(m_glideLeft);
    return true;
}

// Flat filters still ring with what the last type made of the sound; passing it by only once that
// has died away keeps the way back to flat as smooth as the glide.
bool OutputEqualizer::atRestFlat() const
{
    constexpr double kInaudible = 1e-9;
    auto settled = [](const Biquad::Memory& m) {
        // At 0 dB a filter's output settles to its input, so the gap between them is the ringing
        // left.
        return std::abs(m.x1 - m.y1) < kInaudible && std::abs(m.x2 - m.y2) < kInaudible;
    };
    return m_glideLeft == 0 && std::all_of(m_gains.begin(), m_gains.end(), [](double gain) { return gain == 0; }) &&
           std::all_of(m_filters.begin(), m_filters.end(),
                       [&](const Biquad& f) { return settled(f.left) && settled(f.right); });
}

void OutputEqualizer::process(float* left, float* right, std::size_t frames)
{
    if (atRestFlat()) {
        // Their memory of the sound gone by would ring into the next type.
        for (Biquad& filter : m_filters)
            filter.left = filter.right = {};
        return;
    }
    std::size_t k = 0;
    for (; k < frames && m_glideLeft > 0; ++k) {
        --m_glideLeft;
        // The last frame takes the target itself: summed steps could miss 0 by a rounding error,
        // and atRestFlat() compares exactly.
        for (std::size_t band = 0; band < kBandCount; ++band)
            m_gains[band] = m_glideLeft == 0 ? m_target[band] : m_gains[band] + m_step[band];
        design();
        for (Biquad& f : m_filters) {
            left[k] = f.tick(left[k], f.left);
            right[k] = f.tick(right[k], f.right);
        }
    }
    // With fixed coefficients each band can run over the remaining frames in turn, with the same
    // result as frame by frame.
    for (Biquad& f : m_filters)
        for (std::size_t rest = k; rest < frames; ++rest) {
            left[rest] = f.tick(left[rest], f.left);
            right[rest] = f.tick(right[rest], f.right);
        }
}

// Robert Bristow-Johnson's audio EQ cookbook, normalised by a0.
void OutputEqualizer::design()
{
    for (std::size_t band = 0; band < kBandCount; ++band) {
        const Band& shape = kBands[band];
        // Dividing by 40 gives the square root of the linear gain; 0 dB gives 1, which makes
        // numerator and denominator equal.
        const double a = std::pow(10.0, m_gains[band] / 40);
        const double cosine = m_cosine[band], sine = m_sine[band];
        double b0, b1, b2, a0, a1, a2;
        if (shape.kind == Band::Peak) {
            const double alpha = sine / (2 * shape.q);
            b0 = 1 + alpha * a, b1 = -2 * cosine, b2 = 1 - alpha * a;
            a0 = 1 + alpha / a, a1 = -2 * cosine, a2 = 1 - alpha / a;
        } else {
            const double alpha = sine / 2 * std::sqrt(2.0);  // shelf slope 1
            const double root = 2 * std::sqrt(a) * alpha;
            const double sign = shape.kind == Band::LowShelf ? 1 : -1;
            b0 = a * ((a + 1) - sign * (a - 1) * cosine + root);
            b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * cosine);
            b2 = a * ((a + 1) - sign * (a - 1) * cosine - root);
            a0 = (a + 1) + sign * (a - 1) * cosine + root;
            a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * cosine);
            a2 = (a + 1) + sign * (a - 1) * cosine - root;
        }
        Biquad& f = m_filters[band];
        f.b0 = b0 / a0, f.b1 = b1 / a0, f.b2 = b2 / a0, f.a1 = a1 / a0, f.a2 = a2 / a0;
    }
}

double OutputEqualizer::responseDb(double hz) const
{
    // This is the delay of one sample at `hz`; the bands are in series, so their decibels add.
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / m_sampleRate);
    double db = 0;
    for (const Biquad& f : m_filters)
        db += 20 * std::log10(std::abs((f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 + f.a1 * z + f.a2 * z * z)));
    return db;
}

}  // namespace pomelux
