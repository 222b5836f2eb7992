/*
 * Drives the main window's piano with key events and checks the MIDI bytes sent, the note label
 * and the octave bar. send() hands a key to the native window, which passes it to the focused
 * control, so the focus a test sets decides whether the key plays or types. A note key normally
 * sends a program change and a note-on when pressed, then a program change and a note-off when
 * released; several tests cover releases that send the note-off alone. Bar position p and a key s
 * semitones above Z give note number 96 - (12p - s): Z at position 2 is 72, hex 48.
 */
#include "piano/piano_keys.h"
#include "score/note_names.h"
#include "support/main_window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QWindow>

#include <gmock/gmock.h>

#include <utility>
#include <vector>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;

/// The main window shown, with keys arriving as the window system delivers them: to the
/// window first, which passes each to the control with the focus.
class PianoWindowTest : public MainWindowTest {
protected:
    // The window must be shown first because windowHandle() is null until the native window
    // exists, and active because otherwise no widget in it has the keyboard focus. A failed
    // assertion here skips the test body.
    void SetUp() override
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        connectPort();
    }

    // sendEvent delivers synchronously, so the key's effects can be checked as soon as this
    // returns. The target is the QWindow: sending to a widget would bypass the window's choice of
    // receiver, which these tests depend on.
    void send(QEvent::Type type, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              bool autoRepeat = false)
    {
        QKeyEvent event(type, key, modifiers, text, autoRepeat);
        QApplication::sendEvent(window->windowHandle(), &event);
    }
    void down(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::KeyPress, key, text, modifiers);
    }
    void up(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::KeyRelease, key, text, modifiers);
    }
    void strike(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        down(key, text, modifiers);
        up(key, text, modifiers);
    }

    // Shows the name of the last note pressed, such as "D4", until the bar moves; then it shows
    // the octave digit of the new position.
    QString note() const { return find<QLabel>("Label18")->text(); }
    // This is the bar's position, which runs against the pitch: 1 is the highest octave and 5 the
    // lowest. The digit shown to the user is 6 minus the position, so position 2 is octave 4.
    int octave() const { return slider("ScrollBar33")->value(); }
};

TEST_F(PianoWindowTest, FillsItsRegionWithTheBoxTheOctaveBarAndTheNoteLabel)
{
    QWidget* panel = find<QWidget>("CheckBox11")->parentWidget();
    EXPECT_EQ(panel->geometry(), QRect(348, 4, 220, 58));
    auto* box = find<QCheckBox>("CheckBox11");
    EXPECT_EQ(box->text(), QStringLiteral("ｷｰﾎﾞｰﾄﾞ鍵盤"));
    EXPECT_TRUE(box->isChecked());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("ｷｰﾎﾞｰﾄﾞ鍵盤"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("使用キー　Z_S_X_D_C_V_G_B_H_N_J_M_K"));
    auto* bar = find<QScrollBar>("ScrollBar33");
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 5);
    EXPECT_EQ(bar->value(), 2);
    // The bar has no caption to be named by, so the test asks that it was given some accessible
    // name.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(note(), QStringLiteral("C4"));
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(panel->rect().contains(child->geometry())) << child->objectName().toStdString();
}

