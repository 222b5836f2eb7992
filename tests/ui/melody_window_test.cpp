/*
 * Checks the panel that generates random melodies: its layout and defaults, the labels that echo
 * its bars, and what a click on the generate button does to the ten pitch bars and ten length bars
 * elsewhere in the window. Because the outcome is random, the tests repeat the click and check
 * bounds or permitted values instead of exact results. Two bars set the centre and spread of the
 * pitches, two more set the lengths, and a checkbox decides whether lengths are touched at all.
 */
#include "score/note_names.h"
#include "support/main_window_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>

namespace pomelux::test {
namespace {

// This array and the three after it run in parallel: index k picks the pitch bar, pitch label,
// length field and length bar of the same syllable. Index 0, for instance, is ScrollBar1, Label6,
// Edit14 and TrackBar2. A change of order in one must be made in all four.
const char* const kPitchBars[] = {"ScrollBar1", "ScrollBar2", "ScrollBar3", "ScrollBar4", "ScrollBar5",
                                  "ScrollBar6", "ScrollBar7", "ScrollBar8", "ScrollBar9", "ScrollBar10"};
const char* const kPitchLabels[] = {"Label6",  "Label7",  "Label8",  "Label9",  "Label10",
                                    "Label11", "Label12", "Label13", "Label14", "Label15"};
const char* const kLengthFields[] = {"Edit14", "Edit15", "Edit16", "Edit17", "Edit18",
                                     "Edit19", "Edit20", "Edit21", "Edit22", "Edit23"};
const char* const kLengthBars[] = {"TrackBar2", "TrackBar3", "TrackBar4", "TrackBar5",  "TrackBar6",
                                   "TrackBar7", "TrackBar8", "TrackBar9", "TrackBar10", "TrackBar11"};

class MelodyPanelTest : public MainWindowTest {
protected:
    // Reaches the panel as the parent of its generate button, so the button has to stay a direct
    // child of the panel.
    QWidget* panel() const { return find<QWidget>("Button154")->parentWidget(); }
    QString label(const char* name) const { return find<QLabel>(name)->text(); }
};

TEST_F(MelodyPanelTest, FillsItsRegionWithTheBarsAtTheirDefaults)
{
    EXPECT_EQ(panel()->geometry(), QRect(376, 630, 192, 119));
    EXPECT_EQ(panel()->property("title").toString(), QStringLiteral("メロディ生成調整"));
    const struct {
        const char* name;
        Qt::Orientation orientation;
        int min;
        int max;
        int value;
        const char* hint;
    } bars[] = {
        // bar          orientation     range   initial  hint
        {"ScrollBar19", Qt::Vertical, 1, 60, 26, "軸になる音階の調整"},
        {"ScrollBar20", Qt::Horizontal, 4, 60, 20, "音階の変化率"},
        {"ScrollBar21", Qt::Horizontal, 1, 10, 6, "発声時間の長さ"},
        {"ScrollBar22", Qt::Horizontal, 2, 6, 3, "発声時間の変化率"},
    };
    for (const auto& b : bars) {
        // Adds the bar's name to any failure inside the loop, since the checks themselves look the
        // same for the four bars.
        SCOPED_TRACE(b.name);
        auto* bar = find<QScrollBar>(b.name);
        EXPECT_EQ(bar->orientation(), b.orientation);
        EXPECT_EQ(bar->minimum(), b.min);
        EXPECT_EQ(bar->maximum(), b.max);
        EXPECT_EQ(bar->value(), b.value);
        EXPECT_EQ(bar->toolTip(), QString::fromUtf8(b.hint));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(b.hint)) << "named by its hint";
    }
    EXPECT_EQ(label("Label41"), QStringLiteral("26"));
    EXPECT_EQ(label("Label39"), QStringLiteral("20"));
    auto* generate = find<QAbstractButton>("Button154");
    EXPECT_EQ(generate->text(), QStringLiteral("メロディ生成"));
    EXPECT_EQ(generate->toolTip(), QStringLiteral("ランダムにメロディを生成します"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(generate)->text(QAccessible::Name),
              QStringLiteral("メロディ生成"));
    auto* lengths = find<QCheckBox>("CheckBox3");
    EXPECT_EQ(lengths->text(), QStringLiteral("発声時間も生成"));
    EXPECT_FALSE(lengths->isChecked());

    // Direct children only, because a widget's geometry is relative to its parent; deeper
    // descendants could not be compared with the panel's rectangle or with one another.
    const QList<QWidget*> children = panel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        EXPECT_TRUE(panel()->rect().contains(child->geometry())) << child->objectName().toStdString();
        for (QWidget* other : children) {
            if (other != child) {
                EXPECT_FALSE(child->geometry().intersects(other->geometry()))
                    << child->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
            }
        }
    }
}

TEST_F(MelodyPanelTest, CentreAndRateShowTheirPositions)
{
    slider("ScrollBar19")->setValue(60);
    slider("ScrollBar20")->setValue(4);
    EXPECT_EQ(label("Label41"), QStringLiteral("60"));
    EXPECT_EQ(label("Label39"), QStringLiteral("4"));
    slider("ScrollBar19")->setValue(0);  // clamps to 1
    EXPECT_EQ(label("Label41"), QStringLiteral("1"));
}

// The expected bounds fit the centre minus half the rate and the centre plus half the rate less 2.
// Centre 26 with rate 20 gives 16 to 34, and 60 with 4 gives 58 to 60. Centre 1 with rate 60 would
// start at -29, so the lower end is held at 0 and the upper is 29.
TEST_F(MelodyPanelTest, GeneratingMovesEveryPitchBarWithinTheCentresRangeAndSendsNothing)
{
    const struct {
        int centre;
        int rate;
        int lowest;
        int highest;
    } cases[] = {
        // X   R   pitches within
        {26, 20, 16, 34},
        {60, 4, 58, 60},
        {1, 60, 0, 29},
    };
    // Connected first, so that the empty message list at the end means generating is silent and
    // not that there was no port to send to.
    connectPort();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre);
        slider("ScrollBar19")->setValue(c.centre);
        slider("ScrollBar20")->setValue(c.rate);
        // Twenty runs over ten bars sample 200 pitches per case, which makes a wrong bound likely
        // to show.
        for (int run = 0; run < 20; ++run) {
            click("Button154");
            for (int k = 0; k < 10; ++k) {
                const int pitch = slider(kPitchBars[k])->value();
                EXPECT_GE(pitch, c.lowest);
                EXPECT_LE(pitch, c.highest);
                // at() checks its index, so a pitch outside the table raises an exception instead
                // of reading past the end.
                EXPECT_EQ(label(kPitchLabels[k]).toStdString(), NoteNameTable().at(static_cast<std::size_t>(pitch)))
                    << "the pitch label follows its bar";
                // The length checkbox is off by default, so the lengths must stay at their initial
                // 96.
                EXPECT_EQ(text(kLengthFields[k]), QStringLiteral("96"));
            }
        }
    }
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MelodyPanelTest, WithItsBoxTickedTheLengthsAndTheirFieldsFollowToo)
{
    find<QCheckBox>("CheckBox3")->setChecked(true);
    for (int run = 0; run < 20; ++run) {
        click("Button154");
        for (int k = 0; k < 10; ++k) {
            const int length = slider(kLengthBars[k])->value();
            // The values fit six times ScrollBar21, multiplied by a whole number from 1 up to
            // ScrollBar22. The defaults 6 and 3 give 36, 72 and 108.
            EXPECT_TRUE(length == 36 || length == 72 || length == 108) << length;
            EXPECT_EQ(text(kLengthFields[k]), QString::number(length));
        }
    }
    // By the same rule, 1 and 2 leave just 6 and 12. These are the lowest positions of both bars.
    slider("ScrollBar21")->setValue(1);
    slider("ScrollBar22")->setValue(2);
    click("Button154");
    for (const char* bar : kLengthBars)
        EXPECT_TRUE(slider(bar)->value() == 6 || slider(bar)->value() == 12) << bar;
}

}  // namespace
}  // namespace pomelux::test
