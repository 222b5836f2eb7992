/*
 * Drives a session's MIDI input with a fake keyboard and checks what reaches the output, the
 * Score's slots, the controls and the error texts. Connecting the keyboard takes a fixed order:
 * ask for the sources, let the fake answer, choose by index, connect. Key bytes are then stamped
 * with the pacer's timeline and sung with the Score's syllables, at once when nothing else is
 * playing and afterwards when a performance is running. The chosen source and the options pass to
 * a later session through shared settings, except recording.
 */
#include "score/kana_table.h"
#include "support/session_fixture.h"

#include <gmock/gmock.h>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;

/// A session with a MIDI keyboard: the Score holds か さ, the output is connected.
class MidiInputTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session.ports().connectPort();
        press(6);   // か
        press(11);  // さ
        // Connecting and pressing kana come before the test proper; whatever they sent is dropped
        // so that a test sees only its own messages.
        midi.messages.clear();
        midi.dues.clear();
    }

    void press(int button) { session.score().pressKana(*kanaByButton(button)); }
    MidiInputCommands& input() { return session.midiInput(); }
    /// Connects the keyboard "Keystation MIDI 1", listed second after our own port.
    void connectKeyboard()
    {
        input().refreshSources();
        midiInput.answer();
        input().chooseSource(1);
        input().connect();
    }
    void key(std::vector<std::uint8_t> bytes) { midiInput.play(std::move(bytes), pacer.timelineNow()); }
};

TEST_F(MidiInputTest, TheSourcesComeAfterOurOwnPortAndTheRememberedOneIsChosen)
{
    EXPECT_THAT(midiInputControls.items, ElementsAre("他のプログラムから（Pomelux:入力）"));
    EXPECT_TRUE(midiInput.asked.empty()) << "nothing listed until the panel is shown";
    EXPECT_EQ(midiInputControls.options, (MidiInputControls::Options{.inTurn = true}));
    connectKeyboard();
    EXPECT_EQ(midiInputControls.connection, "Keystation MIDI 1");

    input().disconnect();
    input().setOptions({.inTurn = false, .recording = true, .withLengths = true});

    // The next start, over the same settings, with the sources in another order.
    midiInput.sources = {"Other", "Keystation MIDI 1"};
    Session next{midi, pacer, views()};
    next.start();
    next.midiInput().refreshSources();
    midiInput.answer();
    // Our own port is item 0 and "Other" is item 1, so the remembered name is now found at 2
    // instead of 1.
    EXPECT_EQ(midiInputControls.selected, 2) << "chosen by name";
    EXPECT_FALSE(midiInputControls.connection) << "and not connected";
    EXPECT_EQ(midiInputControls.options, (MidiInputControls::Options{.inTurn = false, .withLengths = true}))
        << "recording is never remembered: a key played after a start must not overwrite the Score";

    midiInput.sources = {"Other"};
    Session without{midi, pacer, views()};
    without.start();
    without.midiInput().refreshSources();
    midiInput.answer();
    EXPECT_EQ(midiInputControls.missing, "Keystation MIDI 1");
}

TEST_F(MidiInputTest, ConnectOpensTheChoiceOrOurOwnPortAndAFailureIsReported)
{
    input().refreshSources();
    midiInput.answer();
    input().connect();
    EXPECT_THAT(midiInput.opens, ElementsAre(MidiInput::kOwnPortOnly)) << "without a choice, the first item";

    midiInput.sources.push_back("Vanishing");
    input().refreshSources();
    midiInput.answer();
    input().chooseSource(3);
    // Removed after it was chosen, so that it is the opening that fails and not the choice.
    midiInput.sources.pop_back();
    input().connect();
    EXPECT_THAT(errors.texts, ElementsAre("接続できません"));
    EXPECT_FALSE(midiInputControls.connection);
    EXPECT_FALSE(input().connected());
}

TEST_F(MidiInputTest, KeysSingTheScoreAndEachRecordedNoteIsOneUndo)
{
    connectKeyboard();
    input().setOptions({.inTurn = true, .recording = true});
    key({0x90, 0x3C, 0x64});
    key({0x80, 0x3C, 0x40});
    // Two messages under one status: 40 50 is a note-on, and 40 00, a note-on with velocity 0,
    // goes out as the note-off 80 40 00.
    key({0x90, 0x40, 0x50, 0x40, 0x00});  // running status
    EXPECT_THAT(midi.lyricCodes(), ElementsAre("05", "15"));
    EXPECT_THAT(midi.sent(), ElementsAre(::testing::_, "90 3C 64", "80 3C 00", ::testing::_, "90 40 50", "80 40 00"));
    EXPECT_EQ(performanceObserver.whats(), (std::vector<std::string>{"syllable 1", "syllable 2"}));
    // Slot pitches count semitones down from note 96: 96 - 60 = 36 for key 3C and 96 - 64 = 32 for
    // key 40.
    EXPECT_EQ(slotControls.pitch(1), 36);
    EXPECT_EQ(slotControls.pitch(2), 32);
    EXPECT_GE(midiInputControls.activity, 1);

    session.history().undo();
    EXPECT_EQ(slotControls.pitch(2), FakeSlotControls{}.pitch(2)) << "the second note alone";
    EXPECT_EQ(slotControls.pitch(1), 36);
}

// The keyboard is not sung over a performance: what it plays meanwhile comes after, in order.
TEST_F(MidiInputTest, KeysPlayedDuringAReadAloudAreSungWhenItEnds)
{
    connectKeyboard();
    // The callback is left with the pacer, so the keys arrive while `readAloud()` is advancing its
    // time.
    pacer.at(1, [&] {
        key({0x90, 0x3E, 0x64});
        key({0x80, 0x3E, 0x40});
    });
    session.performances().readAloud();
    const std::vector<std::string> sent = midi.sent();
    // Stops here if there are fewer than three, because `end() - 3` would then lie outside the
    // vector.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_THAT(std::vector(sent.end() - 3, sent.end()),
                ElementsAre("F0 43 79 09 11 0A 00 05 F7", "90 3E 64", "80 3E 00"));
}

TEST_F(MidiInputTest, DisconnectAndALostInputEndTheNotesLeftSounding)
{
    connectKeyboard();
    key({0x90, 0x3C, 0x64});
    input().disconnect();
    EXPECT_EQ(midi.sent().back(), "80 3C 00");
    EXPECT_FALSE(midiInputControls.connection);

    input().connect();
    key({0x90, 0x3E, 0x64});
    midiInput.lost = true;
    input().poll();
    // A second poll after the loss must not report again: the list of errors below holds one text.
    input().poll();
    EXPECT_EQ(midi.sent().back(), "80 3E 00");
    EXPECT_THAT(errors.texts, ElementsAre("MIDI入力との接続が切れました"));
    EXPECT_FALSE(input().connected());
}

}  // namespace
}  // namespace pomelux::test
