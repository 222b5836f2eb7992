/*
 * Drives the ten slots' pitch, length and gap bars, and the bulk controls that move them all, by
 * object name as a user would. Results are read in two places: the widgets themselves and the
 * SlotControls object of the window. Moving a bar runs its slot's handler, which rewrites the
 * label or field and selects the slot's syllable in the Score display, Edit1. Bulk controls work
 * by moving the single bars, so a bar that already has the value runs no handler. Typed lengths
 * wait in their fields until Button127 applies them.
 */
#include "score/slot_controls.h"
#include "support/main_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <array>

namespace pomelux::test {
namespace {

// The object names by which find() reaches one slot's widgets.
struct SlotNames {
    const char* pitchBar;
    const char* pitchLabel;
    const char* lengthBar;
    const char* lengthField;
    // Slots 1 to 9 have TrackBar12 to TrackBar20, but slot 10 has TrackBar24: TrackBar21 is the
    // bulk length bar and TrackBar23 the bulk gap bar.
    const char* gapBar;
};

// The names the window must carry, written out here rather than derived like the panel does.
constexpr std::array<SlotNames, 10> kSlots = {{
    // pitch bar    label      length bar    field     gap bar
    {"ScrollBar1", "Label6", "TrackBar2", "Edit14", "TrackBar12"},
    {"ScrollBar2", "Label7", "TrackBar3", "Edit15", "TrackBar13"},
    {"ScrollBar3", "Label8", "TrackBar4", "Edit16", "TrackBar14"},
    {"ScrollBar4", "Label9", "TrackBar5", "Edit17", "TrackBar15"},
    {"ScrollBar5", "Label10", "TrackBar6", "Edit18", "TrackBar16"},
    {"ScrollBar6", "Label11", "TrackBar7", "Edit19", "TrackBar17"},
    {"ScrollBar7", "Label12", "TrackBar8", "Edit20", "TrackBar18"},
    {"ScrollBar8", "Label13", "TrackBar9", "Edit21", "TrackBar19"},
    {"ScrollBar9", "Label14", "TrackBar10", "Edit22", "TrackBar20"},
    {"ScrollBar10", "Label15", "TrackBar11", "Edit23", "TrackBar24"},
}};

// The dialogs fake records a message with this prefix, so the text is compared whole.
const QString kTypedLengthMessage = QStringLiteral("message: 0～384の整数を入力してください");

class SlotsPanelTest : public MainWindowTest {
protected:
    // Slots count from 1 and the table from 0. A slot of 0 or 11 makes at() throw rather than read
    // beside the table.
    static const SlotNames& names(int slot) { return kSlots.at(static_cast<std::size_t>(slot - 1)); }

    QString label(int slot) const { return find<QLabel>(names(slot).pitchLabel)->text(); }
    QString field(int slot) const { return text(names(slot).lengthField); }
    // Replaces the whole text in one go. The field's limit of three characters applies here too,
    // so longer test values would be cut.
    void type(int slot, const QString& typed) { find<QLineEdit>(names(slot).lengthField)->setText(typed); }
    SlotControls& controls() { return window->slotControls(); }
    QLineEdit* display() const { return find<QLineEdit>("Edit1"); }

    std::vector<int> pitches() { return read(&SlotControls::pitch); }
    std::vector<int> lengths() { return read(&SlotControls::length); }
    QStringList fields() const
    {
        QStringList all;
        for (int k = 1; k <= 10; ++k)
            all << field(k);
        return all;
    }