// "キー配置" lists every key of the piano's own tables with the note it plays at the octave
// chosen now, the octave keys and the space bar, and says how the notes are named, as the
// note label's and the slot labels' hints do.
TEST_F(PianoWindowTest, TheKeyMapShowsThePianosTablesAtTheOctaveChosenNow)
{
    // Position 2 is the start value and 5 the far end. Two passes show that the map is built from
    // the position at the time it is opened.
    for (const int position : {2, 5}) {
        SCOPED_TRACE(position);
        slider("ScrollBar33")->setValue(position);
        click("KeyMapButton");
        auto* map = window->findChild<QDialog*>("KeyMap");
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->isVisible());
        const auto* table = map->findChild<QTableWidget*>("KeyMapTable");
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows << table->item(row, 0)->text() + " " + table->item(row, 1)->text();
        QStringList expected;
        for (const NoteKey& key : noteKeys()) {
            // The name table counts down from note number 96, so a higher pitch has a smaller
            // step. At position 2, Z gives 24 and note number 72. The extremes are K at position
            // 1, step 0, and Z at position 5, step 60.
            const int pitchStep = 12 * position - key.semitones;
            expected << QStringLiteral("%1 %2（ノート番号 %3）")
                            .arg(QKeySequence(key.code).toString(),
                                 QString::fromStdString(NoteNameTable()[static_cast<std::size_t>(pitchStep)]))
                            .arg(96 - pitchStep);
        }
        // Qt's codes for the digit keys equal the character codes, so QChar yields the digit
        // itself. The key for position 5 shows octave 6 - 5 = 1.
        for (const OctaveKey& key : octaveKeys())
            expected << QStringLiteral("%1（テンキーも） オクターブ %2 へ").arg(QChar(key.code)).arg(6 - key.position);
        expected << QStringLiteral("Space すべての音を止める");
        EXPECT_EQ(rows, expected);
        // The list above is computed from the piano's own tables, so an error in them could go
        // unnoticed there. These literals pin the first row independently.
        EXPECT_EQ(rows.front(), position == 2 ? QStringLiteral("Z C4（ノート番号 72）") : QStringLiteral("Z C1（ノート番号 36）"));
        EXPECT_TRUE(map->findChild<QLabel*>("KeyMapRule")->text().contains(QStringLiteral("C4 = ノート番号 72（523 Hz）")));
        map->close();
        // Deferred deletes wait for an event loop, which the test does not run, so they are
        // delivered explicitly. Otherwise the closed dialog would still be a child, and the next
        // pass could find it in place of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->findChild<QDialog*>("KeyMap"), nullptr) << "a closed map goes";
    }
    EXPECT_TRUE(find<QLabel>("Label18")->toolTip().contains(QStringLiteral("C4 = ノート番号 72")));
    EXPECT_EQ(find<QLabel>("Label6")->toolTip(), QStringLiteral("1文字目の音階（C4 = ノート番号 72（523 Hz））"));
}

// Wherever a key types text, it is the text's: the piano sends nothing, and the field still types.
TEST_F(PianoWindowTest, KeysTypedIntoATextFieldAreNotThePianos)
{
    QWidget* parent = window->centralWidget();
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    const std::vector<QWidget*> fields = {find("EditLyrics"),         find("Edit14"),       find("Edit24"),
                                          new QSpinBox(parent),       combo,                new QPlainTextEdit(parent),
                                          new QTextEdit(parent)};
    for (QWidget* field : fields) {
        SCOPED_TRACE(field->metaObject()->className() + (" " + field->objectName().toStdString()));
        // A widget added to a window that is already shown starts hidden, and a hidden widget
        // cannot take the focus.
        field->show();
        field->setFocus();
        // Two notes, the silencing key and an octave digit: had the piano taken the 3, the bar
        // would stand at 3 and no longer at 2.
        for (auto [key, text] : {std::pair{Qt::Key_Z, "z"}, {Qt::Key_X, "x"}, {Qt::Key_Space, " "}, {Qt::Key_3, "3"}})
            strike(key, QString::fromLatin1(text));
        EXPECT_THAT(midi.sent(), ElementsAre());
        EXPECT_EQ(note(), QStringLiteral("C4"));
        EXPECT_EQ(octave(), 2);
    }
    EXPECT_EQ(text("EditLyrics"), QStringLiteral("zx 3"));
    EXPECT_EQ(text("Edit24"), QStringLiteral("00")) << "full: it types nothing more";
    EXPECT_EQ(combo->currentText(), QStringLiteral("zx 3"));
}

// Where keys type nothing, they play: buttons, boxes, bars, and text that cannot be edited.
TEST_F(PianoWindowTest, KeysOnControlsThatTypeNothingPlay)
{
    for (const char* control : {"Button138", "CheckBox5", "ScrollBar1", "Edit1", "Memo1"}) {
        SCOPED_TRACE(control);
        find(control)->setFocus();
        strike(Qt::Key_Z, QStringLiteral("z"));
        // The press gives the program change and note-on 48 hex, which is 72 or C4; the release
        // gives the program change again and the note-off. The low digit of the status byte is the
        // channel, 0 here.
        EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "90 48 64", "C0 00", "80 48 7F"));
        midi.messages.clear();
    }
}

TEST_F(PianoWindowTest, KeysWithCtrlAltOrMetaAreNotThePianos)
{
    find("Button138")->setFocus();
    for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        // Shift below shows that even a key without a note sends program changes, so sending
        // nothing is a real result for A too.
        for (int key : {Qt::Key_Z, Qt::Key_1, Qt::Key_Space, Qt::Key_A})
            strike(key, {}, modifier);
    }
    for (int key : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta, Qt::Key_Super_L, Qt::Key_Super_R})
        strike(key);
    EXPECT_THAT(midi.sent(), ElementsAre());
    EXPECT_EQ(octave(), 2);

    strike(Qt::Key_Shift, {}, Qt::ShiftModifier);
    strike(Qt::Key_Z, QStringLiteral("Z"), Qt::ShiftModifier | Qt::KeypadModifier);
    // The first two program changes come from the press and release of Shift itself; the other
    // four messages are those Z sends without modifiers.
    EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "C0 00", "C0 00", "90 48 64", "C0 00", "80 48 7F"))
        << "Shift is a key like any other, and changes nothing of another";
}

