/*
 * Works the sound panel's bars, effect list, fields and buttons and compares the MIDI messages
 * that come out, written as hex text. Most tests connect the port, set a control and then read
 * three things: the messages recorded, the label or field that mirrors the control, and the errors
 * shown. The recording accumulates, so a test clears it before the step it wants to measure. Start
 * positions, layout and accessible names are checked on the same window without moving a control.
 */
#include "sound/variation_effect_table.h"
#include "support/main_window_fixture.h"
#include "ui/block_aware_scroll_bar.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>

#include <string>
#include <vector>

namespace pomelux::test {
namespace {

using Texts = std::vector<std::string>;

// The form in which the fake dialogs record a message box: its kind, then its text.
const QString kError = QStringLiteral("message: エラー！");

class SoundPanelTest : public MainWindowTest {
protected:
    QString label(const char* objectName) const { return find<QLabel>(objectName)->text(); }
    // Replaces the whole text at once, without key events; Qt emits textChanged for this but not
    // textEdited.
    void type(const char* objectName, const QString& typed) { find<QLineEdit>(objectName)->setText(typed); }

    /// As the user picks item `index` from the effect list.
    void chooseEffect(int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the
        // user, so the signal is sent by hand after the index is in place.
        auto* list = find<QComboBox>("ComboBox2");
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    /// The three channels' copies of a controller message: "5B 64" gives B0, B1 and B9 5B 64.
    static Texts onThreeChannels(const std::string& data)
    {
        // B0, B1 and B9 are control changes on MIDI channels 1, 2 and 10.
        return {"B0 " + data, "B1 " + data, "B9 " + data};
    }
};

TEST_F(SoundPanelTest, ANewWindowShowsTheControlsAtTheirDesignedStart)
{
    const struct {
        const char* bar;
        int min;
        int max;
        int value;
        const char* display;  // nullptr: none
        const char* shown;
    } cases[] = {
        // bar           min  max  start  display    text
        {"ScrollBar12", 0, 127, 127, "Label28", "127"},
        {"ScrollBar13", 0, 127, 0, "Label24", "0"},
        {"ScrollBar14", 0, 127, 0, "Label27", "0"},
        {"ScrollBar15", 0, 127, 0, "Label33", "0"},
        {"ScrollBar16", 1, 127, 64, "Label37", "64"},
        {"ScrollBar18", 0, 3, 2, "Label38", "2"},
        {"ScrollBar28", 0, 127, 0, "Label5", "0"},
        {"ScrollBar29", 0, 127, 0, nullptr, nullptr},
        {"TrackBar22", 0, 127, 30, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar);
        QAbstractSlider* bar = slider(c.bar);
        EXPECT_EQ(bar->minimum(), c.min);
        EXPECT_EQ(bar->maximum(), c.max);
        EXPECT_EQ(bar->value(), c.value);
        if (c.display) {
            EXPECT_EQ(label(c.display), QString::fromUtf8(c.shown));
        }
    }
    // A single step of 0 means that the arrow keys do not move the volume.
    auto* volume = find<QSlider>("TrackBar22");
    EXPECT_EQ(volume->orientation(), Qt::Vertical);
    EXPECT_TRUE(volume->invertedAppearance()) << "0 at the top";
    EXPECT_EQ(volume->singleStep(), 0);
    EXPECT_EQ(find<QScrollBar>("ScrollBar13")->orientation(), Qt::Horizontal);

    auto* list = find<QComboBox>("ComboBox2");
    // Stops the test on a wrong count, because the loop below uses the list's own count to index
    // the table.
    ASSERT_EQ(list->count(), 83);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->itemText(i).toStdString(), VariationEffectTable.at(static_cast<std::size_t>(i)).name);
    // The placeholder is displayed only while no item is selected, so the index has to start at
    // -1.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->placeholderText(), QStringLiteral("エフェクト選択→適用"));
    EXPECT_EQ(list->maxVisibleItems(), 25);
    EXPECT_EQ(text("Edit2"), QString());
    EXPECT_EQ(text("Edit3"), QString());
    // Three digits admit numbers up to 999, so the length alone does not keep a value within 0 to
    // 127; that is checked when the field is used.
    EXPECT_EQ(find<QLineEdit>("Edit2")->maxLength(), 3);
    EXPECT_EQ(find<QLineEdit>("Edit3")->maxLength(), 2);
    // With input methods off, no Japanese text can be composed in a field meant for a number.
    EXPECT_FALSE(find<QLineEdit>("Edit2")->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(text("Edit27"), QStringLiteral("0"));
    EXPECT_EQ(find<QLineEdit>("Edit27")->maxLength(), 3);

    const std::pair<const char*, const char*> captions[] = {
        {"Button116", "適用"},      {"Button114", "GM ON"},    {"Button115", "GM OFF"}, {"Button119", "XG ON"},
        {"RadioButton4", "flat"},  {"RadioButton5", "jazz"},  {"RadioButton6", "pops"}, {"RadioButton7", "rock"},
        {"RadioButton8", "classic"},
    };
    // Looked up through the common base class, since the table mixes push buttons and radio
    // buttons.
    for (auto [name, caption] : captions)
        EXPECT_EQ(find<QAbstractButton>(name)->text(), QString::fromUtf8(caption)) << name;
    EXPECT_TRUE(find<QRadioButton>("RadioButton4")->isChecked());
    EXPECT_EQ(find<QWidget>("Panel1")->property("title").toString(), QStringLiteral("エフェクト（バリエーション）"));
    EXPECT_EQ(find<QWidget>("Panel4")->property("title").toString(), QStringLiteral("エフェクト"));
    EXPECT_EQ(find<QWidget>("RadioGroup1")->property("title").toString(), QStringLiteral(" EQ TYPE "));
    find<QWidget>("Panel8");

    connectPort();
    EXPECT_TRUE(midi.messages.empty()) << "nothing reaches the module until a control is operated";
}

TEST_F(SoundPanelTest, TheControlsFillTheirRegionWithoutOverlapping)
{
    QWidget* region = find<QWidget>("Panel1")->parentWidget();
    EXPECT_EQ(region->geometry(), QRect(572, 4, 331, 230));
    // A name for the failure message: widgets without an object name, such as plain labels, are
    // told by their text.
    auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? w->property("text").toString() : w->objectName()).toStdString();
    };
    const QList<QWidget*> parents{region, find<QWidget>("Panel1"), find<QWidget>("Panel4"), find<QWidget>("Panel8"),
                                  find<QWidget>("RadioGroup1")};
    for (QWidget* parent : parents) {
        // Direct children only, because geometry() is relative to the parent. The panels' own
        // contents get their turn when the loop reaches each panel.
        const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < children.size(); ++i) {
            EXPECT_TRUE(parent->rect().contains(children[i]->geometry())) << name(children[i]);
            // Starting at i + 1 compares each pair once. Widgets may touch: rectangles at x 0 and
            // x 10, both 10 wide, do not intersect.
            for (qsizetype j = i + 1; j < children.size(); ++j)
                EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry()))
                    << name(children[i]) << " " << name(children[j]);
        }
    }
}