    /// か, きゃ, ら: three slots of one, two and one characters.
    void enterThreeSyllables()
    {
        // In the display か is at position 0, きゃ at 1 and 2 and ら at 3, so the end is 4. The
        // selection checks in the tests count on these positions.
        for (const char* kana : {"Button6", "Button47", "Button39"})
            click(kana);
        ASSERT_EQ(display()->text(), QStringLiteral("かきゃら"));
    }

private:
    // Reads one value of all ten slots through a pointer to member; element 0 of the result is
    // slot 1.
    std::vector<int> read(int (SlotControls::*value)(int) const)
    {
        std::vector<int> all;
        for (int k = 1; k <= 10; ++k)
            all.push_back((controls().*value)(k));
        return all;
    }
};

// Also pins the ranges and page steps that the other tests rely on when they move bars to their
// ends.
TEST_F(SlotsPanelTest, ANewWindowShowsTenSlotsAtTheirDefaults)
{
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const SlotNames& n = names(k);
        auto* pitch = find<QScrollBar>(n.pitchBar);
        EXPECT_EQ(pitch->orientation(), Qt::Vertical);
        EXPECT_EQ(pitch->minimum(), 0);
        EXPECT_EQ(pitch->maximum(), 60);
        // Positions count semitones down from C6 at 0, so 24 is two octaves lower, C4, and 60 is
        // C1.
        EXPECT_EQ(pitch->value(), 24);
        EXPECT_EQ(label(k), QStringLiteral("C4"));
        auto* length = find<QSlider>(n.lengthBar);
        EXPECT_EQ(length->orientation(), Qt::Horizontal);
        EXPECT_EQ(length->maximum(), 384);
        EXPECT_EQ(length->pageStep(), 24);
        EXPECT_EQ(length->value(), 96);
        auto* lengthField = find<QLineEdit>(n.lengthField);
        EXPECT_EQ(lengthField->text(), QStringLiteral("96"));
        // Enough for 384, the longest length.
        EXPECT_EQ(lengthField->maxLength(), 3);
        // With the input method off, digits reach the field directly instead of going through kana
        // conversion.
        EXPECT_FALSE(lengthField->testAttribute(Qt::WA_InputMethodEnabled));
        auto* gap = find<QSlider>(n.gapBar);
        EXPECT_EQ(gap->maximum(), 96);
        EXPECT_EQ(gap->value(), 0);
        EXPECT_EQ(controls().pitch(k), 24);
        EXPECT_EQ(controls().length(k), 96);
        EXPECT_EQ(controls().gap(k), 0);
        // Bars have no text of their own, so assistive tools depend on this name.
        EXPECT_FALSE(pitch->accessibleName().isEmpty());
        EXPECT_FALSE(length->accessibleName().isEmpty());
        EXPECT_FALSE(lengthField->accessibleName().isEmpty());
        EXPECT_FALSE(gap->accessibleName().isEmpty());
    }
    EXPECT_EQ(slider("ScrollBar11")->value(), 24);
    EXPECT_EQ(slider("ScrollBar11")->toolTip(), QStringLiteral("音階の一括調整"));
    EXPECT_EQ(slider("TrackBar21")->value(), 96);
    EXPECT_EQ(slider("TrackBar21")->pageStep(), 6);
    EXPECT_EQ(slider("TrackBar23")->maximum(), 96);
    EXPECT_EQ(slider("TrackBar23")->pageStep(), 1);
    EXPECT_EQ(slider("TrackBar25")->maximum(), 96);
    EXPECT_EQ(controls().phraseGap(), 0);
    EXPECT_EQ(find<QLabel>("Label31")->text(), QStringLiteral("96"));
    EXPECT_EQ(find<QLabel>("Label30")->text(), QStringLiteral("0"));
    EXPECT_EQ(find<QLabel>("Label32")->text(), QStringLiteral("0"));
    EXPECT_FALSE(find<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(find<QAbstractButton>("UP")->text(), QStringLiteral("Key　↑"));
    EXPECT_EQ(find<QAbstractButton>("DOWN")->text(), QStringLiteral("Key　↓"));
    EXPECT_EQ(find<QAbstractButton>("Button127")->text(), QStringLiteral("入力数値適用"));
}

TEST_F(SlotsPanelTest, EveryControlLiesInsideTheRegionWithoutOverlappingAnother)
{
    QWidget* panel = find<QWidget>("ScrollBar1")->parentWidget();
    EXPECT_EQ(panel->geometry(), QRect(4, 400, 564, 226));
    // Direct children only: their geometries share the panel's coordinates, while deeper widgets
    // are placed relative to other parents.
    const QList<QWidget*> children = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_GE(children.size(), 50);
    // Plain captions may have no object name; their text then identifies them in a failure.
    auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? w->property("text").toString() : w->objectName()).toStdString();
    };
    for (qsizetype i = 0; i < children.size(); ++i) {
        EXPECT_TRUE(panel->rect().contains(children[i]->geometry())) << name(children[i]);
        // Starts after i, so each pair is compared once and no widget with itself.
        for (qsizetype j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry()))
                << name(children[i]) << " " << name(children[j]);
    }
    // Compared with its own parent, the widget its geometry is relative to.
    QWidget* scrollBar17 = find<QWidget>("ScrollBar17");
    EXPECT_TRUE(scrollBar17->parentWidget()->rect().contains(scrollBar17->geometry()));
}

