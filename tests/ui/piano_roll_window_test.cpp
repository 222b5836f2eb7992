/*
 * Checks the piano roll that belongs to the main window: keys and slot bars shape a phrase, and
 * the tests read the outcome as a layout in milliseconds and pixels, as paint events or as a
 * cursor position. A layout is fetched again after edits. Two clocks are at work: the pacer's
 * virtual time drives a performance, while the cursor's timer needs real sleeping followed by
 * processEvents(). Paints arrive through the event loop too, so pending ones are handled before a
 * count starts. The last tests save the roll as an image and close it with the main window.
 */
#include "score/slot_controls.h"
#include "support/main_window_fixture.h"
#include "support/paint_counter.h"
#include "ui/performance_marks.h"
#include "ui/piano_roll_widget.h"
#include "ui/piano_roll_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPaintEvent>
#include <QRegion>
#include <QTemporaryDir>

namespace pomelux::test {
namespace {

class PianoRollWindowTest : public MainWindowTest {
protected:
    PianoRollWindow& rollWindow() { return window->pianoRoll(); }
    PianoRollWidget& roll() { return window->pianoRoll().roll(); }

    // The ASSERT ends this helper alone: if the action is missing, the test is marked failed but
    // runs on.
    void openFromMenu()
    {
        auto* action = window->menuBar()->findChild<QAction*>(QStringLiteral("PianoRoll1"));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
};

// Checks non-blocking from three sides: the window's modal flag, no dialog recorded by the
// fixture, and a key click in the main window that still adds a bar.
TEST_F(PianoRollWindowTest, TheMenuOpensItBesideTheWindowWithoutBlockingIt)
{
    openFromMenu();
    EXPECT_TRUE(rollWindow().isVisible());
    EXPECT_FALSE(rollWindow().isModal());
    EXPECT_TRUE(rollWindow().isWindow());
    EXPECT_EQ(rollWindow().windowTitle(), QStringLiteral("ピアノロール"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "no modal dialog ran";
    click("Button6");
    EXPECT_EQ(roll().layout().bars().size(), 1u) << "the main window still works with the roll open";
}

TEST_F(PianoRollWindowTest, BarsFollowPitchLengthAndGapOfEachSlot)
{
    // Zero and non-zero lengths and gaps are mixed, because a syllable without length still gets a
    // bar, of width 0, and must not disturb the ones after it.
    const struct {
        int pitch, length, gap;
    } cases[] = {
        // pitch length gap
        {0, 0, 0},
        {24, 96, 0},
        {60, 384, 96},
        {0, 96, 96},
        {24, 0, 96},
        {60, 384, 0},
    };
    SlotControls& controls = window->slotControls();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int k = static_cast<int>(i) + 1;
        click("Button1");
        controls.setPitch(k, cases[i].pitch);
        controls.setLength(k, cases[i].length);
        controls.setGap(k, cases[i].gap);
    }
    const RollLayout layout = roll().layout();
    ASSERT_EQ(layout.bars().size(), std::size(cases));
    int previousEnd = layout.x(0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i + 1);
        const RollBar& bar = layout.bars()[i];
        // Rows go downwards as the pitch position grows: 0 is the top row and 24 lies 24 row
        // heights below it.
        EXPECT_EQ(bar.rect.y, layout.y(0) + cases[i].pitch * PianoRollWidget::kRowHeight) << "higher is further up";
        EXPECT_EQ(bar.rect.height, PianoRollWidget::kRowHeight);
        // One step is 5 ms for lengths and gaps alike: length 96 lasts 480 ms and 384 lasts 1920
        // ms.
        EXPECT_EQ(bar.noteEndMs - bar.noteMs, 5 * cases[i].length);
        EXPECT_EQ(bar.nextMs - bar.noteEndMs, 5 * cases[i].gap);
        EXPECT_EQ(bar.rect.width, layout.x(bar.noteEndMs) - layout.x(bar.noteMs));
        EXPECT_GE(bar.rect.x, previousEnd) << "each bar after the one before and its gap";
        previousEnd = bar.rect.x + bar.rect.width;
    }
    // 384 against 96 steps is a factor of 4; the tolerance allows for bar edges lying on whole
    // pixels.
    EXPECT_NEAR(layout.bars()[2].rect.width, 4 * layout.bars()[1].rect.width, 2) << "four times as long, to the pixel";
    EXPECT_EQ(layout.bars()[0].rect.width, 0);
    EXPECT_EQ(layout.pause().width, 0) << "no phrase pause";
    EXPECT_EQ(layout.x(layout.totalMs()), PianoRollWidget::kWidth - 8) << "the phrase fills the roll";
}

TEST_F(PianoRollWindowTest, FollowsEveryEditOfASlotAtOnce)
{
    for (const char* kana : {"Button6", "Button11"})
        click(kana);
    openFromMenu();
    PaintCounter counter(roll());
    // Handles the paints caused by opening the window, which would otherwise pass for a reaction
    // to the first edit.
    QCoreApplication::processEvents();
    const struct {
        const char* bar;
        int value;
    } edits[] = {{"ScrollBar2", 0}, {"TrackBar3", 200}, {"TrackBar13", 40}, {"TrackBar25", 60}};
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.bar);
        const int before = counter.paints;
        slider(edit.bar)->setValue(edit.value);
        QCoreApplication::processEvents();
        EXPECT_GT(counter.paints, before) << "repainted";
    }
    const RollLayout layout = roll().layout();
    EXPECT_EQ(layout.bars()[1].rect.y, layout.y(0));
    // 200 steps of 5 ms make 1000 ms and a gap of 40 makes 200 ms, but the phrase gap is already
    // in milliseconds, so 60 stays 60.
    EXPECT_EQ(layout.bars()[1].noteEndMs - layout.bars()[1].noteMs, 1000);
    EXPECT_EQ(layout.bars()[1].nextMs - layout.bars()[1].noteEndMs, 200);
    EXPECT_EQ(layout.totalMs() - layout.bars()[1].nextMs, 60);

