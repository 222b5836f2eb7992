#include "midi/midi_link.h"
#include "midi/short_message.h"
#include "perform/read_aloud.h"
#include "perform/kana_press.h"
#include "score/kana_table.h"
#include "state/main_state.h"
#include "support/fake_kana_controls.h"
#include "support/fake_performance_controls.h"
#include "support/fake_slot_controls.h"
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

// One syllable of the read-aloud as the module receives it, starting at `start`.
Messages syllable(double start, std::uint8_t code, const char* programChange, const char* noteOn, int length,
                  int gap)
{
    const double off = start + 100 + 5.0 * length;
    const double end = off + 5.0 * gap;
    return {{start, lyric(code)},    {start + 100, programChange}, {start + 100, noteOn}, {off, "B0 7B 00"},
            {end, "B0 7B 00"}, {end, "B1 7B 00"},          {end, "B9 7B 00"}};
}

Messages operator+(Messages a, const Messages& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ReadAloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        out.open(0);
        state.ReadingMode = true;
    }

    void enter(std::initializer_list<int> buttons)
    {
        for (int button : buttons) {
            const KanaKey key = *kanaByButton(button);
            state.score.enter(key.kana, key.code, true);
        }
    }

    void run() { runReadAloud({state, link, pacer, slots, controls, voice, observer}, &hooks); }

    // A kana press run by a handler at an event-processing point.
    void pressKana(int button) { pomelux::pressKana(*kanaByButton(button), state, link, pacer, kana); }

    test::VirtualPacer pacer;
    RecordingMidiOut out{[this] { return pacer.now(); }};
    MidiLink link{out, pacer};
    MainState state;
    test::FakeSlotControls slots;
    test::FakePerformanceControls controls;
    test::FakeVoiceSource voice;
    test::FakeKanaControls kana;
    test::RecordingSerialHooks hooks;
    test::RecordingPerformanceObserver observer{[this] { return pacer.now(); }};
};

constexpr int ka = 6, sa = 11, ra = 39, a = 1, i = 2;

TEST_F(ReadAloudTest, ThreeSyllablesWithDefaults)
{
    enter({ka, sa, ra});
    run();
    EXPECT_EQ(out.messages, syllable(0, 0x05, "C0 00", "90 48 64", 96, 0) +
                                syllable(580, 0x15, "C0 00", "90 48 64", 96, 0) +
                                syllable(1160, 0x6F, "C0 00", "90 48 64", 96, 0));
    EXPECT_EQ(pacer.now(), 1740);
    EXPECT_EQ(pacer.points(), 5) << "after each gap, and before the note of every syllable but the first";
    EXPECT_EQ(pacer.openPerformances(), 0);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"on 24 open", "off", "on 24", "off", "on 24", "off"}));
}

TEST_F(ReadAloudTest, PitchLengthAndGapAreReadWhenEachSyllablePlays)
{
    enter({ka, sa});
    slots.setPitch(1, 0);
    slots.setLength(1, 10);
    slots.setGap(1, 4);
    pacer.at(1, [&] {  // after syllable 1's gap
        slots.setPitch(2, 60);
        slots.setLength(2, 0);
        slots.setGap(2, 0);
    });
    run();
    EXPECT_EQ(out.messages, syllable(0, 0x05, "C0 00", "90 60 64", 10, 4) +
                                syllable(170, 0x15, "C0 00", "90 24 64", 0, 0));
}

TEST_F(ReadAloudTest, StopDuringTheSecondOfFiveSyllablesEndsAfterItsGap)
{
    enter({ka, sa, ra, a, i});
    slots.setGap(2, 10);
    controls.repeatTicked = true;
    slots.setPhraseGap(50);
    pacer.at(2, [&] { state.flags.StopRequest = true; });  // before syllable 2's note
    run();
    EXPECT_EQ(out.messages, syllable(0, 0x05, "C0 00", "90 48 64", 96, 0) +
                                syllable(580, 0x15, "C0 00", "90 48 64", 96, 10));
    EXPECT_EQ(pacer.waits().back(), 50) << "the gap is the last wait: no phrase pause";
}

