/*
 * Exercises pressKana() from the perform code with a fake set of kana controls in place of a
 * window. The controls give the preview length and record the texts shown, while the virtual pacer
 * stamps the messages that reach the recording output. The tests cover the order and timing of one
 * press, a full Score, a code shared by two kana, and presses that are not kept or not heard.
 */
#include "midi/midi_link.h"
#include "perform/kana_press.h"
#include "score/kana_table.h"
#include "state/main_state.h"
#include "support/fake_kana_controls.h"
#include "support/recording_midi_out.h"
#include "support/virtual_pacer.h"

#include <gtest/gtest.h>

namespace pomelux {
namespace {

using test::RecordingMidiOut;
using test::VirtualPacer;
using Message = RecordingMidiOut::Message;

class KanaPressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        out.open(0);
        state.ReadingMode = true;
    }

    // Only numbers found in the kana table may be passed: the lookup gives an optional that is
    // dereferenced directly.
    void press(int button) { pressKana(*kanaByButton(button), state, link, pacer, kana); }

    VirtualPacer pacer;
    RecordingMidiOut out{[this] { return pacer.now(); }};
    MidiLink link{out, pacer};
    MainState state;
    test::FakeKanaControls kana;
};

TEST_F(KanaPressTest, APressSingsThePreviewAndKeepsTheSyllable)
{
    press(6);  // か
    EXPECT_EQ(out.messages, (std::vector<Message>{
                                {0, "F0 43 79 09 11 0A 00 05 F7"},
                                {100, "90 48 64"},
                                {200, "B0 7B 00"},
                            }));
    EXPECT_EQ(state.score.count(), 1);
    EXPECT_EQ(state.score.slot(1).PhonemeCode, 0x05);
    EXPECT_EQ(state.PhonemeCode, 0x05);
    EXPECT_EQ(kana.shown, std::vector<std::string>{"か"});
}

TEST_F(KanaPressTest, ThePreviewLengthIsReadAndTheVoiceIgnored)
{
    state.NoteOnBase = 0x646099;  // a drum voice left by a performance
    kana.preview = 10;
    press(1);
    EXPECT_EQ(out.messages.back(), (Message{110, "B0 7B 00"}));
    // The leftover voice has status 99, yet the note goes out as 90 48 64, because the press sets
    // NoteOnBase to kPreviewNoteOn.
    EXPECT_EQ(out.messages[1].bytes, "90 48 64");
    EXPECT_EQ(state.NoteOnBase, kPreviewNoteOn);
}

TEST_F(KanaPressTest, TheEleventhPressSingsButChangesNothing)
{
    // Buttons 1 to 5 are pressed twice, which fills the ten slots.
    for (int i = 0; i < 10; ++i)
        press(1 + i % 5);
    const std::string full = state.score.displayText();
    press(46);  // ん
    EXPECT_EQ(state.score.count(), 10);
    EXPECT_EQ(kana.shown.back(), full);
    EXPECT_EQ(out.messages.size(), 33u);
    EXPECT_EQ(out.messages[30].bytes, "F0 43 79 09 11 0A 00 7F F7");
}

TEST_F(KanaPressTest, WoAndUoShareACodeButNotTheirText)
{
    press(45);
    press(126);
    EXPECT_EQ(out.messages[0].bytes, "F0 43 79 09 11 0A 00 7A F7");
    // Index 3 is the first message of the second press. Both carry 7A, so the Score has to keep
    // the text beside the code to tell them apart.
    EXPECT_EQ(out.messages[3].bytes, "F0 43 79 09 11 0A 00 7A F7");
    EXPECT_EQ(state.score.displayText(), "をうぉ");
}

TEST_F(KanaPressTest, OutsideReadingModeThePressOnlyShowsAndSings)
{
    press(6);
    state.ReadingMode = false;
    press(11);  // さ
    EXPECT_EQ(kana.shown.back(), "かさ");
    EXPECT_EQ(state.score.count(), 1);
    // Both presses sang, three messages each, though only the first was kept.
    EXPECT_EQ(out.messages.size(), 6u);
}

TEST_F(KanaPressTest, AfterDisconnectAPressIsSilentWithTheSameTiming)
{
    link.disconnect();
    press(6);
    EXPECT_TRUE(out.messages.empty());
    // The pacer is waited on even with the link disconnected, so a press takes 200 either way.
    EXPECT_EQ(pacer.now(), 200);
    EXPECT_EQ(state.score.count(), 1);
}

}  // namespace
}  // namespace pomelux
