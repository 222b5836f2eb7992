#include "support/audio_measures.h"
#include "voice/bank_resampler.h"
#include "voice/singing_voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace pomelux {
namespace {

constexpr double kRecorded = 48000;
constexpr double kPlayed = 44100;
// 100 Hz: 480 samples at 48 kHz and 441 at 44.1 kHz, and a padding of a multiple of 160, so
// that every mark lands on a whole sample at both rates and the grains add up exactly.
constexpr std::size_t kPeriod = 480;
constexpr std::size_t kPad = 640;
constexpr float kAmplitude = 0.5F;

// A bank of one syllable: a steady sine of `hz`, recorded at 48 kHz, laid down grain for grain
// as it was recorded (unvoiced), which plays the recording back unchanged at any pitch.
std::shared_ptr<const SungSyllableBank> sineBank(double hz, double seconds = 0.5)
{
    SungSyllable syllable;
    const auto length = static_cast<std::size_t>(seconds * kRecorded);
    syllable.samples.assign(kPad, 0.0F);
    for (std::size_t k = 0; k < length; ++k)
        syllable.samples.push_back(kAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * double(k) / kRecorded)));
    syllable.samples.resize(syllable.samples.size() + kPad, 0.0F);
    syllable.start = kPad;
    syllable.paceFrom = kPad + 160;
    syllable.vowelStart = kPad + 3200;
    syllable.consonantPace = 2.5;
    for (std::size_t at = kPad; at + kPeriod <= kPad + length; at += kPeriod)
        syllable.marks.push_back({static_cast<std::int32_t>(at), false});
    syllable.loopFirst = syllable.marks.size() - 2;
    syllable.loopLast = syllable.marks.size() - 1;
    syllable.grainAutocorrelation.assign(2 * kPeriod + 1, 0.0F);
    std::array<std::int16_t, 128> indexOfCode;
    indexOfCode.fill(-1);
    indexOfCode[0] = 0;
    std::vector<SungSyllable> syllables;
    syllables.push_back(std::move(syllable));
    return std::make_shared<SungSyllableBank>(kRecorded, double(kPeriod), std::move(syllables), indexOfCode);
}

std::vector<float> played(const std::shared_ptr<const SungSyllableBank>& bank, double rate, double seconds)
{
    SingingVoice voice(bank, rate);
    voice.noteOn(60, 127);
    std::vector<float> left(static_cast<std::size_t>(seconds * rate), 0.0F), right(left.size(), 0.0F);
    for (std::size_t done = 0; done < left.size(); done += 256)
        voice.mix(left.data() + done, right.data() + done, std::min<std::size_t>(256, left.size() - done));
    return left;
}

// The level at `hz` in dB against the sine the bank recorded, by a Hann-windowed DFT over the
// steady middle of the recording.
double levelAt(const std::vector<float>& samples, double rate, double hz)
{
    const auto part = std::span<const float>(samples).subspan(static_cast<std::size_t>(0.1 * rate),
                                                               static_cast<std::size_t>(0.25 * rate));
    const double magnitude = test::harmonicMagnitudes(part, hz, rate, 1).front();
    return 20 * std::log10(magnitude / (kAmplitude * double(part.size()) / 4) + 1e-12);
}

struct Alias {
    double tone;   // what the bank holds
    double alias;  // where reading it at 44.1 kHz without a filter folds it
};

TEST(BankResampler, NothingFoldsBackWhenTheVoicePlaysAt44100)
{
    // 20 kHz is in band, but a cubic read leaves an image at 28 kHz that folds to 16.1 kHz;
    // 23 kHz lies above 22.05 kHz and folds to 21.1 kHz.
    for (const Alias& tone : {Alias{20000, 16100}, Alias{23000, 21100}, Alias{12000, 8100}}) {
        const auto samples = played(sineBank(tone.tone), kPlayed, 0.4);
        EXPECT_LT(levelAt(samples, kPlayed, tone.alias), -90) << tone.tone << " Hz";
        // Far from both: the floor of the measure itself.
        EXPECT_LT(levelAt(samples, kPlayed, 5000), -90) << tone.tone << " Hz";
    }
}

TEST(BankResampler, WhatLiesInTheBandPassesAtItsLevel)
{
    for (const double hz : {1000.0, 8000.0, 19000.0}) {
        const double there = levelAt(played(sineBank(hz), kRecorded, 0.4), kRecorded, hz);
        const double here = levelAt(played(sineBank(hz), kPlayed, 0.4), kPlayed, hz);
        EXPECT_NEAR(here, there, 0.5) << hz << " Hz";
        EXPECT_NEAR(there, 0, 1.5) << hz << " Hz";
    }
}

TEST(BankResampler, MovesTheMarksTheStartAndTheVowelWithTheSamples)
{
    const auto bank = sineBank(1000);
    const auto resampled = resampledBank(bank, kPlayed);
    ASSERT_NE(resampled, nullptr);
    EXPECT_EQ(resampled->sampleRate(), kPlayed);
    EXPECT_DOUBLE_EQ(resampled->period(), 441);
    const SungSyllable& before = *bank->syllable(0);
    const SungSyllable& after = *resampled->syllable(0);
    EXPECT_EQ(after.start, kPad * 147 / 160);
    EXPECT_NEAR(double(after.samples.size()), double(before.samples.size()) * 147 / 160, 1);
    ASSERT_EQ(after.marks.size(), before.marks.size());
    for (std::size_t k = 0; k < after.marks.size(); ++k)
        EXPECT_EQ(after.marks[k].position, before.marks[k].position * 147 / 160);
    EXPECT_EQ(after.loopFirst, before.loopFirst);
    EXPECT_EQ(after.loopLast, before.loopLast);
    EXPECT_EQ(after.paceFrom, (kPad + 160) * 147 / 160);
    EXPECT_EQ(after.vowelStart, (kPad + 3200) * 147 / 160);
    EXPECT_EQ(after.consonantPace, 2.5) << "a time over a time, the same at every rate";
}

TEST(BankResampler, OneCopyPerRateAndNoneAtTheBanksOwn)
{
    const auto bank = sineBank(1000, 0.05);
    EXPECT_EQ(resampledBank(bank, kRecorded), bank);
    const auto first = resampledBank(bank, kPlayed);
    EXPECT_EQ(resampledBank(bank, kPlayed), first);
    EXPECT_NE(resampledBank(bank, 96000), first);
    EXPECT_EQ(resampledBank(nullptr, kPlayed), nullptr);
}

}  // namespace
}  // namespace pomelux