TEST_F(ReadAloudTest, RepeatRestartsAfterThePhrasePauseUntilCleared)
{
    enter({ka, sa});
    controls.repeatTicked = true;
    slots.setPhraseGap(50);
    // Points of a pass: after syllable 1, before syllable 2's note, after syllable 2, then the
    // one at the end of the pass. Repeat is cleared during the second pass.
    pacer.at(5, [&] { controls.repeatTicked = false; });
    run();
    EXPECT_EQ(out.messages, syllable(0, 0x05, "C0 00", "90 48 64", 96, 0) +
                                syllable(580, 0x15, "C0 00", "90 48 64", 96, 0) +
                                syllable(1210, 0x05, "C0 00", "90 48 64", 96, 0) +
                                syllable(1790, 0x15, "C0 00", "90 48 64", 96, 0));
    EXPECT_EQ(pacer.now(), 2420) << "the second pass finishes with its phrase pause";
}

TEST_F(ReadAloudTest, ZeroLengthAndGapSendNoteAndNotesOffBackToBack)
{
    enter({ka});
    slots.setLength(1, 0);
    run();
    EXPECT_EQ(out.messages, syllable(0, 0x05, "C0 00", "90 48 64", 0, 0));
}

TEST_F(ReadAloudTest, VoiceChangesTakeEffectFromTheNextSyllableRead)
{
    enter({ka, sa, ra});
    voice.program = "7F";
    pacer.at(1, [&] { voice.mode = VoiceMode::Drum; });       // after syllable 1
    pacer.at(2, [&] { voice.mode = VoiceMode::Instrument; });  // syllable 2's voice was read already
    run();
    EXPECT_EQ(out.messages, syllable(0, 0x05, "C0 7F", "90 48 64", 96, 0) +
                                syllable(580, 0x15, "C9 00", "99 48 64", 96, 0) +
                                syllable(1160, 0x6F, "C1 7F", "91 48 64", 96, 0));
    EXPECT_EQ(state.NoteOnBase, 0x646091u);
    EXPECT_EQ(state.ProgramChangeMessage, 0x7FC1u);
}

TEST_F(ReadAloudTest, AProgramFieldThatIsNotHexadecimalEndsAfterTheLyric)
{
    enter({ka, sa});
    voice.program = "G1";
    EXPECT_THROW(run(), ConversionError);
    EXPECT_EQ(out.messages, (Messages{{0, lyric(0x05)}}));
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_EQ(pacer.openPerformances(), 0) << "the timeline is released on the error path too";
}

TEST_F(ReadAloudTest, AKanaPressBetweenSyllablesAppendsForTheNextPassOnly)
{
    enter({ka, sa});
    controls.repeatTicked = true;
    pacer.at(1, [&] { pressKana(ra); });                   // after syllable 1's gap
    pacer.at(9, [&] { state.flags.StopRequest = true; });  // after the last syllable of pass 2
    run();
    const Messages syllable1 = syllable(0, 0x05, "C0 00", "90 48 64", 96, 0);
    const Messages preview{{580, lyric(0x6F)}, {680, "90 48 64"}, {780, "B0 7B 00"}};
    // The running pass goes on from the end of the preview and plays its two syllables only;
    // the next pass plays all three.
    const Messages expected = Messages(syllable1.begin(), syllable1.begin() + 4) + preview +
                              Messages{{780, "B0 7B 00"}, {780, "B1 7B 00"}, {780, "B9 7B 00"}} +
                              syllable(780, 0x15, "C0 00", "90 48 64", 96, 0) +
                              syllable(1360, 0x05, "C0 00", "90 48 64", 96, 0) +
                              syllable(1940, 0x15, "C0 00", "90 48 64", 96, 0) +
                              syllable(2520, 0x6F, "C0 00", "90 48 64", 96, 0);
    EXPECT_EQ(out.messages, expected);
    EXPECT_EQ(state.score.count(), 3);
}

