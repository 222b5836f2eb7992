#include "score/kana_table.h"
#include "support/audio_measures.h"
#include "support/pitch_estimate.h"
#include "support/voice_bank_test.h"
#include "voice/singing_voice.h"
#include "voice/sung_syllable.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pomelux {
namespace {

using test::centsBetween;
using test::noteFrequency;
using test::rms;

constexpr double kRate = 48000;
constexpr int C3 = 48, C4 = 60, C5 = 72;
// What a singer's ear takes for the note: within this many cents of it.
constexpr double kAtPitch = 20;
constexpr double kHop = 0.001;
constexpr double kFrame = 0.020;
// Voice: a frame this much like itself a period later.
constexpr double kVoiced = 0.85;

/// One short frame of the pitch track: its time (the frame's centre, from the note-on), its
/// level, and its pitch in cents from the note when periodic.
struct Frame {
    double time;
    double level;
    std::optional<double> cents;
};

/// The pitch of `frame` by its normalised autocorrelation, between `lowest` and `highest` Hz:
/// the lag where the frame is most like itself shifted, if like enough to be voice. Normalised
/// over both spans, it is not drawn sharp by a sound that grows within the frame, as a plain
/// difference function is.
std::optional<double> periodicPitch(std::span<const float> frame, double rate, double lowest, double highest)
{
    const auto shortest = static_cast<std::size_t>(rate / highest), longest = static_cast<std::size_t>(rate / lowest) + 1;
    const std::size_t span = frame.size() - longest - 1;
    std::vector<double> likeness(longest + 2, 0.0);
    for (std::size_t lag = shortest - 1; lag <= longest + 1; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t k = 0; k < span; ++k) {
            ab += double(frame[k]) * frame[k + lag];
            aa += double(frame[k]) * frame[k];
            bb += double(frame[k + lag]) * frame[k + lag];
        }
        likeness[lag] = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
    }
    std::size_t best = shortest;
    for (std::size_t lag = shortest; lag <= longest; ++lag) {
        if (likeness[lag] > likeness[best])
            best = lag;
    }
    if (likeness[best] < kVoiced)
        return std::nullopt;
    const double before = likeness[best - 1], at = likeness[best], after = likeness[best + 1];
    const double curvature = before - 2 * at + after;
    const double shift = curvature < 0 ? std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5) : 0.0;
    return rate / (double(best) + shift);
}

/// The pitch track of `samples` sung at `note`, over frames of 20 ms (and the longest lag
/// searched), about the shortest sound whose pitch the ear holds to a few cents, searched a
/// major third either side of the note.
std::vector<Frame> pitchTrack(const std::vector<float>& samples, int note, double rate = kRate)
{
    const double f0 = noteFrequency(note);
    const double lowest = f0 / 1.26, highest = f0 * 1.26;
    const auto length = static_cast<std::size_t>(kFrame * rate + rate / lowest) + 3;
    const auto hop = static_cast<std::size_t>(kHop * rate);
    std::vector<Frame> track;
    for (std::size_t at = 0; at + length <= samples.size(); at += hop) {
        const auto frame = std::span<const float>(samples).subspan(at, length);
        const auto pitch = periodicPitch(frame, rate, lowest, highest);
        track.push_back({(double(at) + double(length) / 2) / rate, rms(frame),
                         pitch ? std::optional(centsBetween(*pitch, f0)) : std::nullopt});
    }
    return track;
}

/// The level of the held vowel: what a note sings once past its syllable's onset.
double heldLevel(const std::vector<float>& samples, double rate = kRate)
{
    return rms(std::span<const float>(samples).subspan(std::size_t(0.3 * rate), std::size_t(0.1 * rate)));
}

// Voiced: periodic and no quieter than a tenth of the held vowel.
bool voiced(const Frame& frame, double held) { return frame.cents && frame.level >= 0.1 * held; }
bool atPitch(const Frame& frame, double held) { return voiced(frame, held) && std::abs(*frame.cents) <= kAtPitch; }

/// The time from the note-on from which every frame to the end of `track` is at pitch.
std::optional<double> timeAtPitch(const std::vector<Frame>& track, double held)
{
    auto settled = track.end();
    while (settled != track.begin() && atPitch(*(settled - 1), held))
        --settled;
    if (settled == track.end())
        return std::nullopt;
    return settled->time;
}

/// The sharpest voiced frame of those wholly within `seconds` from `from`.
double sharpestFrom(const std::vector<Frame>& track, double held, double from, double seconds)
{
    double sharpest = -1e9;
    for (const Frame& frame : track) {
        if (frame.time - kFrame / 2 >= from && frame.time + kFrame / 2 <= from + seconds && voiced(frame, held))
            sharpest = std::max(sharpest, *frame.cents);
    }
    return sharpest;
}

/// When the vowel of `syllable` begins after the note-on, as the consonant is paced.
double vowelOnset(const SungSyllable& syllable, double sampleRate)
{
    const double head = double(syllable.paceFrom - syllable.start);
    const double paced = double(syllable.vowelStart - syllable.paceFrom) / syllable.consonantPace;
    return (head + paced) / sampleRate;
}

