#include "support/main_window_fixture.h"
#include "support/paint_counter.h"
#include "ui/phrase_panel.h"
#include "ui/piano_roll_widget.h"
#include "ui/performance_marks.h"
#include "ui/piano_roll_window.h"
#include "ui/widgets.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>

#include <utility>
#include <vector>

namespace pomelux::test {
namespace {

using Range = std::pair<int, int>;  // start, length of the selection
constexpr Range kNone{-1, 0};

// A syllable is shown a moment after its report, from a timer: lets it come due, as the real
// pacer's waits do.
void settle()
{
    QTest::qSleep(PerformanceMarks::kShowAfterMs + 2);
    QCoreApplication::processEvents();
}

Range selectionOf(const QLineEdit* edit)
{
    return edit->hasSelectedText() ? Range{edit->selectionStart(), edit->selectedText().size()} : kNone;
}

// か (one character), きゃ (two), さ: the marks at each of the read-aloud's event-processing points.
class SungMarks : public MainWindowTest {
protected:
    void SetUp() override
    {
        connectPort();
        for (const char* kana : {"Button6", "Button47", "Button11"})
            click(kana);
        pacer.inEveryWait(settle);
        pacer.atEveryPoint([this](int) {
            edit1.push_back(selectionOf(find<QLineEdit>("Edit1")));
            labels.push_back(markedLabel());
        });
    }

    // The pitch label drawn as sung, by its objectName; empty when none is.
    QString markedLabel() const
    {
        QString marked;
        for (int k = 6; k <= 15; ++k) {
            const auto* label = find<QLabel>(QStringLiteral("Label%1").arg(k).toLatin1().constData());
            if (label->palette().color(QPalette::Window) != QColor(Qt::yellow))
                marked += label->objectName();
        }
        return marked;
    }

    void expectCleared()
    {
        EXPECT_EQ(selectionOf(find<QLineEdit>("Edit1")), kNone);
        EXPECT_EQ(markedLabel(), QString());
        EXPECT_FALSE(window->pianoRoll().roll().cursorRunning());
    }