    const int before = counter.paints;
    click("Button39");
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, before) << "a syllable entered";
    EXPECT_EQ(roll().layout().bars().size(), 3u);
}

TEST_F(PianoRollWindowTest, ShowsTheRecalledPhraseAfterAQuickSelect)
{
    SlotControls& controls = window->slotControls();
    click("Button1");
    click("Button47");
    controls.setPitch(1, 60);
    controls.setLength(2, 384);
    click("Button122");  // phrase 1: あ きゃ
    click("Button118");
    click("Button6");
    // Both values now differ from those stored in phrase 1, so 60 and 384 can return only through
    // the recall. Slot 2 is changed although this phrase has one syllable, because the recalled
    // one uses it: a leftover 96 would give 480 ms and not 1920.
    controls.setPitch(1, 24);
    controls.setLength(2, 96);
    ASSERT_EQ(roll().layout().bars().size(), 1u);
    click("Button155");
    const RollLayout layout = roll().layout();
    ASSERT_EQ(layout.bars().size(), 2u);
    EXPECT_EQ(layout.bars()[0].rect.y, layout.y(60));
    EXPECT_EQ(layout.bars()[1].noteEndMs - layout.bars()[1].noteMs, 5 * 384);
}

TEST_F(PianoRollWindowTest, TheCursorRunsFromEachSyllableReportAndStopsAtTheEnd)
{
    for (const char* kana : {"Button6", "Button11"})
        click(kana);
    openFromMenu();
    std::vector<double> cursors;
    std::vector<bool> running;
    // Virtual time does not make Qt timers due, so each wait of the performance sleeps for real
    // and then lets the event loop deliver them.
    pacer.inEveryWait([] {
        QTest::qSleep(PerformanceMarks::kShowAfterMs + 2);  // the syllable is shown once its timer is due
        QCoreApplication::processEvents();
    });
    pacer.atEveryPoint([&](int) {
        running.push_back(roll().cursorRunning());
        cursors.push_back(roll().cursorMs());
    });
    click("Button117");
    // Being an ASSERT, it also guarantees that cursors has the three elements read below, as both
    // vectors grow together.
    ASSERT_EQ(running, (std::vector<bool>{true, true, true}));
    // The virtual clock takes no real time: the cursor stands at the note of the syllable shown,
    // which moves in the wait after that note (the point before さ's note still shows か).
    EXPECT_NEAR(cursors[0], 100, 50);
    EXPECT_NEAR(cursors[1], 100, 50);
    // 580 ms beyond the first two, far more than the tolerance, so a cursor stuck on the first
    // syllable fails here.
    EXPECT_NEAR(cursors[2], 680, 50);
    EXPECT_FALSE(roll().cursorRunning());
    EXPECT_EQ(rollWindow().findChild<QLabel*>(QStringLiteral("PianoRollStatus"))->text(), QStringLiteral("停止中"));
}

