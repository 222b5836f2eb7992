/*
 * Drives the computer-keyboard piano and compares the MIDI bytes, the label and the octave bar
 * with what each key event must cause. Events go through down, up and strike into session.piano(),
 * which reads the fake voice and piano controls and sends to the recording output. Tests usually
 * press keys and then call sentSinceLast, so skipping a call leaks old messages into the next
 * comparison. The later tests change settings or lose releases while a key is held, and the last
 * one checks the key maps without a session.
 */
#include "piano/key_codes.h"
#include "piano/piano_keys.h"
#include "score/kana_table.h"
#include "score/note_names.h"
#include "support/session_fixture.h"
#include "util/integer_text.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Names = std::vector<std::string>;

constexpr int kKeyA = 0x41;
constexpr int kKeyEscape = 0x01000000;

/// The piano on a connected session: keys go down and up as the window's key handlers see them.
class KeyboardPianoTest : public SessionTest {
protected:
    // The list is emptied last, so that whatever connecting the port sends is dropped; m_seen is
    // still 0 here and fits the emptied list.
    void SetUp() override
    {
        SessionTest::SetUp();
        session.ports().connectPort();
        midi.messages.clear();
    }

    void down(int code, bool autoRepeat = false) { session.piano().keyDown({code, autoRepeat}); }
    void up(int code, bool autoRepeat = false) { session.piano().keyUp({code, autoRepeat}); }
    void strike(int code)
    {
        down(code);
        up(code);
    }

    /// The messages since the last call.
    Names sentSinceLast()
    {
        // midi.sent() gives the whole history, so m_seen marks how much was already handed out:
        // with four seen and six recorded, the last two are returned. Emptying midi.messages after
        // a call would leave m_seen beyond the end and make the iterator range invalid.
        Names all = midi.sent();
        Names fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }

private:
    std::size_t m_seen = 0;
};

// The bar starts at position 2, so Z is note 96 − 24 = 72, hex 48. The label is cleared in between
// because the release must set it again.
TEST_F(KeyboardPianoTest, ZAtTheStartSettingsPlaysC4)
{
    const double start = pacer.now();
    down(keys::kZ);
    EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "90 48 64"));
    EXPECT_EQ(piano.label, "C4");
    piano.label.clear();
    up(keys::kZ);
    EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "80 48 7F"));
    EXPECT_EQ(piano.label, "C4");
    EXPECT_EQ(pacer.now(), start) << "the piano never waits";
    EXPECT_TRUE(errors.reported.empty());
}

// Position p puts Z on note 96 − 12p and each key one semitone above the one before.
TEST_F(KeyboardPianoTest, EveryNoteKeyAtEveryOctave)
{
    const int codes[] = {keys::kZ, keys::kS, keys::kX, keys::kD, keys::kC, keys::kV, keys::kG,
                         keys::kB, keys::kH, keys::kN, keys::kJ, keys::kM, keys::kK};
    for (int position = 1; position <= 5; ++position) {
        piano.octave = position;
        for (int semitones = 0; semitones < 13; ++semitones) {
            strike(codes[semitones]);
            const int note = 96 - 12 * position + semitones;
            const std::string n = toHex(static_cast<std::uint32_t>(note), 2);
            EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "90 " + n + " 64", "C0 00", "80 " + n + " 7F"))
                << "position " << position << " key " << semitones;
            // The name table runs downwards from note 96 at index 0, so note 72 is found at index
            // 24.
            EXPECT_EQ(piano.label, NoteNameTable().at(static_cast<std::size_t>(96 - note)));
        }
    }
}

TEST_F(KeyboardPianoTest, DigitKeysMoveTheOctaveBar)
{
    // Digit d puts the bar at 6 − d: 1 gives position 5, where Z plays 96 − 60 = 36, hex 24. The
    // rows are ordered so that each one moves the bar, since the label changes only when it moves.
    const struct {
        int digit;
        int position;
        const char* label;
        const char* zNote;
        const char* kNote;
    } cases[] = {
        // digit    bar  label  Z     K
        {keys::k1, 5, "1", "24", "30"},
        {keys::k5, 1, "5", "54", "60"},  // K is note 96, the highest
        {keys::k3, 3, "3", "3C", "48"},
        {keys::k2, 4, "2", "30", "3C"},
        {keys::k4, 2, "4", "48", "54"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        strike(c.digit);
        EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "C0 00")) << "an octave key plays nothing";
        EXPECT_EQ(piano.octave, c.position);
        EXPECT_EQ(piano.label, c.label);
        down(keys::kZ);
        down(keys::kK);
        EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", std::string("90 ") + c.zNote + " 64", "C0 00",
                                                 std::string("90 ") + c.kNote + " 64"));
        up(keys::kZ);
        up(keys::kK);
        sentSinceLast();
    }
    piano.label = "C4";
    strike(keys::k4);
    EXPECT_EQ(piano.label, "C4") << "the bar did not move, so its handler did not run";
}