// The user clicks into a field while X sounds: its release still ends X's note, and nothing else.
TEST_F(PianoWindowTest, AReleaseInAFieldThatTookTheFocusEndsTheNoteAlone)
{
    find("Button138")->setFocus();
    down(Qt::Key_X, QStringLiteral("x"));
    find("EditLyrics")->setFocus();
    up(Qt::Key_X, QStringLiteral("x"));
    // The release sends the note-off without the usual program change, because the key now belongs
    // to the field and only the open note is still the piano's business.
    EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "90 4A 64", "80 4A 7F"));
    EXPECT_EQ(text("EditLyrics"), QString());

    midi.messages.clear();
    // X's note has already ended, so a further release adds nothing, not even the program change
    // that a release on the button normally sends.
    up(Qt::Key_X, QStringLiteral("x"));
    find("Button138")->setFocus();
    up(Qt::Key_X, QStringLiteral("x"));
    EXPECT_THAT(midi.sent(), ElementsAre()) << "a release whose press was not the piano's";
}

TEST_F(PianoWindowTest, SpaceSilencesAndStillPressesTheFocusedBox)
{
    auto* repeat = find<QCheckBox>("CheckBox5");
    repeat->setFocus();
    strike(Qt::Key_Space, QStringLiteral(" "));
    // 7B hex is controller 123, All Notes Off, sent on channels 0, 1 and 9 between the program
    // changes of the press and the release.
    EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "B0 7B 00", "B1 7B 00", "B9 7B 00", "C0 00"));
    // A check box toggles when Space is released over a press it has seen, so the piano must pass
    // both events on.
    EXPECT_TRUE(repeat->isChecked());
}

TEST_F(PianoWindowTest, DigitsOfTheMainRowAndTheKeypadMoveTheOctaveBar)
{
    strike(Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(octave(), 5);
    EXPECT_EQ(note(), QStringLiteral("1"));
    strike(Qt::Key_Z, QStringLiteral("z"));
    // The press and release of 1 sent entries 0 and 1, both program changes; Z's press adds its
    // own at 2 and the note-on at 3. Position 5 gives 96 - 60 = 36, hex 24.
    EXPECT_EQ(midi.sent().at(3), "90 24 64");
    EXPECT_EQ(note(), QStringLiteral("C1"));

    // A keypad digit has the same key code plus KeypadModifier, so this modifier must not shut the
    // piano out as Ctrl does.
    strike(Qt::Key_3, QStringLiteral("3"), Qt::KeypadModifier);
    EXPECT_EQ(octave(), 3);
    EXPECT_EQ(note(), QStringLiteral("3"));
    // 5 moves the bar to position 1, and K lies 12 semitones above Z: 96 - (12 - 12) = 96, hex 60.
    strike(Qt::Key_5, QStringLiteral("5"));
    strike(Qt::Key_K, QStringLiteral("k"));
    EXPECT_EQ(midi.sent().back(), "80 60 7F");
    EXPECT_EQ(note(), QStringLiteral("C6"));

    slider("ScrollBar33")->setValue(4);  // by the mouse
    EXPECT_EQ(note(), QStringLiteral("2"));
}

TEST_F(PianoWindowTest, NotesAreNamedAsDoReMiSays)
{
    find<QCheckBox>("CheckBox1")->setChecked(true);
    strike(Qt::Key_H, QStringLiteral("h"));
    // H is 8 semitones above Z, so this is note number 80, G#4.
    EXPECT_EQ(note(), QStringLiteral("ソ#4"));
}

TEST_F(PianoWindowTest, TheVoiceGroupChoosesChannelAndProgram)
{
    find<QRadioButton>("RadioButton3")->setChecked(true);
    find<QLineEdit>("Edit24")->setText(QStringLiteral("05"));
    strike(Qt::Key_X, QStringLiteral("x"));
    // RadioButton3 moves the notes to channel 9, the percussion channel of General MIDI, seen in
    // the low digit of the status bytes. The program is Edit24 read as hexadecimal.
    EXPECT_THAT(midi.sent(), ElementsAre("C9 05", "99 4A 64", "C9 05", "89 4A 7F"));
}

TEST_F(PianoWindowTest, AnUntickedBoxSendsNothing)
{
    find<QCheckBox>("CheckBox11")->setChecked(false);
    for (int key : {Qt::Key_Z, Qt::Key_1, Qt::Key_Space, Qt::Key_A})
        strike(key);
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_EQ(octave(), 2);
}

TEST_F(PianoWindowTest, AutoRepeatedKeysAreIgnored)
{
    down(Qt::Key_Z);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // X11 reports a held key as pairs of release and press, so going by the event type alone
        // would strike the note three more times.
        send(QEvent::KeyRelease, Qt::Key_Z, {}, Qt::NoModifier, true);
        send(QEvent::KeyPress, Qt::Key_Z, {}, Qt::NoModifier, true);
    }
    up(Qt::Key_Z);
    EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "90 48 64", "C0 00", "80 48 7F"));
}