// The window wires the roll to the pacer: a tick where side work may not run (an
// event-processing point, which a send follows at once) paints nothing.
TEST_F(PianoRollWindowTest, TheCursorSkipsTheTicksWherePaintingIsNotAllowed)
{
    for (const char* kana : {"Button6", "Button11"})
        click(kana);
    openFromMenu();
    // Captured by reference, so setting it to true later changes the answer the roll gets from
    // then on.
    bool allowed = false;
    roll().setPaintAllowed([&] { return allowed; });
    QElapsedTimer since;
    since.start();
    roll().startCursor(0, 0, since);
    PaintCounter counter(roll());
    const auto ticks = [] {
        for (int k = 0; k < 4; ++k) {
            // Sleeping past one interval makes the cursor's timer due in each round.
            QTest::qSleep(PianoRollWidget::kCursorIntervalMs + 5);
            QCoreApplication::processEvents();
        }
    };
    QCoreApplication::processEvents();
    const int before = counter.paints;
    ticks();
    EXPECT_EQ(counter.paints, before);
    allowed = true;
    ticks();
    EXPECT_GT(counter.paints, before) << "the cursor moves again where painting is allowed";
}

// The roll follows every performance also while its window is closed; its cursor only ticks while
// it can be seen, and picks up where the performance is when the window opens.
TEST_F(PianoRollWindowTest, AHiddenRollsCursorDoesNotTick)
{
    for (const char* kana : {"Button6", "Button11"})
        click(kana);
    int ticks = 0;
    // The callback doubles as a probe: the cursor asks it on a tick, so counting calls counts
    // ticks even where nothing is painted.
    roll().setPaintAllowed([&] {
        ++ticks;
        return true;
    });
    QElapsedTimer since;
    since.start();
    // Started while the window is still hidden. The cursor remains running through showing and
    // hiding; what changes is whether it ticks.
    roll().startCursor(0, 0, since);
    const auto wait = [] {
        for (int k = 0; k < 3; ++k) {
            QTest::qSleep(PianoRollWidget::kCursorIntervalMs + 5);
            QCoreApplication::processEvents();
        }
    };
    wait();
    EXPECT_EQ(ticks, 0) << "hidden";
    openFromMenu();
    wait();
    EXPECT_GT(ticks, 0) << "shown while the cursor runs";
    rollWindow().hide();
    const int shownTicks = ticks;
    wait();
    EXPECT_EQ(ticks, shownTicks) << "hidden again";
    EXPECT_TRUE(roll().cursorRunning());
}