// A slot's bar moved while the keyboard is elsewhere gives the Score display the focus with the
// slot's syllable selected; moved from the keyboard, the bar keeps the focus, or the next key
// would go to the display, and the syllable is selected all the same.
TEST_F(SlotsPanelTest, TheDisplayTakesTheFocusUnlessTheKeyboardWorksTheBar)
{
    window->show();
    window->activateWindow();
    // QApplication::focusWidget() gives a widget only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const char* kana : {"Button6", "Button11", "Button16"})  // か さ た
        click(kana);
    const struct {
        const char* focused;
        const char* bar;
        const char* focusAfter;
        const char* selected;  // the bulk bar ends on slot 10, beyond the three syllables
    } cases[] = {
        // focus before  bar moved      focus after    selected
        {"Button138", "ScrollBar2", "Edit1", "さ"},
        {"Button138", "TrackBar4", "Edit1", "た"},
        {"ScrollBar2", "ScrollBar2", "ScrollBar2", "さ"},
        {"TrackBar4", "TrackBar4", "TrackBar4", "た"},
        {"ScrollBar11", "ScrollBar11", "ScrollBar11", ""},
    };
    for (const auto& [focused, bar, focusAfter, selected] : cases) {
        SCOPED_TRACE(bar);
        find<QWidget>(focused)->setFocus();
        // Clears the previous row's selection, so what is selected afterwards comes from this key
        // press.
        display()->deselect();
        // The key is sent straight to the bar, whoever has the focus. That is how the first two
        // rows move a bar while Button138 is focused.
        QTest::keyClick(find<QWidget>(bar), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), focusAfter);
        EXPECT_EQ(display()->selectedText(), QString::fromUtf8(selected));
    }
}

TEST_F(SlotsPanelTest, PitchLabelsNameTheBarInTheNamingTickedAtTheMove)
{
    struct Case {
        bool solfege;
        int position;
        const char* label;
    };
    // Each position differs from the one before it, and the first from the default 24. A repeated
    // position would emit no change, and the label would keep its old naming. Position 18 is six
    // semitones above C4, hence ファ#4.
    const Case cases[] = {
        // ドレミ表示  position  label
        {true, 0, "ド6"},
        {true, 60, "ド1"},
        {false, 0, "C6"},
        {false, 60, "C1"},
        {true, 18, "ファ#4"},
    };
    auto* solfege = find<QCheckBox>("CheckBox1");
    for (const Case& c : cases) {
        // Ticked before the bar moves, because the label takes the naming in force at the move.
        solfege->setChecked(c.solfege);
        slider("ScrollBar3")->setValue(c.position);
        EXPECT_EQ(label(3).toStdString(), c.label) << c.position;
        EXPECT_EQ(controls().pitch(3), c.position);
    }
    EXPECT_EQ(label(2), QStringLiteral("C4"));
}