// A press at the point between a lyric and its note leaves the module on the pressed kana and the
// note-on base on the preview note: without its lyric sent again, syllable 2 would sing ら at a
// shifted pitch.
TEST_F(ReadAloudTest, AKanaPressBeforeANoteDoesNotChangeWhatTheNoteSings)
{
    enter({ka, sa});
    slots.setPitch(2, 12);
    pacer.at(2, [&] { pressKana(ra); });  // between syllable 2's lyric and its note
    run();
    const Messages expected = syllable(0, 0x05, "C0 00", "90 48 64", 96, 0) +
                              Messages{{580, lyric(0x15)},
                                       {680, lyric(0x6F)}, {780, "90 48 64"}, {880, "B0 7B 00"},  // the preview
                                       {880, lyric(0x15)}} +  // syllable 2's lyric again
                              Messages{{980, "C0 00"}, {980, "90 54 64"}, {1460, "B0 7B 00"}, {1460, "B0 7B 00"},
                                       {1460, "B1 7B 00"}, {1460, "B9 7B 00"}};
    EXPECT_EQ(out.messages, expected);
}

TEST_F(ReadAloudTest, ASyllableErasedDuringThePassStillSingsWithCodeZero)
{
    enter({ka, sa, ra});
    pacer.at(1, [&] { state.score.eraseLast(); });
    run();
    EXPECT_EQ(out.messages[14], (Message{1160, lyric(0x00)}));
    EXPECT_EQ(out.messages.size(), 21u);
}

TEST_F(ReadAloudTest, PhraseAdvanceCutsThePassAndTheNextPassStartsAfresh)
{
    enter({ka, sa, ra});
    controls.repeatTicked = true;
    slots.setPhraseGap(20);
    pacer.at(2, [&] { state.flags.PhraseAdvance = true; });  // during syllable 2
    pacer.at(5, [&] {                                         // after syllable 1 of pass 2
        EXPECT_FALSE(state.flags.PhraseAdvance);
        state.flags.StopRequest = true;
    });
    run();
    EXPECT_EQ(out.messages, syllable(0, 0x05, "C0 00", "90 48 64", 96, 0) +
                                syllable(580, 0x15, "C0 00", "90 48 64", 96, 0) +
                                syllable(1180, 0x05, "C0 00", "90 48 64", 96, 0));
    EXPECT_EQ(hooks.calls[4], "on 24 open");
}

TEST_F(ReadAloudTest, AnEmptyScoreWithRepeatKeepsPassingUntilStopped)
{
    controls.repeatTicked = true;
    slots.setPhraseGap(10);
    pacer.at(100, [&] { state.flags.StopRequest = true; });
    run();
    EXPECT_TRUE(out.messages.empty());
    EXPECT_EQ(pacer.points(), 100);
    EXPECT_EQ(pacer.now(), 1000);
}

TEST_F(ReadAloudTest, EveryStartClearsAnEarlierStopRequest)
{
    enter({ka});
    state.flags.StopRequest = true;
    run();
    EXPECT_EQ(out.messages.size(), 7u);
}

using Reports = std::vector<test::RecordingPerformanceObserver::Report>;

TEST_F(ReadAloudTest, TheObserverHearsEachSyllableAsItsLyricGoesOutAndThenTheEnd)
{
    enter({ka, sa, ra});
    run();
    EXPECT_EQ(observer.reports, (Reports{{100, "syllable 1"}, {680, "syllable 2"}, {1260, "syllable 3"}, {1740, "end"}}))
        << "right after each lyric's settle time, when its note starts";
    EXPECT_EQ(out.messages, syllable(0, 0x05, "C0 00", "90 48 64", 96, 0) +
                                syllable(580, 0x15, "C0 00", "90 48 64", 96, 0) +
                                syllable(1160, 0x6F, "C0 00", "90 48 64", 96, 0))
        << "observed, the performance sends what it sent unobserved";
}

TEST_F(ReadAloudTest, TheObserverHearsSyllablesOneToNOfEveryPassInOrder)
{
    enter({ka, sa, ra});
    controls.repeatTicked = true;
    pacer.at(8, [&] { controls.repeatTicked = false; });  // during the second pass
    run();
    EXPECT_EQ(observer.whats(), (std::vector<std::string>{"syllable 1", "syllable 2", "syllable 3", "syllable 1",
                                                           "syllable 2", "syllable 3", "end"}));
}