/// The regions of the paints a widget gets.
class PaintRegions : public QObject {
public:
    // QObject removes a destroyed filter from the watched object, so this can live on the stack
    // beside a widget that outlasts it.
    explicit PaintRegions(QWidget& watched) { watched.installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

// A tick repaints one rectangle from where the cursor was to where it is, which Qt blits the
// background into at once; a region of two strips had each tick's fills cut into segments for
// Qt's thread pool. The pause, which the cursor crosses, keeps its hatch from top to bottom.
TEST_F(PianoRollWindowTest, ACursorTickRepaintsOneRectangleAndThePauseKeepsItsHatch)
{
    for (const char* kana : {"Button6", "Button11"})
        click(kana);
    window->slotControls().setLength(1, 384);
    // The largest phrase gap gives the pause enough width for the hatch check at the end.
    slider("TrackBar25")->setValue(slider("TrackBar25")->maximum());
    openFromMenu();
    QCoreApplication::processEvents();
    PaintRegions painted(roll());
    QElapsedTimer since;
    since.start();
    roll().startCursor(0, 0, since);
    QCoreApplication::processEvents();
    // The paint from starting the cursor is not a tick, so it is handled and dropped first.
    painted.regions.clear();
    for (int k = 0; k < 4; ++k) {
        QTest::qSleep(PianoRollWidget::kCursorIntervalMs + 5);
        QCoreApplication::processEvents();
    }
    // Without this the loop over the regions would pass on an empty list.
    ASSERT_FALSE(painted.regions.empty()) << "the cursor moved";
    for (const QRegion& region : painted.regions)
        EXPECT_EQ(region.rectCount(), 1) << region.boundingRect().x() << " wide " << region.boundingRect().width();

    const QImage image = roll().grab().toImage();
    const RollRect pause = roll().layout().pause();
    ASSERT_GT(pause.width, 20);
    // A row counts as hatched once one pixel within the pause has exactly the hatch colour; a row
    // blank across the whole pause fails.
    const auto hatched = [&](int y) {
        for (int x = pause.x; x < pause.x + pause.width; ++x)
            if (image.pixelColor(x, y) == QColor(0xC8, 0xC8, 0xF0))
                return true;
        return false;
    };
    for (int y = pause.y; y < pause.y + pause.height; ++y)
        EXPECT_TRUE(hatched(y)) << "row " << y;
}

TEST_F(PianoRollWindowTest, SavesAPngOfTheRollsOwnSize)
{
    click("Button6");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roll.png"));
    // Takes the place of the user's choice in the file dialog.
    dialogs.chosenFile = path;
    click("SaveImage");
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, QStringLiteral("png"));
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), roll().size());
    EXPECT_EQ(image.size(), QSize(PianoRollWidget::kWidth, roll().height()));
}

TEST_F(PianoRollWindowTest, AnExistingImageIsReplacedOnlyWhenTheUserAgrees)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roll.png"));
    {
        // The enclosing block ends the QFile's life, which flushes and closes it before SaveImage
        // meets the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    dialogs.chosenFile = path;
    // The refusal comes first, as the old bytes must still be there to compare; after agreement
    // the same click must leave a file that loads as an image.
    dialogs.yesNoAnswer = false;
    click("SaveImage");
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // Closed before the second save, since some systems do not let an open file be replaced.
    kept.close();
    dialogs.yesNoAnswer = true;
    click("SaveImage");
    EXPECT_FALSE(QImage(path).isNull());
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("question: 上書きしますか？")));
}

TEST_F(PianoRollWindowTest, AFileThatCannotBeWrittenSaysSo)
{
    // The file cannot be created because its directory is missing. The expected message has three
    // lines: the error, the path and the reason.
    dialogs.chosenFile = QStringLiteral("/nonexistent-dir/roll.png");
    click("SaveImage");
    EXPECT_TRUE(dialogs.shown.contains(
        QStringLiteral("message: 書き込みエラー！\n/nonexistent-dir/roll.png\nファイルまたはフォルダーが見つかりません")));
}

TEST_F(PianoRollWindowTest, TheRollClosesWithTheWindow)
{
    // Opened first, because a roll that was never shown would pass the check without close()
    // having any effect on it.
    openFromMenu();
    window->close();
    EXPECT_FALSE(rollWindow().isVisible());
}

}  // namespace
}  // namespace pomelux::test