TEST_F(SlotsPanelTest, TickingDoReMiRenamesNoLabelUntilItsBarMoves)
{
    controls().setPitch(1, 0);
    auto* solfege = find<QCheckBox>("CheckBox1");
    solfege->setChecked(true);
    EXPECT_EQ(label(1), QStringLiteral("C6"));
    EXPECT_EQ(label(2), QStringLiteral("C4"));
    // One semitone below C6, and a real change, so the label is written again in the new naming.
    controls().setPitch(1, 1);
    EXPECT_EQ(label(1), QStringLiteral("シ5"));
    EXPECT_EQ(label(2), QStringLiteral("C4"));
    solfege->setChecked(false);
    EXPECT_EQ(label(1), QStringLiteral("シ5"));
    controls().setPitch(1, 1);  // no real change: no handler, no renaming
    EXPECT_EQ(label(1), QStringLiteral("シ5"));
}

// Position 0 is the highest note, so UP lowers the numbers and DOWN raises them. A slot at its end
// stays there while the others still move.
TEST_F(SlotsPanelTest, KeyStepsMoveEverySlotAndStopAtTheEnds)
{
    controls().setPitch(1, 0);
    controls().setPitch(2, 10);
    click("UP");
    // Slot 1 is held at 0, slot 2 goes from 10 to 9 and the untouched ones from 24 to 23.
    EXPECT_EQ(pitches(), (std::vector<int>{0, 9, 23, 23, 23, 23, 23, 23, 23, 23}));
    EXPECT_EQ(label(1), QStringLiteral("C6"));
    EXPECT_EQ(label(3), QStringLiteral("C#4"));  // the handler ran for the moved bars

    controls().setPitch(1, 60);
    controls().setPitch(2, 59);
    click("DOWN");
    // Slot 1 is held at 60, slot 2 goes from 59 to 60 and the others return from 23 to 24.
    EXPECT_EQ(pitches(), (std::vector<int>{60, 60, 24, 24, 24, 24, 24, 24, 24, 24}));
    EXPECT_EQ(label(2), QStringLiteral("C1"));
}

TEST_F(SlotsPanelTest, LengthStepsMoveEverySlotAndStopAtTheEnds)
{
    controls().setLength(1, 0);
    controls().setLength(2, 384);
    // Takes one off each length: slot 1 is held at 0 and the untouched slots go from 96 to 95.
    click("Button150");
    EXPECT_EQ(lengths(), (std::vector<int>{0, 383, 95, 95, 95, 95, 95, 95, 95, 95}));
    EXPECT_EQ(field(2), QStringLiteral("383"));
    controls().setLength(2, 384);
    // Adds one: slot 1 leaves 0, slot 2 is held at 384 and the others are back at 96.
    click("Button151");
    EXPECT_EQ(lengths(), (std::vector<int>{1, 384, 96, 96, 96, 96, 96, 96, 96, 96}));
    EXPECT_EQ(field(1), QStringLiteral("1"));
}

TEST_F(SlotsPanelTest, ApplyingTypedLengthsFailsWholeOnAnyTextThatIsNoInteger)
{
    // The first text is valid in every row, so applying slot by slot would show as a length of 100
    // before the bad text is met. The last row fails on a trailing space.
    const std::array<const char*, 3> rejected[] = {
        {"100", "abc", "50"},
        {"100", "", "50"},
        {"100", "50", "5 "},
    };
    for (const auto& typed : rejected) {
        dialogs.shown.clear();
        for (int k = 1; k <= 3; ++k)
            type(k, QString::fromUtf8(typed[static_cast<std::size_t>(k - 1)]));
        click("Button127");
        EXPECT_EQ(dialogs.shown, QStringList{kTypedLengthMessage}) << typed[1];
        // The other seven fields hold valid numbers too, yet no bar has moved.
        EXPECT_EQ(lengths(), std::vector<int>(10, 96));
        EXPECT_EQ(field(2).toStdString(), typed[1]) << "the fields keep what was typed";
    }
}