TEST_F(ReadAloudTest, TheObserverHearsTheEndAfterAStop)
{
    enter({ka, sa, ra, a, i});
    controls.repeatTicked = true;
    pacer.at(2, [&] { state.flags.StopRequest = true; });  // before syllable 2's note
    run();
    EXPECT_EQ(observer.whats(), (std::vector<std::string>{"syllable 1", "syllable 2", "end"}));
    EXPECT_EQ(observer.reports.back().time, pacer.now());
}

TEST_F(ReadAloudTest, TheObserverHearsTheEndAfterAnError)
{
    enter({ka, sa});
    voice.program = "G1";
    EXPECT_THROW(run(), ConversionError);
    EXPECT_EQ(observer.whats(), (std::vector<std::string>{"syllable 1", "end"}));
}

TEST_F(ReadAloudTest, AnEmptyScoreReportsOnlyTheEnd)
{
    run();
    EXPECT_EQ(observer.whats(), std::vector<std::string>{"end"});
}

TEST_F(ReadAloudTest, APhraseAdvanceStartsTheReportsAgainAtSyllableOne)
{
    enter({ka, sa, ra});
    controls.repeatTicked = true;
    pacer.at(2, [&] { state.flags.PhraseAdvance = true; });  // before syllable 2's note
    pacer.at(6, [&] { state.flags.StopRequest = true; });
    run();
    EXPECT_EQ(observer.whats(),
              (std::vector<std::string>{"syllable 1", "syllable 2", "syllable 1", "syllable 2", "end"}));
}

// The times each message is due at the output: the chained timeline, not the moment of sending.
// A handler that takes a little time at a point leaves the dues on the grid (the outputs absorb
// a UI thread that late); one that took real time restarts the chain from when it returned.
struct DueCase {
    const char* name;
    int point;         // the point whose handler takes time; 0 for every point
    double handlerMs;  // how long it takes
    std::size_t shiftedFrom;  // the first message due later than on the plain grid
    double shiftMs;           // by how much
};

class ReadAloudDues : public ReadAloudTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(ReadAloudDues, FollowTheChainedTimeline)
{
    const DueCase& c = GetParam();
    enter({ka, sa, ra});
    if (c.point == 0)
        pacer.atEveryPoint([&](int) { pacer.spend(c.handlerMs); });
    else
        pacer.at(c.point, [&] { pacer.spend(c.handlerMs); });
    run();
    std::vector<double> expected;
    for (const Message& message : syllable(0, 0x05, "C0 00", "90 48 64", 96, 0) +
                                      syllable(580, 0x15, "C0 00", "90 48 64", 96, 0) +
                                      syllable(1160, 0x6F, "C0 00", "90 48 64", 96, 0))
        expected.push_back(message.ms + (expected.size() >= c.shiftedFrom ? c.shiftMs : 0));
    EXPECT_EQ(out.dues, expected);
    for (std::size_t k = 0; k < out.dues.size(); ++k)
        EXPECT_LE(out.dues[k], out.messages[k].ms) << "message " << k << " is never due after it was sent";
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, ReadAloudDues,
    ::testing::Values(
        //      name                     point  ms    shifted from  by
        DueCase{"Plain",                 1,     0,    0,            0},
        DueCase{"FiveMsAtEveryPoint",    0,     5,    0,            0},
        // after syllable 1's gap: its closing All Notes Off (message 4) on are due from then
        DueCase{"TwentyFiveMsAfterAGap", 1,     25,   4,            25},
        // between syllable 2's lyric and its note: its program change (message 8) on
        DueCase{"TwentyFiveMsBeforeANote", 2,   25,   8,            25}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ReadAloudTest, SendsOutsideAPerformanceAreDueWhenSent)
{
    enter({ka});
    run();
    const double ended = pacer.now();
    pacer.spend(7);
    link.sendShort(allNotesOff(2));
    pressKana(sa);
    ASSERT_EQ(out.dues.size(), 7u + 1 + 3);
    EXPECT_EQ(out.dues[7], ended + 7) << "not the performance's last deadline";
    EXPECT_EQ((std::vector<double>(out.dues.end() - 3, out.dues.end())),
              (std::vector<double>{ended + 7, ended + 107, ended + 107 + kana.preview}))
        << "a kana press: its lyric, its note after the lyric's wait, its end after the preview";
}

}  // namespace
}  // namespace pomelux
