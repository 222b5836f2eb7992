#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pomelux {

/// The module's master equaliser: the XG EQ types as a listener knows them, a low shelf, two
/// peaks and a high shelf (RBJ cookbook biquads) over both channels of the whole output. A new
/// type glides to its gains, the coefficients made anew on every frame, so that it never clicks;
/// flat and at rest, the sound passes untouched.
class OutputEqualizer {
public:
    enum class Type : std::uint8_t { Flat = 0, Jazz = 1, Pops = 2, Rock = 3, Classic = 4 };
    static constexpr std::size_t kBandCount = 4;
    struct Band {
        enum Kind : std::uint8_t { LowShelf, Peak, HighShelf } kind;
        double hz;
        double q;  // of a peak; a shelf's slope is 1
    };
    static constexpr std::array<Band, kBandCount> kBands{{
        {Band::LowShelf, 100, 0},
        {Band::Peak, 500, 0.8},
        {Band::Peak, 2500, 0.8},
        {Band::HighShelf, 8000, 0},
    }};
    /// Each type's gain of each band, in dB; docs/architecture.md has the table.
    static constexpr std::array<std::array<double, kBandCount>, 5> kGains{{
        {0, 0, 0, 0},     // flat
        {3, 2, -1, -3},   // jazz: warm low mids, soft highs
        {-1, 0, 4, 2},    // pops: presence
        {5, -4, 1, 4},    // rock: bass and treble up, the mids scooped
        {2, 0, -1, 3},    // classic: gentle bass, airy treble
    }};
    /// How long a change of type glides.
    static constexpr double kGlideSeconds = 0.05;

    explicit OutputEqualizer(double sampleRate);

    /// From the next frame on; a type it does not know changes nothing. Returns whether known.
    bool select(std::uint8_t type);

    /// The audio thread: equalises both channels in place.
    void process(float* left, float* right, std::size_t frames);

    /// The response at `hz` of the gains now in force, in dB: what the filters do to a sine.
    double responseDb(double hz) const;

private:
    // Direct form I: its memory is the sound itself, which coefficients that move on every frame
    // leave whole.
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        struct Memory {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        };
        Memory left, right;

        float tick(float sample, Memory& m) const
        {
            const double x = sample;
            double y = b0 * x + b1 * m.x1 + b2 * m.x2 - a1 * m.y1 - a2 * m.y2;
            // A tail decaying in silence would reach the denormals, which the processor does slowly.
            if (std::abs(y) < 1e-30)
                y = 0;
            m = {x, m.x1, y, m.y1};
            return static_cast<float>(y);
        }
    };
    void design();
    bool atRestFlat() const;

    double m_sampleRate;
    std::array<double, kBandCount> m_gains{};   // dB, in force
    std::array<double, kBandCount> m_target{};  // dB
    std::array<double, kBandCount> m_step{};    // dB a frame while gliding
    std::size_t m_glideLeft = 0;                // frames
    std::array<Biquad, kBandCount> m_filters{};
    std::array<double, kBandCount> m_cosine{}, m_sine{};  // of each band's frequency
};

}  // namespace pomelux