TEST_F(SoundPanelTest, ControlsAreNamedByTheirCaptionOrHint)
{
    // Button116 has a caption for its name and a longer text for its description, while ComboBox2,
    // without a caption, gives the same text for both.
    const struct {
        const char* objectName;
        const char* name;
        const char* description;
    } cases[] = {
        // objectName     accessible name       description
        {"ComboBox2", "エフェクト一覧", "エフェクト一覧"},
        {"Edit2", "MSB", ""},
        {"Edit3", "LSB", ""},
        {"Button116", "適用", "エフェクト指定システムエクスクルーシヴ送信"},
        {"ScrollBar12", "エフェクト適用量", "エフェクト適用量"},
        {"ScrollBar13", "リバーブ", ""},
        {"ScrollBar16", "RATE", ""},
        {"ScrollBar18", "TYPE", ""},
        {"TrackBar22", "音量", ""},
        {"ScrollBar29", "CC", "コントロールチェンジ"},
        {"Edit27", "CC番号", ""},
        {"ScrollBar28", "適用量", "適用量"},
        {"RadioButton8", "classic", ""},
        {"Button119", "XG ON", ""},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(find<QWidget>(c.objectName));
        ASSERT_NE(accessible, nullptr) << c.objectName;
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name) << c.objectName;
        EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), c.description) << c.objectName;
    }
}