TEST_F(SlotsPanelTest, ApplyingTypedLengthsSkipsNumbersOutOfRangeAndShowsEveryBarAgain)
{
    // A number out of range skips only its own slot: 500 and -1 leave 96 in place. The rest are
    // read as integers, with $10 as hexadecimal 16, a leading space allowed before 7 and a plus
    // sign before 3.
    const char* typed[] = {"100", "500", "50", "$10", " 7", "-1", "384", "0", "96", "+3"};
    for (int k = 1; k <= 10; ++k)
        type(k, QString::fromLatin1(typed[k - 1]));
    click("Button127");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(lengths(), (std::vector<int>{100, 96, 50, 16, 7, 96, 384, 0, 96, 3}));
    // The skipped fields are rewritten too: slot 2 shows its bar's 96 again instead of the typed
    // 500.
    EXPECT_EQ(fields(), (QStringList{"100", "96", "50", "16", "7", "96", "384", "0", "96", "3"}));
}

TEST_F(SlotsPanelTest, TypingALengthChangesNothingUntilApplied)
{
    type(1, QStringLiteral("200"));
    EXPECT_EQ(controls().length(1), 96);
    click("Button127");
    EXPECT_EQ(controls().length(1), 200);
}

TEST_F(SlotsPanelTest, BulkLengthAtTheValueEverySlotHasRunsNoSlotHandler)
{
    enterThreeSyllables();
    // The bulk bar itself is still at 96, so moving it to 120 is a change for that bar but for
    // none of the slots.
    for (int k = 1; k <= 10; ++k)
        controls().setLength(k, 120);
    type(1, QStringLiteral("7"));  // a slot handler would write 120 over it
    // A caret at 1 with nothing selected is the second witness: a slot handler would move it.
    display()->setCursorPosition(1);

    slider("TrackBar21")->setValue(120);
    EXPECT_EQ(find<QLabel>("Label31")->text(), QStringLiteral("120"));
    EXPECT_EQ(field(1), QStringLiteral("7"));
    EXPECT_EQ(display()->cursorPosition(), 1);
    EXPECT_FALSE(display()->hasSelectedText());

    slider("TrackBar21")->setValue(30);
    // Now every slot changes, so every handler runs and the typed 7 is overwritten.
    EXPECT_EQ(lengths(), std::vector<int>(10, 30));
    EXPECT_EQ(fields(), QStringList(10, QStringLiteral("30")));
    EXPECT_EQ(find<QLabel>("Label31")->text(), QStringLiteral("30"));
    EXPECT_EQ(display()->cursorPosition(), 4) << "slot 10 is empty: an empty selection at the end";
    EXPECT_FALSE(display()->hasSelectedText());
}

TEST_F(SlotsPanelTest, BulkPitchSetsTheBarsInOrderAndTheSelectionEndsOnTheLastThatMoved)
{
    enterThreeSyllables();
    // Slot 2 stays at 24 and is the only one the bulk move to 10 can change.
    for (int k = 1; k <= 10; ++k)
        if (k != 2)
            controls().setPitch(k, 10);
    display()->setCursorPosition(0);

    slider("ScrollBar11")->setValue(10);
    EXPECT_EQ(pitches(), std::vector<int>(10, 10));
    // Ten semitones below C6.
    EXPECT_EQ(label(2), QStringLiteral("D5"));
    // The selection stays on slot 2, as slots 3 to 10 were already at 10 and ran no handler.
    EXPECT_EQ(display()->selectionStart(), 1);
    EXPECT_EQ(display()->selectedText(), QStringLiteral("きゃ"));

    slider("ScrollBar11")->setValue(0);
    EXPECT_EQ(pitches(), std::vector<int>(10, 0));
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(label(k), QStringLiteral("C6")) << k;
    // All ten moved this time, and slot 10 has no syllable, so the caret ends behind the last
    // character.
    EXPECT_EQ(display()->cursorPosition(), 4);
    EXPECT_FALSE(display()->hasSelectedText());

    controls().setPitch(5, 30);
    EXPECT_EQ(slider("ScrollBar11")->value(), 0) << "the bulk bar does not follow single bars";
}

