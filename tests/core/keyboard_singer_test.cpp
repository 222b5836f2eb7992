/*
 * Feeds MIDI keyboard bytes to a singer that puts the Score's next lyric before each note, and
 * checks what goes out, when it is due and what a recorder writes into the slot bars. KeyboardRig
 * joins the real parser, singer and recorder to fakes on a virtual clock, and its play method runs
 * a script of bytes, pauses and commands. Two parameterised suites replay such scripts, one
 * comparing messages and reported syllables, the other slot changes and edit steps. Two separate
 * tests cover holding input and the due times.
 */
#include "keys/keyboard_singer.h"
#include "keys/midi_input_parser.h"
#include "keys/score_recorder.h"
#include "midi/short_message.h"
#include "score/score.h"
#include "support/fake_slot_controls.h"
#include "support/recording_midi_out.h"
#include "support/recording_performance_observer.h"
#include "support/virtual_pacer.h"

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

namespace pomelux::test {
namespace {

using Lines = std::vector<std::string>;

/// The lyric of slot k of the test's Score, whose syllables have the codes 10, 11, 12, …
std::string lyric(int k) { return "F0 43 79 09 11 0A 00 " + std::to_string(9 + k) + " F7"; }

/// A keyboard played into the singer through the parser, on the virtual clock.
class KeyboardRig {
public:
    explicit KeyboardRig(int syllables)
    {
        // Syllable k gets the code 0x0F + k, while lyric(k) writes 9 + k in decimal digits. The
        // two agree up to k = 10, where 0x19 meets "19"; at k = 11 they would be 0x1A and "20".
        for (int k = 1; k <= syllables; ++k)
            score.enter("あ", static_cast<std::uint8_t>(0x0F + k), true);
        midi.open(0);
        singer.setRecorder(&recorder);
    }

    /// Runs a script: "+200" lets 200 ms pass, "hold" and "go" start and end a performance,
    /// "untick" turns singing in turn off, "let go" disconnects the keyboard,
    /// "restart" goes back to the first syllable, "shorten" erases the Score's last syllable; anything else is bytes from the keyboard.
    void play(const Lines& script)
    {
        // A line must not be empty, since its first character is read. A misspelt command such as
        // "hodl" falls through to feed, where std::stoi throws.
        for (const std::string& line : script) {
            if (line.front() == '+')
                pacer.spend(std::stod(line.substr(1)));
            else if (line == "hold" || line == "go")
                singer.hold(line == "hold");
            else if (line == "untick")
                singer.inTurn = false;
            else if (line == "let go")
                singer.letGo();
            else if (line == "restart")
                singer.restart();
            else if (line == "shorten")
                score.eraseLast();
            else
                feed(line);
        }
    }

    // The declaration order matters, because members are built from top to bottom and destroyed in
    // reverse. The output's clock reads the pacer, the recorder is given the slots and counts into
    // steps, and the singer is built from the output, pacer, score and observer above it.
    VirtualPacer pacer;
    RecordingMidiOut midi{[this] { return pacer.now(); }};
    RecordingPerformanceObserver observer;
    Score score;
    FakeSlotControls slots;
    int steps = 0;
    // The recorder hands each edit to this function, which must run it for the bars to change at
    // all; counting the calls shows how many steps the edits were grouped into.
    ScoreRecorder recorder{slots, [this](const std::function<void()>& edit) {
                               edit();
                               ++steps;
                           }};
    KeyboardSinger singer{midi, pacer, score, observer};

private:
    void feed(const std::string& hex)
    {
        std::vector<std::uint8_t> bytes;
        std::istringstream in(hex);
        std::string word;
        while (in >> word)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
        parser.feed(bytes, [this](std::uint32_t packed) { singer.receive(packed, pacer.timelineNow()); });
    }