TEST_F(SoundPanelTest, EachBarReachesItsCommandAndItsLabelFollows)
{
    connectPort();
    // The rows run in order on one window, and a row works only if its position differs from where
    // the bar stands. TrackBar22 starts at 30, so it goes to 0 and 127 before coming back to 30.
    // It sends 127 minus its position: 30 gives 97, which is 61 hex. ScrollBar16 and ScrollBar18
    // send three messages for each channel, where controllers 63 and 62 select a parameter and 06
    // carries its value.
    const struct {
        const char* bar;
        int position;
        Texts sent;
        const char* display;
    } cases[] = {
        {"ScrollBar13", 100, onThreeChannels("5B 64"), "Label24"},
        {"ScrollBar14", 1, onThreeChannels("5D 01"), "Label27"},
        {"ScrollBar15", 127, onThreeChannels("01 7F"), "Label33"},
        {"ScrollBar16", 1,
         {"B0 63 70", "B0 62 04", "B0 06 01", "B1 63 70", "B1 62 04", "B1 06 01", "B9 63 70", "B9 62 04", "B9 06 01"},
         "Label37"},
        {"ScrollBar18", 3,
         {"B0 63 70", "B0 62 03", "B0 06 03", "B1 63 70", "B1 62 03", "B1 06 03", "B9 63 70", "B9 62 03", "B9 06 03"},
         "Label38"},
        {"ScrollBar12", 5, onThreeChannels("5E 05"), "Label28"},
        {"TrackBar22", 0, onThreeChannels("07 7F"), nullptr},
        {"TrackBar22", 127, onThreeChannels("07 00"), nullptr},
        {"TrackBar22", 30, onThreeChannels("07 61"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bar) + " to " + std::to_string(c.position));
        // Drops the messages of the row before, so that each comparison sees one move only.
        midi.messages.clear();
        slider(c.bar)->setValue(c.position);
        EXPECT_EQ(midi.sent(), c.sent);
        if (c.display) {
            EXPECT_EQ(label(c.display), QString::number(c.position));
        }
    }
    // ScrollBar16 has stood at 1 since its row above, so the three messages of the last TrackBar22
    // row are still the only ones recorded.
    slider("ScrollBar16")->setValue(1);
    EXPECT_EQ(midi.messages.size(), 3u) << "a bar set to where it stands sends nothing";
}