TEST_F(SlotsPanelTest, BulkGapAndPhrasePauseShowTheirValues)
{
    slider("TrackBar23")->setValue(5);
    EXPECT_EQ(find<QLabel>("Label30")->text(), QStringLiteral("5"));
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(controls().gap(k), 5) << k;

    slider("TrackBar25")->setValue(40);
    EXPECT_EQ(find<QLabel>("Label32")->text(), QStringLiteral("40"));
    EXPECT_EQ(controls().phraseGap(), 40);
    // Above the maximum, so the value is held at 96, and the label shows what was kept.
    controls().setPhraseGap(500);
    EXPECT_EQ(controls().phraseGap(), 96);
    EXPECT_EQ(find<QLabel>("Label32")->text(), QStringLiteral("96"));
}

// Pitch bars, length bars and pitch labels select the slot's syllable. Gap bars put the caret
// behind it, where the pause falls: slot 1 gives 1, slot 2 gives 3 and slot 3 gives 4. Slots
// without a syllable put the caret at the end.
TEST_F(SlotsPanelTest, TouchingASlotsControlHighlightsItsSyllable)
{
    enterThreeSyllables();
    struct Case {
        const char* control;
        int position;  // -1: click the label
        int start;
        const char* selected;  // "": a caret at start
    };
    const Case cases[] = {
        // control      position  start  selected
        {"ScrollBar2", 30, 1, "きゃ"},
        {"TrackBar4", 200, 3, "ら"},
        {"Label6", -1, 0, "か"},
        {"Label7", -1, 1, "きゃ"},
        {"TrackBar12", 10, 1, ""},
        {"TrackBar13", 10, 3, ""},
        {"TrackBar14", 10, 4, ""},
        {"TrackBar24", 10, 4, ""},
        {"ScrollBar5", 30, 4, ""},
        {"TrackBar11", 10, 4, ""},
        {"Label15", -1, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Position 2 lies inside きゃ and is no expected result, so a control that did nothing would
        // be noticed.
        display()->setCursorPosition(2);
        if (c.position < 0)
            QTest::mouseClick(find<QLabel>(c.control), Qt::LeftButton);
        else
            slider(c.control)->setValue(c.position);
        // Asks the window for its focus widget, which works without the window being active.
        EXPECT_EQ(window->focusWidget(), display());
        EXPECT_EQ(display()->selectedText().toStdString(), c.selected);
        if (*c.selected) {
            EXPECT_EQ(display()->selectionStart(), c.start);
        } else {
            EXPECT_EQ(display()->cursorPosition(), c.start);
        }
    }
    // The 200 given to TrackBar4 in the table has reached the field of slot 3.
    EXPECT_EQ(field(3), QStringLiteral("200"));
}

TEST_F(SlotsPanelTest, TheSlotControlsSendNothing)
{
    // Connected first, because without an open port an empty message list would prove little.
    connectPort();
    slider("ScrollBar11")->setValue(3);
    slider("TrackBar21")->setValue(3);
    slider("TrackBar23")->setValue(3);
    click("UP");
    click("Button151");
    click("Button127");
    EXPECT_TRUE(midi.messages.empty());
}

// The field always has two digits in capitals, with a leading zero below 16.
TEST_F(SlotsPanelTest, TheInstrumentBarWritesTheProgramNumberInHexadecimal)
{
    auto* bar = slider("ScrollBar17");
    EXPECT_EQ(bar->maximum(), 127);
    EXPECT_EQ(bar->toolTip(), QStringLiteral("楽器選択"));
    bar->setValue(10);
    EXPECT_EQ(text("Edit24"), QStringLiteral("0A"));
    bar->setValue(127);
    EXPECT_EQ(text("Edit24"), QStringLiteral("7F"));
    // Limited to 127, where the bar already stands, so the text stays as it was.
    bar->setValue(500);
    EXPECT_EQ(text("Edit24"), QStringLiteral("7F"));
    bar->setValue(0);
    EXPECT_EQ(text("Edit24"), QStringLiteral("00"));
}

}  // namespace
}  // namespace pomelux::test
