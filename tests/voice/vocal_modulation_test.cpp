#include "support/audio_measures.h"
#include "support/pitch_estimate.h"
#include "support/pitch_track.h"
#include "support/voice_bank_test.h"
#include "voice/singing_voice.h"
#include "voice/syllable_bank.h"
#include "voice/vocal_modulation.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace pomelux {
namespace {

using test::measureVibrato;
using test::noteFrequency;
using test::pitchTrack;
using test::rms;

constexpr double kRate = 48000;
constexpr double kStep = 32 / kRate;
constexpr int C3 = 48, C4 = 60, C5 = 72;
constexpr std::uint8_t kA = 0x00, kSa = 0x15;

VocalControls controls(int modulation, int rate, int type, int bend = VocalControls::kBendCentre)
{
    return {modulation, rate, type, bend};
}

// The model alone, stepped as the voice steps it.
std::vector<VocalInflection> inflections(double seconds, const VocalControls& set, std::uint32_t seed = 1)
{
    VocalModulation modulation(seed);
    std::vector<VocalInflection> out{modulation.advance(0, set)};
    for (double t = 0; t < seconds; t += kStep)
        out.push_back(modulation.advance(kStep, set));
    return out;
}

TEST(VocalModulation, TheSameSeedWandersTheSameWayAndAnotherOtherwise)
{
    const auto one = inflections(2, {}, 7), again = inflections(2, {}, 7), other = inflections(2, {}, 8);
    double apart = 0;
    for (std::size_t k = 0; k < one.size(); ++k) {
        ASSERT_EQ(one[k].cents, again[k].cents) << k;
        ASSERT_EQ(one[k].gain, again[k].gain) << k;
        apart = std::max(apart, std::abs(one[k].cents - other[k].cents));
    }
    EXPECT_GT(apart, 1.0);
}

// A control moved at once glides: no step of the model moves the pitch further than a deep,
// quick vibrato does by itself, nor the level by more than a small fraction of a dB.
TEST(VocalModulation, ControlsMovedMidwayGlideWithoutAJump)
{
    const VocalControls deepest = controls(127, 127, 3);
    double quickest = 0;
    {
        const auto alone = inflections(2, deepest);
        for (std::size_t k = 1; k < alone.size(); ++k)
            quickest = std::max(quickest, std::abs(alone[k].cents - alone[k - 1].cents));
    }
    const struct {
        VocalControls before, after;
    } changes[] = {
        {controls(0, 64, 2), controls(127, 64, 2)},
        {controls(127, 64, 2), controls(0, 64, 0)},
        {controls(0, 1, 2), controls(0, 127, 2)},
        {controls(64, 64, 1), controls(64, 64, 3)},
    };
    for (const auto& change : changes) {
        VocalModulation modulation(3);
        VocalInflection last = modulation.advance(0, change.before);
        for (int k = 0; k < 3 * int(kRate / 32); ++k) {
            const VocalInflection now = modulation.advance(kStep, k < int(1.5 * kRate / 32) ? change.before : change.after);
            ASSERT_LE(std::abs(now.cents - last.cents), 1.05 * quickest) << k;
            ASSERT_LE(std::abs(20 * std::log10(now.gain / last.gain)), 0.1) << k;
            last = now;
        }
    }
}

TEST(VocalModulation, OverManyNotesThePitchStaysOnTheNoteAndTheLevelSteady)
{
    for (const VocalControls& set : {controls(0, 64, 2), controls(0, 64, 0), controls(127, 127, 3)}) {
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            const auto held = inflections(6, set, seed);
            double cents = 0, lowest = 0, highest = 0;
            for (const VocalInflection& at : held) {
                cents += at.cents;
                const double db = 20 * std::log10(at.gain);
                lowest = std::min(lowest, db);
                highest = std::max(highest, db);
            }
            EXPECT_NEAR(cents / double(held.size()), 0, 3) << "seed " << seed << " type " << set.vibratoType;
            EXPECT_LT(highest - lowest, 6) << "seed " << seed << " type " << set.vibratoType;
        }
    }
}

class VoiceVibratoTest : public test::VoiceBankTest {
protected:
    /// `code` sung at `note` for `seconds` under `set`, in the audio thread's buffers of 256.
    static std::vector<float> sung(const VocalControls& set, double seconds, int note = C4, std::uint8_t code = kA,
                                   std::uint32_t seed = 0)
    {
        SingingVoice voice(s_bank, kRate, seed);
        voice.setControls(set);
        voice.selectSyllable(code);
        voice.noteOn(note, 100);
        return sing(voice, seconds);
    }

    static std::vector<float> sing(SingingVoice& voice, double seconds)
    {
        const auto frames = static_cast<std::size_t>(seconds * kRate);
        std::vector<float> left(frames, 0.0F), right(frames, 0.0F);
        for (std::size_t done = 0; done < frames; done += 256)
            voice.mix(left.data() + done, right.data() + done, std::min<std::size_t>(256, frames - done));
        return left;
    }