/// Every PhonemeCode of the keyboard, once.
std::vector<const KanaKey*> everyCode()
{
    std::vector<const KanaKey*> keys;
    for (const KanaKey& key : KanaTable) {
        if (std::none_of(keys.begin(), keys.end(), [&key](const KanaKey* k) { return k->code == key.code; }))
            keys.push_back(&key);
    }
    return keys;
}

class VowelOnsetTest : public test::VoiceBankTest {
protected:
    /// What a new voice sings of `code` at `note`, velocity 100: released after `heldFor`
    /// seconds, `seconds` in all.
    static std::vector<float> sung(std::uint8_t code, int note, double seconds, double heldFor = 1e9, double rate = kRate)
    {
        SingingVoice voice(s_bank, rate);
        voice.selectSyllable(code);
        voice.noteOn(note, 100);
        const auto frames = static_cast<std::size_t>(seconds * rate);
        const auto offAt = static_cast<std::size_t>(heldFor * rate);
        std::vector<float> left(frames, 0.0F), right(frames, 0.0F);
        for (std::size_t done = 0; done < frames;) {
            if (done == offAt)
                voice.noteOff(note);
            const std::size_t count = std::min<std::size_t>({256, frames - done, done < offAt ? offAt - done : frames});
            voice.mix(left.data() + done, right.data() + done, count);
            done += count;
        }
        return left;
    }
};

// POMELUX_ONSET_TABLE=1 prints each syllable's figures as they are measured.
TEST_F(VowelOnsetTest, EveryVowelIsAtItsNotesPitchWithinSixtyMillisecondsWithoutOvershoot)
{
    const auto& bank = dynamic_cast<const SungSyllableBank&>(*s_bank);
    for (const KanaKey* key : everyCode()) {
        const double vowel = vowelOnset(*bank.syllable(key->code), bank.sampleRate());
        EXPECT_LE(vowel, 0.045) << key->kana << ": the consonant";
        for (const int note : {C3, C4, C5}) {
            const auto samples = sung(key->code, note, 0.4);
            const double held = heldLevel(samples);
            const auto track = pitchTrack(samples, note);
            const auto onset = timeAtPitch(track, held);
            ASSERT_TRUE(onset.has_value()) << key->kana << " note " << note;
            EXPECT_LE(*onset, 0.060) << key->kana << " note " << note;
            const double sharpest = sharpestFrom(track, held, vowel, 0.1);
            EXPECT_LE(sharpest, kAtPitch) << key->kana << " note " << note;
            if (std::getenv("POMELUX_ONSET_TABLE"))
                std::printf("onset %s %d %.1f ms  sharpest %+.1f cents  consonant %.1f ms\n", key->kana.data(), note, *onset * 1000,
                            sharpest, vowel * 1000);
        }
    }
}

TEST_F(VowelOnsetTest, AHundredMillisecondPreviewSingsItsVowelAtPitchNearlyAsLoudAsAHeldNote)
{
    for (const KanaKey* key : everyCode()) {
        const double held = heldLevel(sung(key->code, C5, 0.4));
        const auto preview = sung(key->code, C5, 0.25, 0.1);
        std::vector<float> vowel;
        const auto track = pitchTrack(preview, C5);
        const auto length = static_cast<std::size_t>(kHop * kRate);
        for (const Frame& frame : track) {
            if (atPitch(frame, held)) {
                const auto centre = static_cast<std::size_t>(frame.time * kRate);
                vowel.insert(vowel.end(), preview.begin() + std::ptrdiff_t(centre - length / 2),
                             preview.begin() + std::ptrdiff_t(centre + length / 2));
            }
        }
        const double seconds = double(vowel.size()) / kRate;
        EXPECT_GE(seconds, 0.04) << key->kana;
        const double level = 20 * std::log10(rms(vowel) / held);
        EXPECT_NEAR(level, 0, 6) << key->kana;
        if (std::getenv("POMELUX_ONSET_TABLE"))
            std::printf("preview %s %.0f ms at pitch, %+.1f dB\n", key->kana.data(), seconds * 1000, level);
    }
}

TEST_F(VowelOnsetTest, At44100TheVowelComesAsSoonAsAt48000)
{
    // The resampled bank moves the vowel's start and the consonant's pace with the marks.
    for (const std::string_view kana : {"か", "さ", "ちゃ", "ら", "ま", "じゃ", "ふ"}) {
        const std::uint8_t code = kanaByText(kana)->code;
        for (const int note : {C3, C5}) {
            const auto there = sung(code, note, 0.4), here = sung(code, note, 0.4, 1e9, 44100);
            const auto onsetThere = timeAtPitch(pitchTrack(there, note), heldLevel(there));
            const auto onsetHere = timeAtPitch(pitchTrack(here, note, 44100), heldLevel(here, 44100));
            ASSERT_TRUE(onsetThere && onsetHere) << kana << " note " << note;
            EXPECT_NEAR(*onsetHere, *onsetThere, 0.003) << kana << " note " << note;
        }
    }
}

}  // namespace
}  // namespace pomelux