    // Kept between script lines because running status has to survive them: after "90 3E 50" the
    // line "3E 00" is read as 90 3E 00, a note-on with velocity 0, which ends the note.
    MidiInputParser parser;
};

struct SingingCase {
    const char* name;
    int syllables;
    Lines script;
    Lines expected;
    Lines marked;  // the syllables reported to the window
    friend void PrintTo(const SingingCase& c, std::ostream* os) { *os << c.name; }
};

class KeyboardSingerTest : public ::testing::TestWithParam<SingingCase> {};

TEST_P(KeyboardSingerTest, SendsWhatTheModuleMustSing)
{
    const SingingCase& c = GetParam();
    KeyboardRig rig(c.syllables);
    rig.play(c.script);
    EXPECT_EQ(rig.midi.sent(), c.expected);
    EXPECT_EQ(rig.observer.whats(), c.marked);
}

// A note's end goes out as 80 with velocity 00, whatever release velocity came in. On the first
// channel the pedal is down from value 40 hex and up at 3F, and its own messages are not passed
// on, while B1 40 7F on the second channel is. A key struck twice under the pedal gives two
// note-ons but one note-off. Letting go ends the latest note first, 3E before 3C, and also
// discards input still in the hold, so the later "go" sends nothing. The case names become test
// names, so they must be plain identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardSingerTest,
    ::testing::Values(
        SingingCase{"InTurnWrappingAfterTheLast",
                    2,
                    {"90 3C 64", "80 3C 40", "90 3E 50", "3E 00", "90 40 64", "40 00"},
                    {lyric(1), "90 3C 64", "80 3C 00", lyric(2), "90 3E 50", "80 3E 00", lyric(1), "90 40 64", "80 40 00"},
                    {"syllable 1", "syllable 2", "syllable 1"}},
        SingingCase{"LegatoSingsTheNextBeforeEndingTheHeld",
                    3,
                    {"90 3C 64", "90 3E 64", "80 3C 40", "90 40 64", "80 3E 40", "80 40 40"},
                    {lyric(1), "90 3C 64", lyric(2), "90 3E 64", "80 3C 00", lyric(3), "90 40 64", "80 3E 00", "80 40 00"},
                    {"syllable 1", "syllable 2", "syllable 3"}},
        SingingCase{"PedalHoldsNoteOffsUntilItGoesUp",
                    3,
                    {"B0 40 7F", "90 3C 64", "80 3C 40", "90 3E 64", "80 3E 40", "B0 40 00", "90 40 64", "80 40 40"},
                    {lyric(1), "90 3C 64", lyric(2), "90 3E 64", "80 3C 00", "80 3E 00", lyric(3), "90 40 64", "80 40 00"},
                    {"syllable 1", "syllable 2", "syllable 3"}},
        SingingCase{"KeyStruckAgainUnderThePedalEndsOnce",
                    2,
                    {"B0 40 40", "90 3C 64", "80 3C 40", "90 3C 64", "B0 40 3F", "80 3C 40"},
                    {lyric(1), "90 3C 64", lyric(2), "90 3C 64", "80 3C 00"},
                    {"syllable 1", "syllable 2"}},
        SingingCase{"UntickedNotesKeepTheCurrentLyric",
                    2,
                    {"untick", "90 3C 64", "80 3C 00", "90 3E 7F", "3E 00"},
                    {"90 3C 64", "80 3C 00", "90 3E 7F", "80 3E 00"},
                    {}},
        SingingCase{"OtherChannelsAndControllersPassUnchanged",
                    2,
                    {"91 3C 64", "81 3C 40", "B0 07 64", "C0 05", "E0 00 40", "99 24 64", "B1 40 7F"},
                    {"91 3C 64", "81 3C 40", "B0 07 64", "C0 05", "E0 00 40", "99 24 64", "B1 40 7F"},
                    {}},
        SingingCase{"EmptyScoreSingsTheNotesAlone", 0, {"90 3C 64", "80 3C 40"}, {"90 3C 64", "80 3C 00"}, {}},
        SingingCase{"HeldDuringAPerformanceThenHandedOn",
                    2,
                    {"hold", "90 3C 64", "+100", "80 3C 40", "C0 05", "go", "90 3E 64"},
                    {lyric(1), "90 3C 64", "80 3C 00", "C0 05", lyric(2), "90 3E 64"},
                    {"syllable 1", "syllable 2"}},
        SingingCase{"RestartedOrShortenedTheScoreIsSungFromItsFirst",
                    3,
                    {"90 3C 64", "3C 00", "90 3E 64", "3E 00", "restart", "90 40 64", "40 00", "90 3C 64", "3C 00",
                     "90 3E 64", "3E 00", "shorten", "90 40 64", "40 00"},
                    {lyric(1), "90 3C 64", "80 3C 00", lyric(2), "90 3E 64", "80 3E 00", lyric(1), "90 40 64", "80 40 00",
                     lyric(2), "90 3C 64", "80 3C 00", lyric(3), "90 3E 64", "80 3E 00", lyric(1), "90 40 64", "80 40 00"},
                    {"syllable 1", "syllable 2", "syllable 1", "syllable 2", "syllable 3", "syllable 1"}},
        SingingCase{"LettingGoEndsEveryNoteLeftAndForgetsTheHeld",
                    3,
                    {"B0 40 7F", "90 3C 64", "90 3E 64", "let go", "B0 40 00", "hold", "90 40 64", "let go", "go"},
                    {lyric(1), "90 3C 64", lyric(2), "90 3E 64", "80 3E 00", "80 3C 00"},
                    {"syllable 1", "syllable 2"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(KeyboardSingerHold, SingsNothingWhileHeldAndAllWhenHandedOn)
{
    KeyboardRig rig(2);
    rig.play({"hold", "90 3C 64", "+100", "80 3C 40", "+50"});
    EXPECT_TRUE(rig.midi.sent().empty());
    rig.play({"go"});
    ASSERT_EQ(rig.midi.messages.size(), 3u);
    // The lyric, note-on and note-off all leave at 100 + 50 = 150 ms, when the hold ends, and not
    // at the key's own times of 0 and 100. The size is asserted first because this loop would pass
    // on an empty list.
    for (const RecordingMidiOut::Message& message : rig.midi.messages)
        EXPECT_EQ(message.ms, 150);
}

// A key's messages are due by its arrival, not by when the thread got to it: one delivery latency
// before it, so that an output that schedules sends it one period after it came in. What waited
// in the hold is due when the hold ends.
TEST(KeyboardSingerDues, AreTheKeysArrivalsOrTheHoldsEnd)
{
    KeyboardRig rig(2);
    const DueTime start = rig.pacer.timelineNow();
    rig.pacer.spend(7);  // the thread comes to the key late
    rig.singer.receive(packShort(0x90, 0x3C, 0x64), start);
    rig.singer.hold(true);
    // This arrival, 3 ms after the start, must not show in the result. The release waits in the
    // hold until 7 + 20 = 27 ms, and that moment is its due time, with no latency taken off. The
    // first two dues belong to the lyric and the note-on, which count from the arrival at start
    // despite the 7 ms delay.
    rig.singer.receive(packShort(0x80, 0x3C, 0x40), start + std::chrono::milliseconds(3));
    rig.pacer.spend(20);
    rig.singer.hold(false);

    const double startMs = std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
    const double lead = std::chrono::duration<double, std::milli>(kDeliveryLatency).count();
    const std::vector<double> expected{startMs - lead, startMs - lead, startMs + 27};
    EXPECT_EQ(rig.midi.dues, expected);
}

struct RecordingCase {
    const char* name;
    bool withLengths;
    int syllables;
    Lines script;
    Lines changes;  // the slot bars as they move
    int steps;
    friend void PrintTo(const RecordingCase& c, std::ostream* os) { *os << c.name; }
};

class ScoreRecorderTest : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(ScoreRecorderTest, WritesEachNoteAsOneStep)
{
    const RecordingCase& c = GetParam();
    KeyboardRig rig(c.syllables);
    // The recorder is attached from the start but has to be switched on before the script runs, or
    // the first notes would be missed.
    rig.recorder.recording = true;
    rig.recorder.withLengths = c.withLengths;
    rig.play(c.script);
    EXPECT_EQ(rig.slots.changes, c.changes);
    EXPECT_EQ(rig.steps, c.steps);
}

// A pitch bar holds 96 minus the note, so 3C, or 60, gives 36. Results outside 0 to 60 move by
// twelves: note 100 gives −4 and then 8, note 24 gives 72 and then 60. Lengths and gaps are in
// steps of 5 ms, rounded: 103 ms becomes 21 and 52 ms becomes 10. A gap is known only when the
// next note begins, so gap 1 is written in the second note's step. After the last syllable the
// slots start again at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreRecorderTest,
    ::testing::Values(
        RecordingCase{"PitchesIntoTheNextSlots",
                      false,
                      2,
                      {"90 3C 64", "+200", "80 3C 40", "90 3E 64", "80 3E 40", "90 48 64", "80 48 40"},
                      {"pitch 1 = 36", "pitch 2 = 34", "pitch 1 = 24"},
                      3},
        RecordingCase{"PitchesFoldedIntoTheBarsRangeByOctaves",
                      false,
                      3,
                      {"90 64 64", "80 64 40", "90 18 64", "80 18 40", "90 1E 64", "80 1E 40"},
                      {"pitch 1 = 8", "pitch 2 = 60", "pitch 3 = 54"},
                      3},
        RecordingCase{"LengthsAndGapsInTheBarsSteps",
                      true,
                      2,
                      {"90 3C 64", "+200", "80 3C 40", "+52", "90 3E 64", "+103", "80 3E 40"},
                      {"pitch 1 = 36", "length 1 = 40", "pitch 2 = 34", "length 2 = 21", "gap 1 = 10"},
                      2},
        RecordingCase{"LengthIsTheKeysNotThePedals",
                      true,
                      1,
                      {"B0 40 7F", "90 3C 64", "+100", "80 3C 40", "+400", "B0 40 00"},
                      {"pitch 1 = 36", "length 1 = 20"},
                      1},
        RecordingCase{"HeldInputKeepsItsOwnTimes",
                      true,
                      1,
                      {"hold", "90 3C 64", "+200", "80 3C 40", "+300", "go"},
                      {"pitch 1 = 36", "length 1 = 40"},
                      1}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pomelux::test