TEST_F(PianoWindowTest, AFieldThatIsNotHexadecimalShowsTheErrorAfterTheHeldNoteEnded)
{
    down(Qt::Key_Z);
    find<QLineEdit>("Edit24")->setText(QStringLiteral("G1"));
    QStringList sentAtMessage;
    dialogs.whileMessage = [&](const QString&) {
        for (const std::string& bytes : midi.sent())
            sentAtMessage << QString::fromStdString(bytes);
    };
    up(Qt::Key_Z);
    EXPECT_EQ(dialogs.shown, QStringList{"message: エラー！"});
    // The note-off is out before the message box opens; otherwise the note would sound for as long
    // as the box stood there. No program change precedes it, as the field cannot be read.
    EXPECT_EQ(sentAtMessage, (QStringList{"C0 00", "90 48 64", "80 48 7F"}));

    midi.messages.clear();
    strike(Qt::Key_X);
    EXPECT_TRUE(midi.messages.empty());
    // One error came from Z's release, and one each from X's press and release.
    EXPECT_EQ(dialogs.shown.size(), 3);
}

TEST_F(PianoWindowTest, UntickingTheBoxWhileAKeyIsHeldStillEndsItsNote)
{
    down(Qt::Key_Z);
    find<QCheckBox>("CheckBox11")->setChecked(false);
    up(Qt::Key_Z);
    // The release finds the note its press began and sends the note-off alone, whatever the box
    // says by then.
    EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "90 48 64", "80 48 7F"));
}

// Once another window has the keyboard, the releases of the keys held go there: their notes end
// when the window loses it.
TEST_F(PianoWindowTest, LosingTheKeyboardEndsTheNotesOfTheKeysHeld)
{
    down(Qt::Key_Z);
    down(Qt::Key_X);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Both note-offs come from the loss of activation, in the order of the presses; no key release
    // was sent.
    EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "90 48 64", "C0 00", "90 4A 64", "80 48 7F", "80 4A 7F"));

    midi.messages.clear();
    QKeyEvent elsewhere(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier);
    QApplication::sendEvent(other.windowHandle(), &elsewhere);
    EXPECT_TRUE(midi.messages.empty()) << "a key of another window is not the piano's";
}

// A popup (a menu, a combo box's list) takes the keyboard without deactivating the window: a
// release there, or at the window while the popup is open, ends the note alone, and a press
// is not the piano's.
TEST_F(PianoWindowTest, WhileAPopupIsOpenAReleaseEndsTheNoteAndNothingElseSounds)
{
    down(Qt::Key_Z);
    down(Qt::Key_X);
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(40, 40);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier);
    // Z's release goes to the popup and X's to the main window, the two places where a release can
    // arrive. C and Space are then struck at the main window and must leave no trace.
    QApplication::sendEvent(popup.windowHandle(), &release);
    up(Qt::Key_X);
    strike(Qt::Key_C);
    strike(Qt::Key_Space);
    EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "90 48 64", "C0 00", "90 4A 64", "80 48 7F", "80 4A 7F"));
    // The label still names X's note; had C played, it would read E4.
    EXPECT_EQ(note(), QStringLiteral("D4"));
    // The window stayed active, so it was the releases that ended the notes and not the path for a
    // lost keyboard.
    EXPECT_TRUE(window->isActiveWindow());
}

// Destroying a shown window takes the keyboard from it: the session that would hear of it is gone
// by then, so nobody may tell it.
TEST_F(PianoWindowTest, AWindowDestroyedWhileAKeyIsHeldGoesQuietly)
{
    down(Qt::Key_Z);
    window.reset();
    // There is no note-off, and reading the record still works because the output does not go with
    // the window.
    EXPECT_THAT(midi.sent(), ElementsAre("C0 00", "90 48 64"));
}

}  // namespace
}  // namespace pomelux::test