TEST_F(KeyboardPianoTest, KeysOutsideTheMapsSendOnlyTheProgramChange)
{
    voice.mode = VoiceMode::Instrument;
    voice.program = "2A";
    for (int code : {kKeyA, kKeyEscape, 0x36 /* "6" */, 0x30 /* "0" */}) {
        strike(code);
        EXPECT_THAT(sentSinceLast(), ElementsAre("C1 2A", "C1 2A")) << code;
    }
    EXPECT_EQ(piano.octave, 2);
    EXPECT_EQ(piano.label, "C4");
}

TEST_F(KeyboardPianoTest, VoicesChooseChannelAndProgramInTheNumberedDrumVariant)
{
    const struct {
        VoiceMode mode;
        const char* program;
        Names expected;
    } cases[] = {
        {VoiceMode::Miku, "7F", {"C0 7F", "90 4A 64", "C0 7F", "80 4A 7F"}},
        {VoiceMode::Instrument, "05", {"C1 05", "91 4A 64", "C1 05", "81 4A 7F"}},
        {VoiceMode::Drum, "00", {"C9 00", "99 4A 64", "C9 00", "89 4A 7F"}},
        {VoiceMode::Drum, "1a", {"C9 1A", "99 4A 64", "C9 1A", "89 4A 7F"}},  // not the fixed drum kit 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        voice.mode = c.mode;
        voice.program = c.program;
        strike(keys::kX);
        EXPECT_EQ(sentSinceLast(), c.expected);
    }
    // Read from the lowest byte up, these are C9 1A and 99 60 64. The note byte is 60 hex, or 96,
    // although the key sounded 4A, so the base does not take on the struck note.
    EXPECT_EQ(session.state().ProgramChangeMessage, 0x1AC9u) << "the shared voice state follows the piano";
    EXPECT_EQ(session.state().NoteOnBase, 0x646099u);
}

TEST_F(KeyboardPianoTest, SpaceSilencesChannelsOneTwoAndTen)
{
    voice.mode = VoiceMode::Drum;
    down(keys::kZ);
    strike(keys::kSpace);
    // The press of Space sends the program change and then controller 7B, all notes off, on three
    // channels, whose status digits 0, 1 and 9 count from zero. The final C9 00 comes from Space
    // going up.
    EXPECT_THAT(sentSinceLast(),
                ElementsAre("C9 00", "99 48 64", "C9 00", "B0 7B 00", "B1 7B 00", "B9 7B 00", "C9 00"));
}

TEST_F(KeyboardPianoTest, AnUntickedPianoSendsNothing)
{
    piano.ticked = false;
    for (int code : {keys::kZ, keys::k1, keys::kSpace, kKeyA})
        strike(code);
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_EQ(piano.octave, 2);
    EXPECT_EQ(piano.label, "C4");
}

TEST_F(KeyboardPianoTest, NotesAreNamedInSolfegeWhenDoReMiIsTicked)
{
    piano.solfege = true;
    down(keys::kZ);
    EXPECT_EQ(piano.label, "ド4");
    down(keys::kH);
    EXPECT_EQ(piano.label, "ソ#4");
}

// X11 repeats a held key as release and press pairs, both marked as repeats: the key sounds once.
TEST_F(KeyboardPianoTest, AutoRepeatedPressesAndReleasesAreIgnored)
{
    down(keys::kZ);
    for (int repeat = 0; repeat < 5; ++repeat) {
        up(keys::kZ, true);
        down(keys::kZ, true);
    }
    up(keys::kZ);
    EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "90 48 64", "C0 00", "80 48 7F"));
    down(keys::kSpace);
    down(keys::kSpace, true);
    EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "B0 7B 00", "B1 7B 00", "B9 7B 00"));
}

// Whatever changes while Z is held, its release ends the note Z started: a note-off computed
// afresh from the octave bar or the voice would go to another note and leave this one sounding.
TEST_F(KeyboardPianoTest, TheReleaseEndsTheNoteThePressStarted)
{
    // The note-off is 80 48 7F in each row, channel included; just the program change before it
    // follows the new settings. That one is missing when the piano is unticked or the program
    // cannot be converted, and the note must end even then.
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        Names release;
    } cases[] = {
        {"octave key", [this] { strike(keys::k1); }, {"C0 00", "80 48 7F"}},
        {"octave bar", [this] { piano.setOctavePosition(4); }, {"C0 00", "80 48 7F"}},
        {"voice", [this] { voice.mode = VoiceMode::Drum; }, {"C9 00", "80 48 7F"}},
        {"program", [this] { voice.program = "10"; }, {"C0 10", "80 48 7F"}},
        {"piano unticked", [this] { piano.ticked = false; }, {"80 48 7F"}},
        {"G1 in Edit24", [this] { voice.program = "G1"; }, {"80 48 7F"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh controls and an empty error list keep one row's change out of the next. After the
        // loop the list therefore holds only what the last row, G1, reported.
        voice = FakeVoiceSource{};
        piano = FakePianoControls{};
        errors.reported.clear();
        down(keys::kZ);
        c.meanwhile();
        sentSinceLast();
        up(keys::kZ);
        EXPECT_EQ(sentSinceLast(), c.release);
    }
    EXPECT_EQ(errors.reported.size(), 1u) << "the failing conversion is reported after the note ended";
}

TEST_F(KeyboardPianoTest, AProgramFieldThatIsNotHexadecimalIsReportedAndSendsNothingMore)
{
    voice.program = "G1";
    for (int code : {keys::kZ, keys::k1, keys::kSpace}) {
        down(code);
        up(code);
    }
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_EQ(errors.reported.size(), 6u) << "each key event reports its own failure";
    EXPECT_EQ(piano.octave, 2);
}

TEST_F(KeyboardPianoTest, ReleasingTheHeldKeysEndsTheirNotesOnce)
{
    down(keys::kZ);
    down(keys::kX);
    strike(keys::k1);  // a key without a note, gone already
    sentSinceLast();
    // The notes end in the order they were pressed, with no program change. The ordinary releases
    // that follow find no note left and send the program change alone.
    session.piano().releaseHeldKeys();
    EXPECT_THAT(sentSinceLast(), ElementsAre("80 48 7F", "80 4A 7F"));
    up(keys::kZ);
    up(keys::kX);
    EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "C0 00")) << "their notes have ended already";
    session.piano().releaseHeldKeys();
    EXPECT_TRUE(sentSinceLast().empty());
}

