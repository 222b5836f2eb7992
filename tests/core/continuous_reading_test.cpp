/*
 * Plays a bank through runContinuousReading on a virtual clock and checks the MIDI messages, their
 * times and the observer's reports. A test stores phrases, sets the fake controls and voice, may
 * use pacer.at to act at a numbered point of the run, then calls run. The point numbers fit one
 * point at the start of a pass and one after each syllable. A syllable takes 100 ms from lyric to
 * note, then its duration and gap, counted in units of 10 minus speed ms; that is 5 ms where a
 * test sets no speed.
 */
#include "bank/phrase_bank.h"
#include "midi/midi_link.h"
#include "perform/continuous_reading.h"
#include "state/main_state.h"
#include "support/fake_continuous_controls.h"
#include "support/recording_midi_out.h"
#include "support/fake_voice_source.h"
#include "support/recording_performance_observer.h"
#include "support/recording_serial_hooks.h"
#include "support/virtual_pacer.h"
#include "util/integer_text.h"

#include <gtest/gtest.h>

namespace pomelux {
namespace {

using test::lyric;
using test::RecordingMidiOut;
using Message = RecordingMidiOut::Message;
using Messages = std::vector<Message>;

class ContinuousReadingTest : public ::testing::Test {
protected:
    void SetUp() override { out.open(0); }

    // Stores phrase k with `codes` sung at PitchStep 24 for `duration` units, no gaps.
    void store(int k, std::initializer_list<std::uint8_t> codes, int phraseGap = 0, int duration = 96)
    {
        int r = 0;
        for (std::uint8_t code : codes) {
            phrase& record = bank.entry(k)[static_cast<std::size_t>(r++)];
            record.Kana = "あ";
            record.PhonemeCode = code;
            record.PitchStep = 24;
            record.Duration = duration;
            record.Gap = 0;
        }
        // The count decides how many records are sung; records beyond the given codes keep
        // whatever they held.
        bank.setSyllableCount(k, static_cast<int>(codes.size()));
        // The phrase gap is the Gap of a record of its own, not that of the last syllable.
        bank.entry(k)[PhraseBank::kPhraseGapRecord].Gap = phraseGap;
    }

    // Passes hooks that only record; the tests that need a failing serial link call
    // runContinuousReading themselves.
    void run() { runContinuousReading({state, link, pacer, bank, controls, voice, observer}, &hooks); }

    // The time of each lyric.
    std::vector<double> lyricTimes() const
    {
        // Lyrics go out as System Exclusive messages, which begin with F0, so the first byte tells
        // them from program changes, notes and All Notes Off.
        std::vector<double> times;
        for (const Message& m : out.messages)
            if (m.bytes.starts_with("F0"))
                times.push_back(m.ms);
        return times;
    }

    // Declared before out and link because members are built in this order: link takes references
    // to both, and the clocks of out and observer read the pacer.
    test::VirtualPacer pacer;
    RecordingMidiOut out{[this] { return pacer.now(); }};
    MidiLink link{out, pacer};
    MainState state;
    PhraseBank bank;
    test::FakeContinuousControls controls;
    test::FakeVoiceSource voice;
    test::RecordingSerialHooks hooks;
    test::RecordingPerformanceObserver observer{[this] { return pacer.now(); }};
};

TEST_F(ContinuousReadingTest, AnEmptyBankSendsNothingAndEndsAfter500ms)
{
    run();
    EXPECT_TRUE(out.messages.empty());
    EXPECT_EQ(pacer.now(), 500);
    EXPECT_EQ(pacer.points(), 1);
}

TEST_F(ContinuousReadingTest, AnEmptyBankWithRepeatKeepsPassingUntilStopped)
{
    controls.repeating = true;
    // Each pass of an empty bank reaches one point, so a request made at point 50 ends the reading
    // in pass 50.
    pacer.at(50, [&] { state.flags.ContinuousStopRequest = true; });
    run();
    EXPECT_TRUE(out.messages.empty());
    EXPECT_EQ(pacer.points(), 50) << "the window is served once a pass";
    EXPECT_EQ(pacer.now(), 500) << "no waits but the ending";
}

TEST_F(ContinuousReadingTest, OneSyllableAsTheModuleReceivesIt)
{
    store(1, {0x05}, 10);
    // The note number is 96 minus PitchStep: 0 gives 96, the 0x60 expected below, and the 24 that
    // store sets gives 72, or 0x48.
    bank.entry(1)[0].PitchStep = 0;
    bank.entry(1)[0].Gap = 4;
    run();
    // The note starts 100 ms after the lyric. Its 96 units of 5 ms end at 100 + 480 = 580, the gap
    // of 4 units leads to 600, and then All Notes Off goes to channels 1, 2 and 10. These seven
    // messages make up one syllable.
    EXPECT_EQ(out.messages, (Messages{{0, lyric(0x05)}, {100, "C0 00"}, {100, "90 60 64"}, {580, "B0 7B 00"},
                                      {600, "B0 7B 00"}, {600, "B1 7B 00"}, {600, "B9 7B 00"}}));
    EXPECT_EQ(pacer.now(), 600 + 50 + 500) << "phrase gap 10 units, then the ending";
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"on 0 open", "off"}));
}

