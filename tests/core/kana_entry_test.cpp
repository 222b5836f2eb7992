/*
 * Presses kana buttons against a recording MIDI output and a virtual clock, and checks the
 * messages, their times and the syllables kept. The fixture is itself the view that pressKana()
 * reports to, so it supplies the preview length and collects the texts shown. A press sends three
 * messages: the phoneme, the note on and all notes off.
 */
#include "midi/midi_link.h"
#include "score/kana_entry.h"
#include "score/kana_table.h"
#include "state/main_state.h"
#include "support/recording_midi_out.h"
#include "support/virtual_pacer.h"

#include <gtest/gtest.h>

namespace pomelux {
namespace {

using test::RecordingMidiOut;
using test::VirtualPacer;
using Message = RecordingMidiOut::Message;

class KanaEntryTest : public ::testing::Test, public KanaEntryView {
protected:
    void SetUp() override
    {
        out.open(0);
        // Only in reading mode does a press add its syllable to the Score.
        state.ReadingMode = true;
    }

    void showScore(const std::string& text) override { shown.push_back(text); }
    int previewLength() const override { return preview; }

    void press(int button) { pressKana(*kanaByButton(button), state, link, pacer, *this); }

    // Declared first because the clock of out reads it and link is built from both.
    VirtualPacer pacer;
    RecordingMidiOut out{[this] { return pacer.now(); }};
    MidiLink link{out, pacer};
    MainState state;
    std::vector<std::string> shown;
    int preview = 100;
};

TEST_F(KanaEntryTest, APressSingsThePreviewAndKeepsTheSyllable)
{
    press(6);  // か
    // The byte before F7 is the phoneme code. The note starts 100 after it and lasts for the
    // preview length, again 100.
    EXPECT_EQ(out.messages, (std::vector<Message>{
                                {0, "F0 43 79 09 11 0A 00 05 F7"},
                                {100, "90 48 64"},
                                {200, "B0 7B 00"},
                            }));
    EXPECT_EQ(state.score.count(), 1);
    EXPECT_EQ(state.score.slot(1).PhonemeCode, 0x05);
    EXPECT_EQ(state.PhonemeCode, 0x05);
    EXPECT_EQ(shown, std::vector<std::string>{"か"});
}

TEST_F(KanaEntryTest, ThePreviewLengthIsReadAndTheVoiceIgnored)
{
    state.NoteOnBase = 0x646099;  // a drum voice left by a performance
    preview = 10;
    press(1);
    // The wait before the note stays 100, so a preview of 10 ends at 110.
    EXPECT_EQ(out.messages.back(), (Message{110, "B0 7B 00"}));
    EXPECT_EQ(out.messages[1].bytes, "90 48 64");
    EXPECT_EQ(state.NoteOnBase, kPreviewNoteOn);
}

TEST_F(KanaEntryTest, TheEleventhPressSingsButChangesNothing)
{
    for (int i = 0; i < 10; ++i)
        press(1 + i % 5);
    const std::string full = state.score.displayText();
    press(46);  // ん
    EXPECT_EQ(state.score.count(), 10);
    EXPECT_EQ(shown.back(), full);
    // Eleven presses of three messages make 33, and index 30 is the first of the eleventh press.
    EXPECT_EQ(out.messages.size(), 33u);
    EXPECT_EQ(out.messages[30].bytes, "F0 43 79 09 11 0A 00 7F F7");
}

TEST_F(KanaEntryTest, WoAndUoShareACodeButNotTheirText)
{
    press(45);
    press(126);
    EXPECT_EQ(out.messages[0].bytes, "F0 43 79 09 11 0A 00 7A F7");
    EXPECT_EQ(out.messages[3].bytes, "F0 43 79 09 11 0A 00 7A F7");
    EXPECT_EQ(state.score.displayText(), "をうぉ");
}

TEST_F(KanaEntryTest, OutsideReadingModeThePressOnlyShowsAndSings)
{
    press(6);
    state.ReadingMode = false;
    press(11);  // さ
    // The text shown includes さ although the Score still holds only か.
    EXPECT_EQ(shown.back(), "かさ");
    EXPECT_EQ(state.score.count(), 1);
    EXPECT_EQ(out.messages.size(), 6u);
}

TEST_F(KanaEntryTest, AfterDisconnectAPressIsSilentWithTheSameTiming)
{
    link.disconnect();
    press(6);
    EXPECT_TRUE(out.messages.empty());
    // The waits of 100 and 100 still run, though nothing is sent.
    EXPECT_EQ(pacer.now(), 200);
    EXPECT_EQ(state.score.count(), 1);
}

}  // namespace
}  // namespace pomelux
