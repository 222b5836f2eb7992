/*
 * Renders notes from a bank of sung syllables and checks the sound itself: pitch, level, spectrum,
 * clicks and silence. A test puts a voice on the fixture's bank, selects a syllable, starts a note
 * and lets the voice add its sound to zeroed buffers, then measures short windows of the result.
 * The syllable is selected before the note-on that is to sing it. Rendering moves a voice on, so
 * successive renders of one voice follow a note through its hold, release or replacement. The last
 * test does without a bank and checks a voice built on null.
 */
#include "score/kana_table.h"
#include "support/audio_measures.h"
#include "support/pitch_estimate.h"
#include "support/voice_bank_test.h"
#include "voice/singing_voice.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace pomelux {
namespace {

using test::centsBetween;
using test::estimatePitch;
using test::largestStep;
using test::noteFrequency;
using test::peak;
using test::rms;

// MIDI note numbers: C3 and C5 lie an octave either side of C4, so a loop over the three spans two
// octaves.
constexpr int C3 = 48, C4 = 60, D4 = 62, E4 = 64, C5 = 72;
constexpr std::uint8_t kKa = 0x05, kKi = 0x06, kSa = 0x15;

// The lookup is dereferenced unchecked, so `kana` must be in the table.
std::uint8_t codeOf(std::string_view kana) { return kanaByText(kana)->code; }

/// What the voice adds over `seconds`, in the buffers the audio thread would hand it; the
/// right channel is checked to be the left.
std::vector<float> sing(SingingVoice& voice, double seconds, double sampleRate = 48000)
{
    // Zeroed buffers matter because mix adds to what they hold. The voice keeps its place between
    // calls, so a second call goes on with the same note.
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> left(frames, 0.0F), right(frames, 0.0F);
    for (std::size_t done = 0; done < frames; done += 256) {
        // The last buffer may be short: 0.05 s at 48 kHz is 2400 frames, nine buffers of 256 and
        // one of 96.
        const std::size_t count = std::min<std::size_t>(256, frames - done);
        voice.mix(left.data() + done, right.data() + done, count);
    }
    EXPECT_EQ(left, right);
    return left;
}

// A view, not a copy: the samples must outlive it, and `from` + `seconds` must lie within them. A
// temporary passed in lives to the end of the full expression, long enough for a measurement
// nested in the same statement.
std::span<const float> window(const std::vector<float>& samples, double from, double seconds, double sampleRate = 48000)
{
    return std::span<const float>(samples).subspan(static_cast<std::size_t>(from * sampleRate),
                                                    static_cast<std::size_t>(seconds * sampleRate));
}

/// The level in dB of the first `count` harmonics of `f0`: the spectral envelope the vowel's
/// formants shape.
std::vector<double> harmonicLevels(std::span<const float> samples, double f0, int count, double sampleRate = 48000)
{
    std::vector<double> levels;
    // The small term keeps a harmonic of magnitude zero finite, at -200 dB, where the logarithm
    // alone would give minus infinity. Entry 0 is the fundamental, so entry h is harmonic h + 1.
    for (double magnitude : test::harmonicMagnitudes(samples, f0, sampleRate, count))
        levels.push_back(10 * std::log10(magnitude * magnitude + 1e-20));
    return levels;
}

class SingingVoiceTest : public test::VoiceBankTest {
protected:
    /// `kana` sung at `note` for `seconds` by a new voice, with the vibrato of `controls`.
    static std::vector<float> sung(std::uint8_t code, int note, double seconds, double sampleRate = 48000, int velocity = 100,
                                   const VocalControls& controls = {})
    {
        // Each render gets its own voice, so no earlier note can colour it and renders with equal
        // arguments can be compared sample by sample.
        SingingVoice voice(s_bank, sampleRate);
        voice.setControls(controls);
        voice.selectSyllable(code);
        voice.noteOn(note, velocity);
        return sing(voice, seconds, sampleRate);
    }
};

TEST_F(SingingVoiceTest, TheBankFitsItsMemory)
{
    // The lower bound catches a bank that was built but holds next to nothing.
    EXPECT_GT(s_bank->memoryBytes(), 1'000'000u);
    EXPECT_LE(s_bank->memoryBytes(), 20'000'000u);
}

TEST_F(SingingVoiceTest, EverySyllableIsSungAtThePitchOfTheNoteOverItsVowel)
{
    for (const double rate : {48000.0, 44100.0}) {
        for (const KanaKey& key : KanaTable) {
            for (const int note : {C3, C4, C5}) {
                const auto samples = sung(key.code, note, 0.6, rate);
                // Past the longest consonant: the vowel, then its sustain.
                for (const double from : {0.25, 0.35, 0.45}) {
                    const auto part = window(samples, from, 0.05, rate);
                    // The level is asserted before the pitch, so that a silent window is reported
                    // as silence and not as a missing pitch.
                    ASSERT_GT(rms(part), 0.01) << key.kana << " note " << note << " at " << from << " s, " << rate << " Hz";
                    const auto pitch = estimatePitch(part, rate);
                    ASSERT_TRUE(pitch.has_value()) << key.kana << " note " << note << " at " << from << " s, " << rate << " Hz";
                    EXPECT_NEAR(centsBetween(*pitch, noteFrequency(note)), 0, 10)
                        << key.kana << " note " << note << " at " << from << " s, " << rate << " Hz";
                }
            }
        }
    }
}

TEST_F(SingingVoiceTest, At44100TheVoiceSingsThePitchAndVowelItSingsAt48000)
{
    for (const std::string_view kana : {"あ", "か", "さ", "ら", "い", "しゅ"}) {
        for (const int note : {C3, C4, C5}) {
            const auto there = sung(codeOf(kana), note, 0.5, 48000);
            const auto here = sung(codeOf(kana), note, 0.5, 44100);
            // The windows cover the same stretch of time but differ in length, 7200 samples
            // against 6615, so the renders are compared by pitch, level and harmonic shape and not
            // sample by sample.
            const auto vowelThere = window(there, 0.3, 0.15, 48000), vowelHere = window(here, 0.3, 0.15, 44100);
            const auto pitchThere = estimatePitch(vowelThere, 48000), pitchHere = estimatePitch(vowelHere, 44100);
            ASSERT_TRUE(pitchThere && pitchHere) << kana << " note " << note;
            EXPECT_NEAR(centsBetween(*pitchHere, *pitchThere), 0, 1) << kana << " note " << note;
            EXPECT_NEAR(rms(vowelHere), rms(vowelThere), 0.05 * rms(vowelThere)) << kana << " note " << note;
            const double f0 = noteFrequency(note);
            // Sixteen harmonics of C5 reach about 8.4 kHz, below half of either sample rate, so
            // both renders can hold them all.
            EXPECT_LT(test::shapeDistance(test::harmonicShape(vowelHere, f0, 44100, 16), test::harmonicShape(vowelThere, f0, 48000, 16)),
                      0.05)
                << kana << " note " << note;
        }
    }
}

TEST_F(SingingVoiceTest, EverySyllableSoundsWithinTenMillisecondsOfTheNoteOn)
{
    // The model's silence before the syllable stays under a thousandth; its quietest consonants
    // (h, f) start at a few thousandths.
    for (const KanaKey& key : KanaTable) {
        const auto samples = sung(key.code, C4, 0.01);
        EXPECT_GT(peak(samples), 0.002) << key.kana;
    }
}

TEST_F(SingingVoiceTest, SyllablesDifferInTheirSpectrum)
{
    const double f0 = noteFrequency(C4);
    // The rendered vector is a temporary that the window only views; this works because
    // harmonicLevels returns levels of its own before the statement ends.
    auto envelope = [f0](std::uint8_t code) { return harmonicLevels(window(sung(code, C4, 0.5), 0.3, 0.15), f0, 24); };
    const auto ka = envelope(kKa), ki = envelope(kKi);
    // あ has its first formant high, い its second and third: around 800 Hz (the third
    // harmonic) か is the louder, from 2.9 to 3.4 kHz (the eleventh to thirteenth) き.
    EXPECT_GT(ka[2] - ki[2], 10);
    // Averaging three harmonics in dB keeps a single weak or strong one from deciding the
    // comparison.
    EXPECT_GT((ki[10] + ki[11] + ki[12]) / 3 - (ka[10] + ka[11] + ka[12]) / 3, 6);
    // And the five vowels each have an envelope of their own.
    const std::vector<std::vector<double>> vowels{envelope(codeOf("あ")), envelope(codeOf("い")), envelope(codeOf("う")),
                                                  envelope(codeOf("え")), envelope(codeOf("お"))};
    for (std::size_t a = 0; a < vowels.size(); ++a) {
        // Starting at a + 1 takes each pair once and no vowel against itself: ten pairs for five
        // vowels.
        for (std::size_t b = a + 1; b < vowels.size(); ++b) {
            double sum = 0;
            for (std::size_t h = 0; h < vowels[a].size(); ++h)
                sum += (vowels[a][h] - vowels[b][h]) * (vowels[a][h] - vowels[b][h]);
            // The root mean square of the differences in dB over the 24 harmonics: the vowels must
            // lie more than 3 dB apart on the whole, not at one harmonic only.
            EXPECT_GT(std::sqrt(sum / double(vowels[a].size())), 3) << "vowels " << a << " and " << b;
        }
    }
}

// Straight, without a vibrato, so that every window holds the note's pitch itself.
TEST_F(SingingVoiceTest, AHeldStraightNoteKeepsSoundingAtItsPitchWithoutClicks)
{
    VocalControls straight;
    straight.vibratoType = 0;
    for (const int note : {C3, C4, C5}) {
        const auto samples = sung(kSa, note, 3.0, 48000, 100, straight);
        // Level and step are taken from the note's own early vowel, so the limits below scale with
        // each note.
        const double level = rms(window(samples, 0.3, 0.1));
        const double step = largestStep(window(samples, 0.3, 0.1));
        // A window starting as late as 2.9 s still ends within the 3 s rendered.
        for (double from = 0.3; from < 2.9; from += 0.2) {
            const auto part = window(samples, from, 0.1);
            EXPECT_GT(rms(part), 0.7 * level) << "note " << note << " at " << from << " s";
            EXPECT_LT(largestStep(part), 1.5 * step) << "note " << note << " at " << from << " s";
            const auto pitch = estimatePitch(part, 48000);
            ASSERT_TRUE(pitch.has_value()) << "note " << note << " at " << from << " s";
            EXPECT_NEAR(centsBetween(*pitch, noteFrequency(note)), 0, 10) << "note " << note << " at " << from << " s";
        }
    }
}

TEST_F(SingingVoiceTest, NoteOffAndReleaseEndTheNoteQuicklyWithoutAClick)
{
    // A note-off for a key other than the sounding one must leave the note alone; the other two
    // cases must end it.
    enum class End { NoteOffOfTheNote, NoteOffOfAnother, Release };
    for (const End end : {End::NoteOffOfTheNote, End::NoteOffOfAnother, End::Release}) {
        SingingVoice voice(s_bank, 48000);
        voice.selectSyllable(kKa);
        voice.noteOn(C4, 100);
        const auto held = sing(voice, 0.4);
        if (end == End::Release)
            voice.release();
        else
            voice.noteOff(end == End::NoteOffOfTheNote ? C4 : D4);
        // The fade gets 50 ms of its own, so that what follows can be held to exact silence.
        const auto fading = sing(voice, 0.05);
        const auto after = sing(voice, 0.2);
        if (end == End::NoteOffOfAnother) {
            // The note goes on, so the checks for silence and for a smooth ending are skipped.
            EXPECT_GT(rms(after), 0.5 * rms(window(held, 0.3, 0.1)));
            continue;
        }
        EXPECT_EQ(peak(after), 0) << int(end);
        // The last 10 ms of the held note go in front of the fade: a click at the ending itself
        // would fall between the two renders, where neither shows it alone.
        std::vector<float> joined(held.end() - 480, held.end());
        joined.insert(joined.end(), fading.begin(), fading.end());
        EXPECT_LT(largestStep(joined), 1.5 * largestStep(window(held, 0.3, 0.1))) << int(end);
    }
}

TEST_F(SingingVoiceTest, ANewNoteCutsTheSoundingOneShortAndSingsTheNewSyllable)
{
    SingingVoice voice(s_bank, 48000);
    voice.selectSyllable(kKa);
    voice.noteOn(C4, 100);
    const auto first = sing(voice, 0.4);
    voice.selectSyllable(kSa);
    voice.noteOn(E4, 100);
    const auto second = sing(voice, 0.6);
    // Ten milliseconds from either side of the second note-on, so that the step across the change
    // is measured too.
    std::vector<float> change(first.end() - 480, first.end());
    change.insert(change.end(), second.begin(), second.begin() + 480);
    EXPECT_LT(largestStep(change), 1.5 * largestStep(window(first, 0.3, 0.1)));
    // The new note alone, as a voice that sang one note before and ended it would: each note
    // of a voice wanders in its own way.
    SingingVoice other(s_bank, 48000);
    other.selectSyllable(kKa);
    other.noteOn(C4, 100);
    // This note ends before a frame of it is rendered, and the 0.1 s sung next lets it die away.
    // It is there only to make the next note the voice's second, like the one it is compared with.
    other.noteOff(C4);
    sing(other, 0.1);
    other.selectSyllable(kSa);
    other.noteOn(E4, 100);
    const auto alone = sing(other, 0.6);
    const auto pitch = estimatePitch(window(second, 0.4, 0.05), 48000);
    ASSERT_TRUE(pitch.has_value());
    EXPECT_NEAR(centsBetween(*pitch, noteFrequency(E4)), 0, 10);
    // The first 20 ms, 960 samples, are left out because the old note may still be fading there.
    // From then on the samples must be identical, which also shows that nothing of the old note
    // remains.
    EXPECT_TRUE(std::equal(second.begin() + 48000 / 50, second.end(), alone.begin() + 48000 / 50));
    // The old note, cut short, is gone within a few milliseconds of the new note-on.
    voice.noteOff(C4);
    // The note-off of the replaced C4 comes late, as when keys overlap in legato playing, and must
    // not end the E4 that took its place.
    EXPECT_GT(rms(sing(voice, 0.1)), 0.01);
}

TEST_F(SingingVoiceTest, VelocityScalesTheLevel)
{
    const double loud = rms(window(sung(kKa, C4, 0.5, 48000, 127), 0.3, 0.2));
    const double soft = rms(window(sung(kKa, C4, 0.5, 48000, 64), 0.3, 0.2));
    // The level follows velocity in proportion: 64 / 127 is about 0.504, so the ratio may lie
    // between about 0.494 and 0.514.
    EXPECT_NEAR(soft / loud, 64.0 / 127.0, 0.01);
}

TEST_F(SingingVoiceTest, TheVowelIsAsLoudAtEveryNote)
{
    // い and ん have their first formant below C5: its harmonics miss it, and grains laid close
    // together add up louder; neither may change the level.
    for (const std::string_view kana : {"あ", "い", "お", "ん", "か"}) {
        const double c4 = rms(window(sung(codeOf(kana), C4, 0.5), 0.3, 0.2));
        for (const int note : {C3, E4, C5}) {
            const double level = rms(window(sung(codeOf(kana), note, 0.5), 0.3, 0.2));
            // One dB either way allows a ratio to C4 from about 0.89 to 1.12.
            EXPECT_NEAR(20 * std::log10(level / c4), 0, 1) << kana << " note " << note;
        }
    }
}

TEST_F(SingingVoiceTest, ACodeTheKeyboardLacksIsIgnored)
{
    const auto ka = sung(kKa, C4, 0.3);
    // Held as int so that a failure prints a number; a std::uint8_t would be streamed as a
    // character.
    for (const int unused : {0x33, 0x7B, 0x80, 0xFF}) {
        SingingVoice voice(s_bank, 48000);
        voice.selectSyllable(kKa);
        voice.selectSyllable(static_cast<std::uint8_t>(unused));
        voice.noteOn(C4, 100);
        // The earlier selection must survive the unknown code, so the render has to equal plain か
        // sample for sample.
        EXPECT_EQ(sing(voice, 0.3), ka) << unused;
    }
}

TEST_F(SingingVoiceTest, MixAddsToWhatTheBuffersHold)
{
    SingingVoice voice(s_bank, 48000);
    voice.noteOn(C4, 100);
    // The two sides start from different values, so a channel that was overwritten, or filled from
    // the other, would show.
    std::vector<float> left(4800, 0.25F), right(4800, -0.25F);
    voice.mix(left.data(), right.data(), left.size());
    // The voice above was given no syllable and is expected to sing code 0x00. It also rendered in
    // one call of 4800 frames where this one uses buffers of 256.
    const auto alone = sung(0x00, C4, 0.1);
    for (std::size_t k = 0; k < alone.size(); ++k) {
        ASSERT_FLOAT_EQ(left[k], 0.25F + alone[k]) << k;
        ASSERT_FLOAT_EQ(right[k], -0.25F + alone[k]) << k;
    }
}

TEST(SingingVoiceWithoutModel, NoBankAndASilentVoice)
{
    const auto missing = std::filesystem::temp_directory_path() / "pomelux-no-such-voice.htsvoice";
    EXPECT_EQ(renderSyllableBank(missing), nullptr);
    const auto garbage = std::filesystem::temp_directory_path() / "pomelux-not-a-voice.htsvoice";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the file is read.
    std::ofstream(garbage) << "[GLOBAL]\nnot a model\n";
    EXPECT_EQ(renderSyllableBank(garbage), nullptr);
    std::filesystem::remove(garbage);

    // A voice without a bank must take every call and leave the buffers at exactly 0.5, both while
    // a note would sound and after its release.
    SingingVoice voice(nullptr, 48000);
    voice.selectSyllable(kKa);
    voice.noteOn(C4, 100);
    std::vector<float> left(1024, 0.5F), right(1024, 0.5F);
    voice.mix(left.data(), right.data(), left.size());
    voice.noteOff(C4);
    voice.release();
    voice.mix(left.data(), right.data(), left.size());
    EXPECT_EQ(left, std::vector<float>(1024, 0.5F));
    EXPECT_EQ(right, std::vector<float>(1024, 0.5F));
}

}  // namespace
}  // namespace pomelux
