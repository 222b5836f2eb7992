/*
 * Plays a connected keyboard into the program and follows each note through to the MIDI output.
 * The fixture builds a whole main window over fake input, output, dialogs and time, puts one kana
 * in the score and opens the input window from its menu. A test then picks a source, connects, and
 * feeds raw message bytes with a time; the results are read from the bytes sent, the lamp and the
 * slot settings. Output needs its own connection, separate from that of the input.
 */
#include "score/kana_table.h"
#include "session/port_lister.h"
#include "support/fake_dialogs.h"
#include "support/fake_midi_input.h"
#include "support/recording_midi_out.h"
#include "support/virtual_pacer.h"
#include "ui/lamp.h"
#include "ui/main_window.h"
#include "score/slot_controls.h"
#include "session/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gmock/gmock.h>

namespace pomelux::test {
namespace {

class MidiInputWindowTest : public ::testing::Test {
protected:
    MidiInputWindowTest()
    {
        // A key sings the next syllable of the score, so there has to be one before the first note
        // arrives.
        window.session().score().pressKana(*kanaByButton(6));  // か
        window.findChild<QAction*>(QStringLiteral("MidiInput1"))->trigger();
        input.answer();
    }

    template <typename W>
    W* find(const char* objectName) const
    {
        auto* widget = window.findChild<W*>(QString::fromLatin1(objectName));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. A missing widget therefore still comes back as null.
        EXPECT_NE(widget, nullptr) << objectName;
        return widget;
    }

    void chooseSource(int index)
    {
        auto* list = find<QComboBox>("MidiInputList");
        list->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice.
        emit list->activated(index);
    }

    // The order of these members matters. The output's clock reads the pacer, the lister refers to
    // the output, and the window uses them all. Being declared last, the window is built last and
    // destroyed first.
    VirtualPacer pacer;
    RecordingMidiOut midi{[this] { return pacer.now(); }};
    ImmediatePortLister lister{midi};
    FakeDialogs dialogs;
    FakeMidiInput input;
    MainWindow window{midi, lister, pacer, dialogs, &input};
};

TEST_F(MidiInputWindowTest, TheMenuShowsTheSourcesAfterOurOwnPort)
{
    auto* list = find<QComboBox>("MidiInputList");
    ASSERT_TRUE(list->window()->isVisible());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("他のプログラムから（Pomelux:入力）"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Keystation MIDI 1"));
    EXPECT_EQ(find<QLabel>("MidiInputStatus")->text(), QStringLiteral("未接続"));
    EXPECT_FALSE(find<QPushButton>("MidiInputDisconnect")->isEnabled());
    EXPECT_TRUE(find<QCheckBox>("MidiInputInTurn")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("MidiInputLengths")->isEnabled()) << "lengths go with recording";
}

TEST_F(MidiInputWindowTest, AConnectedKeyboardSingsLightsTheLampAndRecords)
{
    find<QPushButton>("Button48")->click();  // the output
    chooseSource(1);
    find<QPushButton>("MidiInputConnect")->click();
    EXPECT_THAT(input.opens, ::testing::ElementsAre("Keystation MIDI 1"));
    EXPECT_EQ(find<QLabel>("MidiInputStatus")->text(), QStringLiteral("接続中：Keystation MIDI 1"));
    EXPECT_TRUE(find<QPushButton>("MidiInputDisconnect")->isEnabled());

    find<QCheckBox>("MidiInputRecord")->click();
    EXPECT_TRUE(find<QCheckBox>("MidiInputLengths")->isEnabled());
    // Drops what the connect sent, so the comparison below sees the key's own messages.
    midi.messages.clear();
    input.play({0x90, 0x40, 0x64}, pacer.timelineNow());
    EXPECT_THAT(midi.sent(), ::testing::ElementsAre("F0 43 79 09 11 0A 00 05 F7", "90 40 64"));
    EXPECT_TRUE(find<Lamp>("MidiInputLamp")->isLit());
    // Key 0x40 is note 64, and recording stores it in the first slot as 32.
    EXPECT_EQ(window.slotControls().pitch(1), 32);

    input.play({0x80, 0x40, 0x40}, pacer.timelineNow());
    window.session().score().pressKana(*kanaByButton(11));  // さ, which the next key would sing
    midi.messages.clear();
    find<QPushButton>("MidiInputRestart")->click();
    // No release follows this key, so a note is still sounding when the input is disconnected and
    // the disconnect has to send its note-off.
    input.play({0x90, 0x3E, 0x64}, pacer.timelineNow());
    EXPECT_THAT(midi.lyricCodes(), ::testing::ElementsAre("05")) << "か again, from the first";

    find<QPushButton>("MidiInputDisconnect")->click();
    EXPECT_EQ(midi.sent().back(), "80 3E 00") << "the note left sounding ends";
    EXPECT_FALSE(find<Lamp>("MidiInputLamp")->isLit());
}

}  // namespace
}  // namespace pomelux::test