TEST_F(ContinuousReadingTest, RepeatCountsSingPhrasesOneToFiveSeveralTimes)
{
    store(1, {0x01});
    store(2, {0x02, 0x03}, 20);
    store(6, {0x06});
    // The bar gives the extra times, so 3 sings phrase 2 four times; index 1 belongs to phrase 2.
    controls.repeatBars[1] = 3;
    run();
    EXPECT_EQ(out.lyricCodes(), (std::vector<std::string>{"01", "02", "03", "02", "03", "02", "03", "02", "03", "06"}));
    const auto t = lyricTimes();
    // Each repetition of phrase 2 is followed by its phrase gap of 20 units (100 ms).
    EXPECT_EQ(t[3] - t[2], 680);
    EXPECT_EQ(t[2] - t[1], 580);
}

TEST_F(ContinuousReadingTest, LimitingToFiveDuringPhraseFourSkipsTheRestOfThePass)
{
    store(4, {0x04, 0x14});
    store(5, {0x05});
    store(6, {0x06});
    store(10, {0x0A});
    // The pass began without the limit, yet setting it now still drops phrases 6 and 10; phrase 4
    // is finished and phrase 5 is sung.
    pacer.at(2, [&] { controls.limited = true; });  // before phrase 4's second syllable
    run();
    EXPECT_EQ(out.lyricCodes(), (std::vector<std::string>{"04", "14", "05"}));
}

TEST_F(ContinuousReadingTest, NoPhraseGapAfterPhraseTenEvenWhenRepeating)
{
    store(1, {0x01}, 40);
    store(10, {0x0A}, 96);
    controls.repeating = true;
    // Two phrases of one syllable make three points a pass, so point 5 comes after phrase 1 of the
    // second pass. That leaves three lyrics, the third being phrase 1 again.
    pacer.at(5, [&] { state.flags.ContinuousStopRequest = true; });  // before phrase 10 of pass 2
    run();
    const auto t = lyricTimes();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1] - t[0], 580 + 200) << "phrase 1's gap";
    EXPECT_EQ(t[2] - t[1], 580) << "phrase 1 of the next pass follows phrase 10 at once";
}

TEST_F(ContinuousReadingTest, EmptyPhrasesBetweenStoredOnesCostNothing)
{
    store(1, {0x01});
    store(3, {0x03});
    // A gap of 96 units would add 480 ms, so a second lyric at exactly 580 shows that phrase 2 was
    // passed over without waiting.
    bank.entry(2)[PhraseBank::kPhraseGapRecord].Gap = 96;
    bank.entry(4)[0].PhonemeCode = 0x44;  // syllables whose count is 0 are not sung
    bank.entry(4)[0].Duration = 96;
    bank.entry(4)[PhraseBank::kPhraseGapRecord].Gap = 96;
    run();
    EXPECT_EQ(out.lyricCodes(), (std::vector<std::string>{"01", "03"}));
    EXPECT_EQ(lyricTimes()[1], 580);
}

TEST_F(ContinuousReadingTest, SpeedStretchesEveryUnit)
{
    const std::pair<int, double> speeds[] = {{0, 960}, {5, 480}, {7, 288}};
    for (auto [speed, noteMs] : speeds) {
        SCOPED_TRACE(speed);
        out.messages.clear();
        store(1, {0x01}, 10);
        controls.speed = speed;
        const double start = pacer.now();
        run();
        ASSERT_EQ(out.messages.size(), 7u);
        EXPECT_EQ(out.messages[3].ms - out.messages[2].ms, noteMs);
        // At speed 7 a unit is 3 ms: 100 up to the note, 288 for the note, 30 for the phrase gap
        // and 500 for the ending make 918.
        EXPECT_EQ(pacer.now() - start, 100 + noteMs + 10 * (10 - speed) + 500);
    }
}

TEST_F(ContinuousReadingTest, StopDuringPhraseThreeEndsAfterTheSyllableAndItsPhraseGap)
{
    store(3, {0x31, 0x32, 0x33}, 30);
    store(4, {0x04});
    // A click on "停止" while the first syllable sings arrives at the next point.
    pacer.at(2, [&] { state.flags.ContinuousStopRequest = true; });
    run();
    EXPECT_EQ(out.lyricCodes(), std::vector<std::string>{"31"});
    // The 150 is the phrase gap of 30 units, waited out although two syllables of the phrase are
    // left unsung.
    EXPECT_EQ(pacer.now(), 580 + 150 + 500);
}

