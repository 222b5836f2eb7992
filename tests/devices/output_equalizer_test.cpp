// The module's master equaliser alone, on sound made here: its documented curves, and a change
// of type that glides.
#include "devices/output_equalizer.h"
#include "support/audio_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace pomelux::test {
namespace {

constexpr double kRate = 48000;
using Type = OutputEqualizer::Type;

std::uint8_t code(Type type) { return static_cast<std::uint8_t>(type); }

std::vector<float> sine(double hz, std::size_t frames, double amplitude = 0.5)
{
    std::vector<float> samples(frames);
    for (std::size_t k = 0; k < frames; ++k)
        samples[k] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * double(k) / kRate));
    return samples;
}

// Both channels alike through the equaliser, in pieces of an audio buffer's size.
std::vector<float> through(OutputEqualizer& equalizer, std::vector<float> samples)
{
    std::vector<float> right = samples;
    for (std::size_t done = 0; done < samples.size(); done += 256) {
        const std::size_t piece = std::min<std::size_t>(256, samples.size() - done);
        equalizer.process(samples.data() + done, right.data() + done, piece);
    }
    EXPECT_EQ(samples, right);
    return samples;
}

double gainDb(Type type, double hz)
{
    OutputEqualizer equalizer(kRate);
    equalizer.select(code(type));
    const auto out = through(equalizer, sine(hz, 48000));
    const auto in = sine(hz, 48000);
    const std::size_t settled = 24000;  // the glide and the filters' onset long over
    return 20 * std::log10(rms(std::span(out).subspan(settled)) / rms(std::span(in).subspan(settled)));
}

// The curves of docs/architecture.md, as a sine at the middle of each band hears them.
TEST(OutputEqualizer, EachTypeShapesTheBandsAsDocumented)
{
    const struct {
        Type type;
        double low, lowMid, presence, treble;  // dB at 60 Hz, 500 Hz, 2.5 kHz, 12 kHz
    } cases[] = {
        {Type::Flat, 0, 0, 0, 0},
        {Type::Jazz, 3, 2, -1, -3},
        {Type::Pops, -1, 0, 4, 2},
        {Type::Rock, 5, -4, 1, 4},
        {Type::Classic, 2, 0, -1, 3},
    };
    for (const auto& c : cases) {
        const int type = int(c.type);
        EXPECT_NEAR(gainDb(c.type, 60), c.low, 1.2) << "type " << type;
        EXPECT_NEAR(gainDb(c.type, 500), c.lowMid, 1.2) << "type " << type;
        EXPECT_NEAR(gainDb(c.type, 2500), c.presence, 1.2) << "type " << type;
        EXPECT_NEAR(gainDb(c.type, 12000), c.treble, 1.2) << "type " << type;
    }
}

TEST(OutputEqualizer, FlatPassesTheSoundUntouchedAndAnUnknownTypeChangesNothing)
{
    OutputEqualizer equalizer(kRate);
    const auto in = sine(440, 4800);
    EXPECT_EQ(through(equalizer, in), in);
    EXPECT_FALSE(equalizer.select(5));
    EXPECT_EQ(through(equalizer, in), in);
    ASSERT_TRUE(equalizer.select(code(Type::Rock)));
    through(equalizer, sine(440, 9600));
    equalizer.select(code(Type::Flat));
    through(equalizer, sine(440, 4800));  // the glide back
    EXPECT_EQ(through(equalizer, in), in) << "back at flat";
}

// The greatest second difference: a click is a kink in the wave, where a glide only bends it.
double sharpestBend(std::span<const float> samples)
{
    double most = 0;
    for (std::size_t k = 2; k < samples.size(); ++k)
        most = std::max(most, std::abs(double(samples[k]) - 2 * samples[k - 1] + samples[k - 2]));
    return most;
}

TEST(OutputEqualizer, AChangeOfTypeGlidesWithoutAClick)
{
    const Type changes[][2] = {{Type::Flat, Type::Rock}, {Type::Rock, Type::Classic}, {Type::Pops, Type::Jazz},
                               {Type::Jazz, Type::Flat}};
    for (const auto& change : changes) {
        OutputEqualizer equalizer(kRate);
        equalizer.select(code(change[0]));
        const auto wave = sine(200, 48000);
        auto before = through(equalizer, std::vector<float>(wave.begin(), wave.begin() + 24000));
        equalizer.select(code(change[1]));
        auto after = through(equalizer, std::vector<float>(wave.begin() + 24000, wave.end()));
        const double steady = std::max(sharpestBend(std::span(before).subspan(12000)),
                                       sharpestBend(std::span(after).subspan(12000)));
        before.insert(before.end(), after.begin(), after.end());
        const double across = sharpestBend(std::span(before).subspan(23000, 4000));
        EXPECT_LT(across, 1.1 * steady) << int(change[0]) << " to " << int(change[1]);
        // And it does arrive: the level the new type gives a 200 Hz sine.
        EXPECT_NEAR(rms(std::span(after).subspan(12000)), rms(std::span(wave).subspan(0, 12000)) *
                                                              std::pow(10, equalizer.responseDb(200) / 20),
                    1e-3);
    }
}

}  // namespace
}  // namespace pomelux::test