    std::vector<Range> edit1;
    std::vector<QString> labels;
};

TEST_F(SungMarks, EachSyllableIsSelectedInTheScoreDisplayWhileItSingsAndTheMarkClearsAtTheEnd)
{
    click("Button117");
    // Points: after か, before きゃ's note, after きゃ, before さ's note, after さ. A syllable is
    // shown in the wait after its note, never at a point.
    EXPECT_EQ(edit1, (std::vector<Range>{{0, 1}, {0, 1}, {1, 2}, {1, 2}, {3, 1}}));
    EXPECT_EQ(labels, (std::vector<QString>{"Label6", "Label6", "Label7", "Label7", "Label8"}));
    expectCleared();
    EXPECT_EQ(text("Edit1"), QStringLiteral("かきゃさ")) << "the mark selects; it never changes the text";
}

// The mark is the display's text selection, which assistive technology reads as such.
TEST_F(SungMarks, TheSungSyllableIsTheSelectionAScreenReaderReads)
{
    std::vector<Range> read;
    pacer.atEveryPoint([&](int) {
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(find<QLineEdit>("Edit1"))->textInterface();
        int start = -1;
        int end = -1;
        if (text->selectionCount() == 1)
            text->selection(0, &start, &end);
        read.push_back(start < 0 ? kNone : Range{start, end - start});
    });
    click("Button117");
    EXPECT_EQ(read, (std::vector<Range>{{0, 1}, {0, 1}, {1, 2}, {1, 2}, {3, 1}}));
}

TEST_F(SungMarks, TheMarkClearsAfterAStop)
{
    find<QCheckBox>("CheckBox5")->setChecked(true);
    pacer.at(3, [&] { click("Button152"); });
    click("Button117");
    EXPECT_EQ(edit1.at(2), (Range{1, 2}));
    expectCleared();
}

TEST_F(SungMarks, TheMarkClearsAfterAnError)
{
    find<QLineEdit>("Edit24")->setText("G1");
    bool markedAtMessage = true;
    dialogs.whileMessage = [&](const QString&) { markedAtMessage = find<QLineEdit>("Edit1")->hasSelectedText(); };
    click("Button117");
    EXPECT_FALSE(markedAtMessage);
    expectCleared();
}

TEST_F(SungMarks, TheMarkClearsWhenTheWindowClosesMidPerformance)
{
    find<QCheckBox>("CheckBox5")->setChecked(true);
    pacer.at(4, [&] { window->close(); });
    click("Button117");
    EXPECT_EQ(edit1.at(3), (Range{1, 2}));
    expectCleared();
}

TEST_F(SungMarks, ContinuousReadingMarksThePhraseRowAndTheSyllableInItsLyricBox)
{
    click("Button122");  // phrase 1: か きゃ さ
    click("Button118");
    click("Button6");
    click("Button122");  // phrase 2: か
    std::vector<std::pair<int, Range>> rows;
    std::vector<int> rollPhrases;
    std::vector<bool> row1Bold;
    pacer.atEveryPoint([&](int) {
        row1Bold.push_back(find<QRadioButton>("RadioButton23")->font().bold());
        const PhrasePanel* panel = find<PhrasePanel>("Panel7");
        const int k = panel->sungPhrase();
        rows.push_back({k, k ? selectionOf(find<QLineEdit>(QStringLiteral("Edit%1").arg(k + 3).toLatin1().constData()))
                             : kNone});
        rollPhrases.push_back(window->pianoRoll().roll().shownPhrase());
    });
    click("Button120");
    // A point before each record's lyric shows the record before it; then the pass's end.
    EXPECT_EQ(rows, (std::vector<std::pair<int, Range>>{{0, kNone}, {1, {0, 1}}, {1, {1, 2}}, {1, {3, 1}}, {2, {0, 1}}}));
    EXPECT_EQ(rollPhrases, (std::vector<int>{0, 1, 1, 1, 2}));
    EXPECT_EQ(row1Bold, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(find<PhrasePanel>("Panel7")->sungPhrase(), 0);
    EXPECT_FALSE(find<QLineEdit>("Edit4")->hasSelectedText());
    const auto* row1 = find<QRadioButton>("RadioButton23");
    EXPECT_FALSE(row1->font().bold()) << "the row's mark is gone";
    EXPECT_EQ(window->pianoRoll().roll().shownPhrase(), 0) << "the roll shows the Score again";
}

TEST_F(SungMarks, APhraseSungByNameIsMarkedToo)
{
    window->session().InvokeByName("miku_1");
    EXPECT_EQ(edit1, (std::vector<Range>{{0, 1}, {0, 1}, {1, 2}, {1, 2}, {3, 1}}));
    expectCleared();
}

TEST_F(SungMarks, MarkingLeavesTheMessagesAndTheirTimesAsTheyWere)
{
    midi.messages.clear();
    window->pianoRoll().show();
    click("Button117");
    const auto marked = midi.messages;
    const double markedEnd = pacer.now();
    midi.messages.clear();
    window->pianoRoll().hide();
    click("Button117");
    ASSERT_EQ(marked.size(), midi.messages.size());
    for (std::size_t i = 0; i < marked.size(); ++i) {
        EXPECT_EQ(marked[i].bytes, midi.messages[i].bytes);
        EXPECT_EQ(marked[i].ms - marked.front().ms, midi.messages[i].ms - midi.messages.front().ms);
    }
    EXPECT_EQ(markedEnd - marked.front().ms, pacer.now() - midi.messages.front().ms);
}

TEST_F(SungMarks, NothingIsMarkedWhileThePerformanceIsNotFollowed)
{
    window->setPerformanceShown(false);
    click("Button117");
    EXPECT_EQ(edit1, (std::vector<Range>(5, kNone)));
    EXPECT_EQ(labels, (std::vector<QString>(5, QString())));
    window->setPerformanceShown(true);
    edit1.clear();
    click("Button117");
    EXPECT_EQ(edit1.at(2), (Range{1, 2}));
}

// A point is followed at once by a send: a syllable whose timer comes due there waits for the
// next wait, and what it marks is painted in that wait, not left over for a later point.
TEST_F(SungMarks, ASyllableDueAtAnEventProcessingPointIsShownAndPaintedInTheNextWait)
{
    window->show();
    window->pianoRoll().show();
    PaintCounter everyWidget(*QCoreApplication::instance());
    QCoreApplication::processEvents();
    std::vector<Range> atPoints;
    std::vector<int> paintsAtPoints;
    pacer.inEveryWait([] {});
    pacer.atEveryPoint([&](int) {
        const int before = everyWidget.paints;
        settle();
        paintsAtPoints.push_back(everyWidget.paints - before);
        atPoints.push_back(selectionOf(find<QLineEdit>("Edit1")));
    });
    click("Button117");
    EXPECT_EQ(atPoints, (std::vector<Range>(5, kNone))) << "nothing is shown at a point, even when due";

    atPoints.clear();
    paintsAtPoints.clear();
    pacer.inEveryWait(settle);
    click("Button117");
    EXPECT_EQ(atPoints.at(2), (Range{1, 2})) << "shown in the wait after きゃ's note";
    // The first point paints the buttons the performance locked; the marks leave nothing after.
    paintsAtPoints.erase(paintsAtPoints.begin());
    EXPECT_EQ(paintsAtPoints, (std::vector<int>(4, 0)));
}

// A mark never reaches past the text shown, however far the phrase it comes from reaches.
TEST(MarkCharacters, SelectsOnlyWhatTheTextHas)
{
    const struct {
        int start, length;
        Range selected;
    } cases[] = {{0, 1, {0, 1}}, {1, 2, {1, 1}}, {2, 1, kNone}, {5, 1, kNone}, {0, 0, kNone}, {-1, 2, kNone}};
    QLineEdit edit(QStringLiteral("かさ"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ", " << c.length);
        markCharacters(&edit, 1, 1);
        markCharacters(&edit, c.start, c.length);
        EXPECT_EQ(selectionOf(&edit), c.selected);
    }
}

}  // namespace
}  // namespace pomelux::test