TEST_F(ContinuousReadingTest, ChangesToTheBankCountOnlyWhereNotReadYet)
{
    store(1, {0x01, 0x02});
    store(2, {0x21});
    pacer.at(2, [&] {  // before phrase 1's second syllable
        // A record is read when its turn comes, so the new code and pitch are sung. The first
        // record of phrase 1 is already past, and the count of phrase 2 has not been taken yet, so
        // setting it to 0 silences that phrase.
        bank.entry(1)[1].PhonemeCode = 0x7F;
        bank.entry(1)[1].PitchStep = 0;
        bank.setSyllableCount(1, 1);  // the count was taken when the phrase began
        bank.entry(1)[0].PhonemeCode = 0x00;
        bank.setSyllableCount(2, 0);
    });
    run();
    EXPECT_EQ(out.lyricCodes(), (std::vector<std::string>{"01", "7F"}));
    // The first syllable accounts for messages 0 to 6, so 7 is the second lyric, 8 its program
    // change and 9 its Note On, at 0x60 for pitch step 0.
    EXPECT_EQ(out.messages[9].bytes, "90 60 64");
}

TEST_F(ContinuousReadingTest, AProgramFieldThatIsNotHexadecimalEndsTheReadingWithNotesOff)
{
    store(1, {0x01});
    voice.program = "G1";
    EXPECT_THROW(run(), ConversionError);
    // The field is converted before the lyric goes out, so the closing All Notes Off is all that
    // is sent.
    EXPECT_EQ(out.sent(), (std::vector<std::string>{"B0 7B 00", "B1 7B 00", "B9 7B 00"}));
}

// A serial link that fails once the note sounds, as a port that went away would.
class FailingNoteOff : public test::RecordingSerialHooks {
public:
    void SerialNoteOff() override { throw std::runtime_error("write failed"); }
};

// All Notes Off on channels 1, 2 and 10 goes out before the failure is reported: a failure that
// only reported would leave the note sounding on the module.
TEST_F(ContinuousReadingTest, AFailureWhileANoteSoundsLeavesNoNoteOn)
{
    store(1, {0x01});
    voice.mode = VoiceMode::Instrument;  // channel 2: not ended by the channel-1 All Notes Off
    FailingNoteOff failing;
    EXPECT_THROW(runContinuousReading({state, link, pacer, bank, controls, voice, observer}, &failing), std::runtime_error);
    // The first B0 7B 00 is the ordinary end of the note, sent before the hook throws. The last
    // three are the clean-up, and the B1 among them is what silences channel 2.
    EXPECT_EQ(out.sent(), (std::vector<std::string>{lyric(0x01), "C1 00", "91 48 64", "B0 7B 00", "B0 7B 00",
                                                     "B1 7B 00", "B9 7B 00"}));
}

TEST_F(ContinuousReadingTest, VoicesAndChannels)
{
    store(1, {0x01});
    voice.mode = VoiceMode::Drum;
    // The same text ends a reading with a ConversionError in the test above; in drum mode it does
    // no harm, and C9 00 goes out on channel 10.
    voice.program = "G1";  // performances play drum kit 0
    run();
    EXPECT_EQ(out.sent(), (std::vector<std::string>{lyric(0x01), "C9 00", "99 48 64", "B0 7B 00", "B0 7B 00",
                                                     "B1 7B 00", "B9 7B 00"}));
}

TEST_F(ContinuousReadingTest, TheObserverHearsPhraseAndRecordOfEachSyllableWithRepeatsAndTheEnd)
{
    store(1, {0x01});
    store(2, {0x21, 0x22});
    store(7, {0x71});
    controls.repeatBars[1] = 1;  // phrase 2 twice
    run();
    EXPECT_EQ(observer.whats(),
              (std::vector<std::string>{"phrase 1 record 0", "phrase 2 record 0", "phrase 2 record 1",
                                        "phrase 2 record 0", "phrase 2 record 1", "phrase 7 record 0", "end"}))
        << "empty phrases are skipped";
    EXPECT_EQ(observer.reports.front().time, 100) << "right after the lyric";
    EXPECT_EQ(observer.reports.back().time, pacer.now()) << "after the ending";
}

TEST_F(ContinuousReadingTest, TheObserverHearsEveryPassAndTheEndAfterAStop)
{
    store(3, {0x31, 0x32});
    controls.repeating = true;
    // Two syllables make three points a pass, so pass 3 begins at point 7, and point 8 follows its
    // first syllable.
    pacer.at(8, [&] { state.flags.ContinuousStopRequest = true; });  // before the second syllable of pass 3
    run();
    EXPECT_EQ(observer.whats(),
              (std::vector<std::string>{"phrase 3 record 0", "phrase 3 record 1", "phrase 3 record 0",
                                        "phrase 3 record 1", "phrase 3 record 0", "end"}));
}

TEST_F(ContinuousReadingTest, TheObserverHearsTheEndAfterAnError)
{
    store(1, {0x01});
    voice.mode = VoiceMode::Instrument;
    FailingNoteOff failing;
    EXPECT_THROW(runContinuousReading({state, link, pacer, bank, controls, voice, observer}, &failing),
                 std::runtime_error);
    EXPECT_EQ(observer.whats(), (std::vector<std::string>{"phrase 1 record 0", "end"}));
}

}  // namespace
}  // namespace pomelux