    static std::span<const float> between(const std::vector<float>& samples, double from, double to)
    {
        return std::span<const float>(samples).subspan(static_cast<std::size_t>(from * kRate),
                                                        static_cast<std::size_t>((to - from) * kRate));
    }

    static test::Vibrato vibratoOf(const std::vector<float>& samples, double from, double to, int note = C4)
    {
        return measureVibrato(pitchTrack(between(samples, from, to), kRate, noteFrequency(note)));
    }
};

// Over a held note's second half, once every type's vibrato has set in.
TEST_F(VoiceVibratoTest, TheControlsSetTheVibratosDepthAndRate)
{
    const struct {
        VocalControls set;
        double depth, rate;  // cents either way, Hz; a rate of 0 is no vibrato at all
    } cases[] = {
        {controls(0, 64, 2), 30, 5.5},   {controls(64, 64, 2), 65.3, 5.5}, {controls(127, 64, 2), 100, 5.5},
        {controls(0, 1, 2), 30, 2.77},   {controls(0, 127, 2), 30, 11.0},  {controls(0, 64, 0), 0, 0},
        {controls(0, 64, 1), 30, 4.4},   {controls(0, 64, 3), 30, 5.5},    {controls(127, 64, 0), 100, 5.5},
        {controls(127, 1, 1), 100, 2.2},
    };
    for (const auto& c : cases) {
        const auto vibrato = vibratoOf(sung(c.set, 3.0), 1.6, 3.0);
        const std::string name = "bar " + std::to_string(c.set.modulation) + " rate " + std::to_string(c.set.vibratoRate) +
                                 " type " + std::to_string(c.set.vibratoType);
        EXPECT_EQ(vibrato.unpitched, 0u) << name;
        EXPECT_NEAR(vibrato.depthCents, c.depth, 0.1 * c.depth + 3) << name;
        EXPECT_NEAR(vibrato.rateHz, c.rate, 0.05 * c.rate) << name;
        EXPECT_NEAR(vibrato.meanCents, 0, 4) << name;
    }
}

// Straight from the start, natural after some 300 ms, late after more than half a second, at
// once when immediate: the depth over the note's first moments, then as it settles.
TEST_F(VoiceVibratoTest, EachTypeSetsInAtItsOwnTime)
{
    const struct {
        int type;
        double first, then, later;  // the depth 0.1..0.3 s, 0.45..0.75 s and 1.0..1.4 s in
    } cases[] = {
        {0, 0, 0, 0},
        {1, 0, 0, 19},
        {2, 0, 20, 30},
        {3, 30, 30, 30},
    };
    for (const auto& c : cases) {
        const auto samples = sung(controls(0, 64, c.type), 1.5);
        EXPECT_NEAR(vibratoOf(samples, 0.1, 0.3).depthCents, c.first, 0.25 * c.first + 4) << "type " << c.type;
        EXPECT_NEAR(vibratoOf(samples, 0.45, 0.75).depthCents, c.then, 0.25 * c.then + 4) << "type " << c.type;
        EXPECT_NEAR(vibratoOf(samples, 1.0, 1.4).depthCents, c.later, 0.25 * c.later + 4) << "type " << c.type;
    }
}

// However deep and quick the vibrato, a held note neither clicks nor drifts: its largest step
// from sample to sample stays near the straight vowel's, its level within a few dB, its mean
// pitch on the note.
TEST_F(VoiceVibratoTest, AHeldNoteLivesWithoutClicksDriftOrSwell)
{
    for (const int note : {C3, C4, C5}) {
        for (const std::uint8_t code : {kA, kSa}) {
            const auto straight = sung(controls(0, 64, 0), 3.0, note, code);
            const double step = test::largestStep(between(straight, 0.3, 3.0));
            const double level = rms(between(straight, 0.3, 3.0));
            for (const VocalControls& set : {controls(0, 64, 2), controls(127, 127, 3), controls(127, 1, 2)}) {
                const auto samples = sung(set, 3.0, note, code);
                const std::string name = "note " + std::to_string(note) + " code " + std::to_string(code) + " bar " +
                                         std::to_string(set.modulation) + " rate " + std::to_string(set.vibratoRate);
                EXPECT_LT(test::largestStep(between(samples, 0.3, 3.0)), 1.5 * step) << name;
                for (double from = 0.5; from + 0.2 <= 3.0; from += 0.1) {
                    const double db = 20 * std::log10(rms(between(samples, from, from + 0.2)) / level);
                    ASSERT_NEAR(db, 0, 3) << name << " at " << from << " s";
                }
                // A low note's frames are long enough for a deep, quick vibrato to blur a few in a hundred.
                const auto vibrato = vibratoOf(samples, 1.0, 3.0, note);
                EXPECT_LE(vibrato.unpitched, 12u) << name;  // 3 in 100 of the 400 frames
                EXPECT_NEAR(vibrato.meanCents, 0, 5) << name;
            }
        }
    }
}