// A release that reached another window ends the key's note and does nothing else.
TEST_F(KeyboardPianoTest, AReleaseElsewhereEndsOnlyTheNoteTheKeyStarted)
{
    down(keys::kZ);
    down(keys::kX);
    sentSinceLast();
    piano.label = "untouched";
    session.piano().keyUpElsewhere({keys::kZ, true});
    EXPECT_TRUE(sentSinceLast().empty()) << "a repeat is ignored there too";
    // The first call ends Z's note and forgets it, so the second has nothing to do, and A never
    // had a note. Unlike keyUp, this sends no program change and leaves the label alone.
    session.piano().keyUpElsewhere({keys::kZ});
    session.piano().keyUpElsewhere({keys::kZ});
    session.piano().keyUpElsewhere({kKeyA});
    EXPECT_THAT(sentSinceLast(), ElementsAre("80 48 7F"));
    EXPECT_EQ(piano.label, "untouched");
    up(keys::kX);
    EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "80 4A 7F"));
}

// A press whose release never came (it went to another window): the key's old note ends first.
TEST_F(KeyboardPianoTest, APressOfAKeyStillHeldEndsItsOldNoteFirst)
{
    down(keys::kZ);
    strike(keys::k1);
    down(keys::kZ);
    up(keys::kZ);
    // After Z's press come two program changes from the digit. The second press sends its program
    // change, ends note 48 and starts 24, as the bar is now at 5, and the release ends only 24.
    EXPECT_THAT(sentSinceLast(), ElementsAre("C0 00", "90 48 64", "C0 00", "C0 00", "C0 00", "80 48 7F",
                                             "90 24 64", "C0 00", "80 24 7F"));
}

// A key handled at the event-processing point between a syllable's lyric and its note rewrites
// the shared voice state, but the syllable plays with the voice it read.
TEST_F(KeyboardPianoTest, KeysDuringAReadAloudLeaveTheSyllableAsItWas)
{
    for (int button : {6, 11})  // か さ
        session.score().pressKana(*kanaByButton(button));
    midi.messages.clear();
    pacer.at(2, [this] {
        voice.mode = VoiceMode::Drum;
        strike(keys::kZ);
    });
    session.performances().readAloud();
    const Names sent = midi.sent();
    const auto second = std::find(sent.begin(), sent.end(), lyric(0x15));
    ASSERT_NE(second, sent.end());
    // The first four messages after the lyric, with channel digit 9, come from the key. The
    // syllable's own C0 00 and 90 48 64 follow on digit 0, although the voice is Drum by then.
    EXPECT_EQ(Names(second, sent.end()), (Names{lyric(0x15), "C9 00", "99 48 64", "C9 00", "89 48 7F", "C0 00",
                                                "90 48 64", "B0 7B 00", "B0 7B 00", "B1 7B 00", "B9 7B 00"}));
}

// The two maps must not overlap: Z has no octave position and digit 1 no semitone offset. A key
// outside a map gives nullopt and not 0, because 0 is a real result, namely Z's.
TEST(PianoKeys, MapsByQtKeyCode)
{
    EXPECT_EQ(noteKeySemitones(keys::kZ), 0);
    EXPECT_EQ(noteKeySemitones(keys::kK), 12);
    EXPECT_EQ(noteKeySemitones(0x7A), std::nullopt) << "Qt gives a letter one code whatever Shift says";
    EXPECT_EQ(noteKeySemitones(kKeyA), std::nullopt);
    EXPECT_EQ(octaveKeyPosition(keys::k1), 5);
    EXPECT_EQ(octaveKeyPosition(keys::k5), 1);
    EXPECT_EQ(octaveKeyPosition(0x36), std::nullopt);
    EXPECT_EQ(octaveKeyPosition(keys::kZ), std::nullopt);
    EXPECT_EQ(noteKeySemitones(keys::k1), std::nullopt);
}

}  // namespace
}  // namespace pomelux::test