TEST_F(SoundPanelTest, TheEffectListFillsTheFieldsAndApplySendsThem)
{
    connectPort();
    // Item 27 fills both number fields from its table entry, in decimal.
    chooseEffect(27);  // T_FLANGER
    EXPECT_EQ(text("Edit2"), QStringLiteral("107"));
    EXPECT_EQ(text("Edit3"), QStringLiteral("0"));
    // The last item carries no effect and has to leave the fields as the choice before it set
    // them.
    chooseEffect(82);  // blank
    EXPECT_EQ(text("Edit2"), QStringLiteral("107"));
    // Typed values replace the listed ones: 71 is 47 hex and 16 is 10 hex, the pair seen in the
    // first exclusive message below.
    type("Edit2", QStringLiteral("71"));
    type("Edit3", QStringLiteral("16"));
    EXPECT_TRUE(midi.messages.empty()) << "choosing and typing send nothing";

    // Away from 127, so that the bar's return to full amount can be seen after applying.
    slider("ScrollBar12")->setValue(64);
    midi.messages.clear();
    click("Button116");
    // The order counts: a full effect amount on the first channel, then the effect's type, then
    // the exclusive message ending in 01 7F, and after them the amounts for the channels. The B1
    // and B9 copies are expected twice, with the bar moving from 64 to 127 along the way.
    EXPECT_EQ(midi.sent(), (Texts{"B0 5E 7F", "F0 43 10 4C 02 01 40 47 10 F7", "F0 43 10 4C 02 01 5A 01 7F F7",
                                  "B0 5E 7F", "B1 5E 7F", "B9 5E 7F", "B1 5E 7F", "B9 5E 7F"}));
    EXPECT_EQ(slider("ScrollBar12")->value(), 127);
    EXPECT_EQ(label("Label28"), QStringLiteral("127"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(SoundPanelTest, ApplyRefusesAFieldThatIsNotADataByte)
{
    connectPort();
    slider("ScrollBar12")->setValue(64);
    // An empty field holds no number, and 200 fits the field's three digits but exceeds 127, the
    // largest data byte.
    for (const char* msb : {"", "200"}) {
        SCOPED_TRACE(msb);
        midi.messages.clear();
        dialogs.shown.clear();
        type("Edit2", QString::fromUtf8(msb));
        type("Edit3", QStringLiteral("0"));
        click("Button116");
        // The first amount message goes out before the fields are examined, so it is expected even
        // here. The refusal then stops the exclusive messages and leaves the bar and its label at
        // 64.
        EXPECT_EQ(midi.sent(), Texts{"B0 5E 7F"});
        EXPECT_EQ(dialogs.shown, QStringList{kError});
        EXPECT_EQ(slider("ScrollBar12")->value(), 64);
        EXPECT_EQ(label("Label28"), QStringLiteral("64"));
    }
}

TEST_F(SoundPanelTest, TheFreeControllerSendsTheTypedNumberAndTheNumberBarZeroesItFirst)
{
    connectPort();
    // Controller 7 at position 100, which is 64 hex, gives the 07 64 expected below.
    type("Edit27", QStringLiteral("7"));
    slider("ScrollBar28")->setValue(100);
    EXPECT_EQ(midi.sent(), onThreeChannels("07 64"));
    EXPECT_EQ(label("Label5"), QStringLiteral("100"));
    midi.messages.clear();

    // The zero still goes to controller 7, the number typed before, and only afterwards does the
    // field change to 10. With the order reversed, 0A 00 would be sent and controller 7 would stay
    // at 100. Resetting ScrollBar28 as part of this adds no messages of its own.
    slider("ScrollBar29")->setValue(10);
    EXPECT_EQ(midi.sent(), onThreeChannels("07 00"));
    EXPECT_EQ(label("Label5"), QStringLiteral("0"));
    EXPECT_EQ(text("Edit27"), QStringLiteral("10"));
    EXPECT_EQ(slider("ScrollBar28")->value(), 0);

    midi.messages.clear();
    // 128 is 80 hex, the first value with the high bit set that marks a status byte.
    type("Edit27", QStringLiteral("128"));
    // The bar stands at 0 after the move above, so 9 is a real change and reaches the handler,
    // which leaves the label alone when it refuses.
    slider("ScrollBar28")->setValue(9);
    EXPECT_TRUE(midi.messages.empty()) << "a number the module would read as a status byte is refused";
    EXPECT_EQ(dialogs.shown, QStringList{kError});
    EXPECT_EQ(label("Label5"), QStringLiteral("0"));
}

/// Where the arrow that steps `bar` up is.
QPoint addArrow(QScrollBar* bar)
{
    // QScrollBar's own initStyleOption is protected, so the option is filled from the public
    // getters. initFrom covers only what any widget has; the style also needs the range, position,
    // page step and orientation to place the arrow.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->value();
    option.pageStep = bar->pageStep();
    // In the bar's own coordinates, as QTest's mouse functions expect.
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).center();
}

// The box takes the release of the held arrow: the bar must stop stepping, or each step behind
// the box would fail again and open another box.
TEST_F(SoundPanelTest, AFailedStepOfAHeldArrowStopsTheBarStepping)
{
    // The arrows are pressed with real mouse events at positions the style works out, so the
    // window has to be laid out and visible.
    window->show();
    connectPort();
    auto* held = find<BlockAwareScrollBar>("ScrollBar13");
    // First the ordinary case: a press starts the repeating, the release ends it, and the value 1
    // shows that the press itself made a single step.
    QTest::mousePress(held, Qt::LeftButton, {}, addArrow(held));
    EXPECT_TRUE(held->repeating()) << "a held arrow steps on";
    QTest::mouseRelease(held, Qt::LeftButton, {}, addArrow(held));
    EXPECT_FALSE(held->repeating());
    EXPECT_EQ(held->value(), 1);

    auto* value = find<BlockAwareScrollBar>("ScrollBar28");
    type("Edit27", QStringLiteral("128"));
    // Starts as true, so the check also fails if no message box was opened at all.
    bool repeatingBehindTheBox = true;
    // Runs while the error is being shown. A real modal dialog blocks the main window as a message
    // box would, which is the event the bar has to react to; the state is read before the dialog
    // goes out of scope.
    dialogs.whileMessage = [&](const QString&) {
        QDialog box(window.get());
        box.setModal(true);
        box.show();
        repeatingBehindTheBox = value->repeating();
    };
    // No release follows, just as when the box swallows it. The one step moves the bar to 1 and
    // gives one error; a bar that went on stepping would add to both.
    QTest::mousePress(value, Qt::LeftButton, {}, addArrow(value));
    EXPECT_FALSE(repeatingBehindTheBox);
    EXPECT_FALSE(value->repeating());
    EXPECT_EQ(value->value(), 1);
    EXPECT_EQ(dialogs.shown, QStringList{kError});
    EXPECT_EQ(label("Label5"), QStringLiteral("0"));
}

TEST_F(SoundPanelTest, EqTypesSendOnlyWhenTheSelectionMoves)
{
    connectPort();
    // RadioButton4 is checked at the start, so jazz has to come first for the click on flat to be
    // a change. The two messages differ only in the byte before F7, 01 for jazz and 00 for flat.
    click("RadioButton5");  // jazz
    click("RadioButton4");  // flat
    click("RadioButton4");  // flat again
    EXPECT_EQ(midi.sent(), (Texts{"F0 43 10 4C 02 40 00 01 F7", "F0 43 10 4C 02 40 00 00 F7"}));
    // Read from the pacer after the whole sequence, so a change in the waiting shows here even if
    // the messages stay the same.
    EXPECT_EQ(pacer.now(), 300);
}

TEST_F(SoundPanelTest, SystemButtonsSendTheirResets)
{
    connectPort();
    click("Button114");
    click("Button115");
    click("Button119");
    // The first two are the universal General MIDI on and off messages, where 7F addresses any
    // device; the third is the XG system on.
    EXPECT_EQ(midi.sent(), (Texts{"F0 7E 7F 09 01 F7", "F0 7E 7F 09 02 F7", "F0 43 10 4C 00 00 7E 00 F7"}));
}

TEST_F(SoundPanelTest, ConnectMovesTheEffectBarsBackAndTheirLabelsFollow)
{
    // Moved away from their start before the port is connected. The comparison below begins with
    // the messages of the connect, so these moves must have sent nothing.
    const std::pair<const char*, int> moved[] = {{"ScrollBar13", 9}, {"ScrollBar16", 100}, {"ScrollBar18", 0},
                                                 {"TrackBar22", 0}, {"ScrollBar12", 3}};
    for (auto [bar, position] : moved)
        slider(bar)->setValue(position);
    click("Button48");
    // Three zeros on the first channel come first. The rest are the bars' own messages as they
    // return: ScrollBar13 from 9 to 0, ScrollBar16 from 100 to 64, which is 40 hex, and
    // ScrollBar18 from 0 to 2. ScrollBar14 and ScrollBar15 were at 0 already, so setting them adds
    // nothing.
    EXPECT_EQ(midi.sent(), (Texts{"B0 5B 00", "B0 5D 00", "B0 01 00", "B0 5B 00", "B1 5B 00", "B9 5B 00",
                                  "B0 63 70", "B0 62 04", "B0 06 40", "B1 63 70", "B1 62 04", "B1 06 40",
                                  "B9 63 70", "B9 62 04", "B9 06 40", "B0 63 70", "B0 62 03", "B0 06 02",
                                  "B1 63 70", "B1 62 03", "B1 06 02", "B9 63 70", "B9 62 03", "B9 06 02"}));
    const std::pair<const char*, const char*> labels[] = {
        {"Label24", "0"}, {"Label27", "0"}, {"Label33", "0"}, {"Label37", "64"}, {"Label38", "2"}, {"Label28", "3"}};
    for (auto [name, shown] : labels)
        EXPECT_EQ(label(name), QString::fromUtf8(shown)) << name;
    EXPECT_EQ(slider("TrackBar22")->value(), 0) << "volume keeps its position";
    EXPECT_EQ(slider("ScrollBar12")->value(), 3) << "so does the effect amount";
}

}  // namespace
}  // namespace pomelux::test