TEST_F(VoiceVibratoTest, PitchBendBendsTheNoteTwoSemitonesEitherWayAlsoWhileItIsHeld)
{
    const struct {
        int bend;
        double cents;
    } cases[] = {{0, -200}, {4096, -100}, {8192, 0}, {12288, 100}, {16383, 199.98}};
    for (const auto& c : cases) {
        const auto fromTheStart = sung(controls(0, 64, 0, c.bend), 1.0);
        EXPECT_NEAR(vibratoOf(fromTheStart, 0.3, 1.0).meanCents, c.cents, 4) << "bend " << c.bend;

        SingingVoice voice(s_bank, kRate);
        voice.setControls(controls(0, 64, 0));
        voice.noteOn(C4, 100);
        const auto before = sing(voice, 0.6);
        voice.setControls(controls(0, 64, 0, c.bend));
        const auto after = sing(voice, 0.6);
        EXPECT_NEAR(vibratoOf(before, 0.3, 0.6).meanCents, 0, 4) << "bend " << c.bend;
        EXPECT_NEAR(vibratoOf(after, 0.05, 0.6).meanCents, c.cents, 4) << "bend " << c.bend << " midway";
        EXPECT_LT(test::largestStep(after), 1.5 * test::largestStep(between(before, 0.3, 0.6))) << "bend " << c.bend;
    }
}

// The bend rides on the vibrato, which goes on about the bent pitch.
TEST_F(VoiceVibratoTest, TheVibratoSwingsAboutTheBentPitch)
{
    const auto vibrato = vibratoOf(sung(controls(0, 64, 2, 16383), 3.0), 1.6, 3.0);
    EXPECT_NEAR(vibrato.meanCents, 200, 5);
    EXPECT_NEAR(vibrato.depthCents, 30, 6);
    EXPECT_NEAR(vibrato.rateHz, 5.5, 0.3);
}

// What the voice sings follows from its seed and the note's place among its notes, not from how
// the audio thread cuts its buffers.
TEST_F(VoiceVibratoTest, TheSameSeedSingsTheSameWhateverTheBuffers)
{
    auto render = [](std::uint32_t seed, std::size_t buffer) {
        SingingVoice voice(s_bank, kRate, seed);
        voice.noteOn(C4, 100);
        std::vector<float> left(96000, 0.0F), right(96000, 0.0F);
        for (std::size_t done = 0; done < left.size(); done += buffer)
            voice.mix(left.data() + done, right.data() + done, std::min(buffer, left.size() - done));
        return left;
    };
    const auto one = render(5, 256);
    EXPECT_EQ(render(5, 37), one);
    EXPECT_EQ(render(5, 1024), one);
    EXPECT_NE(render(6, 256), one);
}


// How far the spectral centre and the level of 40 ms frames range over a held note's second and
// third seconds.
struct Movement {
    double centreHz;
    double levelDb;
};

Movement movementOf(std::span<const float> samples)
{
    double lowestCentre = 1e9, highestCentre = 0, lowestDb = 1e9, highestDb = -1e9;
    const auto frame = static_cast<std::size_t>(0.04 * kRate), hop = static_cast<std::size_t>(0.01 * kRate);
    for (std::size_t at = 0; at + frame <= samples.size(); at += hop) {
        const auto part = samples.subspan(at, frame);
        const double centre = test::spectralCentre(part, kRate), db = 20 * std::log10(rms(part));
        lowestCentre = std::min(lowestCentre, centre);
        highestCentre = std::max(highestCentre, centre);
        lowestDb = std::min(lowestDb, db);
        highestDb = std::max(highestDb, db);
    }
    return {highestCentre - lowestCentre, highestDb - lowestDb};
}

// A straight held vowel is one spectrum held still; the natural one's harmonics sweep through
// its formants and its level swells with the vibrato, within a few dB.
TEST_F(VoiceVibratoTest, TheNaturalHeldVowelMovesWhereTheStraightOneStandsStill)
{
    for (const int note : {C3, C4, C5}) {
        for (const std::uint8_t code : {kA, kSa}) {
            const Movement straight = movementOf(between(sung(controls(0, 64, 0), 3.0, note, code), 1.0, 3.0));
            const Movement natural = movementOf(between(sung(controls(0, 64, 2), 3.0, note, code), 1.0, 3.0));
            EXPECT_GT(natural.centreHz, 3 * straight.centreHz) << "note " << note << " code " << int(code);
            EXPECT_GT(natural.levelDb, 1.3) << "note " << note << " code " << int(code);
            EXPECT_LT(natural.levelDb, 4) << "note " << note << " code " << int(code);
        }
    }
}

}  // namespace
}  // namespace pomelux
