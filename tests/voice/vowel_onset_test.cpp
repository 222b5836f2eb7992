#include "score/kana_table.h"
#include "support/audio_measures.h"
#include "support/pitch_estimate.h"
#include "voice/singing_voice.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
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

/// One short frame of the pitch track: its time (the frame's centre, from the note-on), its
/// level, and its pitch in cents from the note when periodic.
struct Frame {
    double time;
    double level;
    std::optional<double> cents;
};

/// The pitch track of `samples` sung at `note`, by autocorrelation over frames of a little more
/// than two periods of the note's lowest neighbours, searched a major third either side of it.
std::vector<Frame> pitchTrack(const std::vector<float>& samples, int note)
{
    const double f0 = noteFrequency(note);
    const double lowest = f0 / 1.26, highest = f0 * 1.26;
    const auto length = 2 * static_cast<std::size_t>(kRate / lowest) + 2;
    const auto hop = static_cast<std::size_t>(kHop * kRate);
    std::vector<Frame> track;
    for (std::size_t at = 0; at + length <= samples.size(); at += hop) {
        const auto frame = std::span<const float>(samples).subspan(at, length);
        const auto pitch = test::estimatePitch(frame, kRate, lowest, highest);
        track.push_back({(double(at) + double(length) / 2) / kRate, rms(frame),
                         pitch ? std::optional(centsBetween(*pitch, f0)) : std::nullopt});
    }
    return track;
}

/// The level of the held vowel: what a note sings once past its syllable's onset.
double heldLevel(const std::vector<float>& samples) { return rms(std::span<const float>(samples).subspan(std::size_t(0.3 * kRate), std::size_t(0.1 * kRate))); }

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

/// The sharpest voiced frame in the first `seconds` of the vowel, from its first voiced frame.
double sharpestStart(const std::vector<Frame>& track, double held, double seconds)
{
    const auto first = std::find_if(track.begin(), track.end(), [held](const Frame& f) { return voiced(f, held); });
    double sharpest = -1e9;
    for (auto frame = first; frame != track.end() && frame->time < first->time + seconds; ++frame) {
        if (voiced(*frame, held))
            sharpest = std::max(sharpest, *frame->cents);
    }
    return sharpest;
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

class VowelOnsetTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto model = findVoiceModel();
        ASSERT_TRUE(model.has_value()) << "no voice model: run scripts/fetch-voice.sh";
        s_bank = renderSyllableBank(*model);
    }
    static void TearDownTestSuite() { s_bank.reset(); }

    void SetUp() override { ASSERT_NE(s_bank, nullptr); }

    /// What a new voice sings of `code` at `note`, velocity 100: released after `heldFor`
    /// seconds, `seconds` in all.
    static std::vector<float> sung(std::uint8_t code, int note, double seconds, double heldFor = 1e9)
    {
        SingingVoice voice(s_bank, kRate);
        voice.selectSyllable(code);
        voice.noteOn(note, 100);
        const auto frames = static_cast<std::size_t>(seconds * kRate);
        const auto offAt = static_cast<std::size_t>(heldFor * kRate);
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

    static std::shared_ptr<const SyllableBank> s_bank;
};

std::shared_ptr<const SyllableBank> VowelOnsetTest::s_bank;

TEST_F(VowelOnsetTest, EveryVowelIsAtItsNotesPitchWithinSixtyMillisecondsWithoutOvershoot)
{
    for (const KanaKey* key : everyCode()) {
        for (const int note : {C3, C4, C5}) {
            const auto samples = sung(key->code, note, 0.4);
            const double held = heldLevel(samples);
            const auto track = pitchTrack(samples, note);
            const auto onset = timeAtPitch(track, held);
            ASSERT_TRUE(onset.has_value()) << key->kana << " note " << note;
            EXPECT_LE(*onset, 0.060) << key->kana << " note " << note;
            EXPECT_LE(sharpestStart(track, held, 0.1), kAtPitch) << key->kana << " note " << note;
            if (std::getenv("POMELUX_ONSET_TABLE"))
                std::printf("onset %s %d %.1f ms  sharpest %+.1f cents\n", key->kana.data(), note, *onset * 1000,
                            sharpestStart(track, held, 0.1));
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
        EXPECT_GE(level, -6) << key->kana;
        if (std::getenv("POMELUX_ONSET_TABLE"))
            std::printf("preview %s %.0f ms at pitch, %+.1f dB\n", key->kana.data(), seconds * 1000, level);
    }
}

}  // namespace
}  // namespace pomelux
