/*
 * Covers the window that lists MIDI traffic as text. Messages go into a buffer owned by the main
 * window, whether or not a port is open, and the monitor copies them to its view when refresh() is
 * called, a limited number at a time. The tests therefore act, refresh, then read the shown text
 * or the text widget itself. View and buffer have separate limits, and pausing holds back the view
 * while the buffer goes on filling.
 */
#include "monitor/monitor_buffer.h"
#include "support/main_window_fixture.h"
#include "support/paint_counter.h"
#include "ui/midi_monitor_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

namespace pomelux::test {
namespace {

class MidiMonitorWindowTest : public MainWindowTest {
protected:
    // Opens the monitor through its menu action and finds it by object name. It may return null
    // after a failed check, so callers assert on the result before using it.
    MidiMonitorWindow* openMonitor()
    {
        window->findChild<QAction*>(QStringLiteral("MidiMonitor1"))->trigger();
        auto* monitor = window->findChild<MidiMonitorWindow*>(QStringLiteral("MidiMonitor"));
        EXPECT_NE(monitor, nullptr);
        return monitor;
    }
    QPushButton* monitorButton(MidiMonitorWindow* monitor, const char* name)
    {
        return monitor->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    /// Records `count` note-ons, each stamped with its number as its time in ms.
    void record(int count)
    {
        MonitorBuffer& buffer = window->monitorBuffer();
        for (int i = 0; i < count; ++i) {
            MonitorEntry entry;
            // next() serves as the time stamp, so a line's time tells its position in the record.
            // The tests use this to see which lines the view still holds.
            entry.msSinceConnect = static_cast<double>(buffer.next());
            entry.length = 3;
            entry.bytes = {0x90, 0x3C, 0x64};
            buffer.push(entry);
        }
    }
    /// Refreshes until the view shows everything recorded.
    static void catchUp(MidiMonitorWindow* monitor)
    {
        // A fixed, generous number of refreshes, since one refresh adds a limited number of lines.
        // Those with nothing left to add do no harm.
        for (int i = 0; i < 1000; ++i)
            monitor->refresh();
    }
    // The text widget itself, for tests that look at blocks, scrolling or painting rather than at
    // the text alone.
    static QPlainTextEdit* log(MidiMonitorWindow* monitor)
    {
        return monitor->findChild<QPlainTextEdit*>(QStringLiteral("MonitorLog"));
    }
};

TEST_F(MidiMonitorWindowTest, OpensBesideTheWindowAndListsWhatIsSentNewestLast)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    // A top-level window that is not modal, so the main window can be played while the monitor
    // stays open.
    EXPECT_TRUE(monitor->isWindow());
    EXPECT_FALSE(monitor->isModal());
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("MIDIモニター"));

    click("Button6");  // か, with no port open
    monitor->refresh();
    const QStringList lines = monitor->shownText().split(u'\n');
    // One press gives three lines: lyric, note-on and all notes off. ASSERT guards the indexing
    // that follows.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" ms  F0 43 79 09 11 0A 00 05 F7 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("歌詞 か (05)"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("ノートオン ch1 C4 ベロシティ 100")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("オールノートオフ ch1")));
    EXPECT_TRUE(midi.messages.empty()) << "nothing went to the device";
}

TEST_F(MidiMonitorWindowTest, PauseClearAndCopyAll)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    QPushButton* pause = monitorButton(monitor, "MonitorPause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->text(), QStringLiteral("一時停止"));
    EXPECT_EQ(monitorButton(monitor, "MonitorClear")->text(), QStringLiteral("クリア"));
    EXPECT_EQ(monitorButton(monitor, "MonitorCopyAll")->text(), QStringLiteral("すべてコピー"));

    pause->click();
    click("Button6");
    // Called explicitly to show that a refresh itself does nothing while paused.
    monitor->refresh();
    EXPECT_TRUE(monitor->shownText().isEmpty()) << "paused, the view stands still";
    pause->click();  // going on shows what was recorded meanwhile
    EXPECT_EQ(monitor->shownText().split(u'\n').size(), 3);

    monitorButton(monitor, "MonitorCopyAll")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), monitor->shownText());

    monitorButton(monitor, "MonitorClear")->click();
    EXPECT_TRUE(monitor->shownText().isEmpty());
    // Clearing empties the record as well as the view; otherwise the next refresh could bring the
    // old lines back.
    EXPECT_EQ(window->monitorBuffer().size(), 0u);
    click("Button7");  // き
    monitor->refresh();
    EXPECT_EQ(monitor->shownText().split(u'\n').size(), 3) << "only what came after the clear";
}

// A refresh must end long before a wait's deadline: after a long pause it catches up in steps.
TEST_F(MidiMonitorWindowTest, AfterALongPauseTheViewCatchesUpAFewHundredLinesARefresh)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    monitorButton(monitor, "MonitorPause")->click();
    for (int i = 0; i < 120; ++i)
        click("Button6");  // three messages each
    monitorButton(monitor, "MonitorPause")->click();
    // 120 presses make 360 lines. Ending the pause shows one refresh's share at once, and a single
    // further refresh brings the rest, so the limit has to be at least 180 and below or equal to
    // 360 for this test to hold.
    EXPECT_EQ(monitor->shownText().split(u'\n').size(), static_cast<int>(MidiMonitorWindow::kMostLinesPerRefresh));
    monitor->refresh();
    EXPECT_EQ(monitor->shownText().split(u'\n').size(), 360);
    EXPECT_TRUE(monitor->shownText().endsWith(QStringLiteral("オールノートオフ ch1")));
}

// A terminal's scroll-back: however long the performance, the view holds its newest lines only,
// while the record keeps its own, longer, bound.
TEST_F(MidiMonitorWindowTest, UnderALongBurstTheViewKeepsItsScrollBackOfTheNewestLines)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    // Dividing by three gives kShownLines + 2 with a remainder of 1. Each of the three parts thus
    // overflows the view by itself, and the last single line arrives when it is already full.
    constexpr int kBurst = 3 * MidiMonitorWindow::kShownLines + 7;
    for (int part = 0; part < 3; ++part) {
        record(kBurst / 3);
        catchUp(monitor);
    }
    record(kBurst % 3);
    catchUp(monitor);
    EXPECT_EQ(log(monitor)->blockCount(), MidiMonitorWindow::kShownLines);
    const QStringList lines = monitor->shownText().split(u'\n');
    ASSERT_EQ(lines.size(), MidiMonitorWindow::kShownLines);
    // Stamps count from 0, so the newest line carries kBurst - 1 and the oldest one still shown
    // kBurst - kShownLines. The number is padded to eight places, as in the view.
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("%1.0 ms").arg(kBurst - 1, 8))) << lines.back().toStdString();
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("%1.0 ms").arg(kBurst - MidiMonitorWindow::kShownLines, 8)))
        << lines.front().toStdString();
    EXPECT_EQ(window->monitorBuffer().size(), static_cast<std::size_t>(kBurst)) << "the record keeps more";
}

// A refresh paints what its lines changed there and then, leaving nothing for a performance's
// event-processing point; once the view is full its scroll bar, whose gradients Qt fills on a
// pool of threads, is not painted again.
TEST_F(MidiMonitorWindowTest, ARefreshPaintsItsLinesAtOnceAndLeavesAFullViewsScrollBarAlone)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    // Ten lines more than the view holds, so it is full and its scroll range no longer grows when
    // lines are added.
    record(MidiMonitorWindow::kShownLines + 10);
    catchUp(monitor);
    // Delivers the paints still pending from opening and filling, before the counters start.
    QCoreApplication::processEvents();
    // Counts on the viewport, because a QPlainTextEdit draws its text there and not on its own
    // surface.
    PaintCounter view(*log(monitor)->viewport());
    PaintCounter scrollBar(*log(monitor)->verticalScrollBar());
    click("Button6");
    monitor->refresh();
    EXPECT_GT(view.paints, 0) << "painted in the refresh";
    EXPECT_EQ(scrollBar.paints, 0);
    const int painted = view.paints;
    QCoreApplication::processEvents();
    // An unchanged count after events are processed shows that the refresh painted directly
    // instead of scheduling an update.
    EXPECT_EQ(view.paints, painted) << "nothing was left to paint later";
    EXPECT_EQ(scrollBar.paints, 0);
    EXPECT_TRUE(monitor->shownText().endsWith(QStringLiteral("オールノートオフ ch1")));
}

// Scrolled back in a full view, the user goes on reading the same lines while new ones come, until
// they give way.
TEST_F(MidiMonitorWindowTest, AFullViewScrolledBackStaysOnTheLinesBeingRead)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    record(MidiMonitorWindow::kShownLines);
    catchUp(monitor);
    QPlainTextEdit* view = log(monitor);
    view->verticalScrollBar()->setValue(100);
    // The text of the top line is remembered, not the scroll position. Thirty new lines push out
    // the thirty oldest, so the same text moves up by thirty blocks and the scroll position has to
    // move with it.
    const QString read = view->cursorForPosition(QPoint(0, 0)).block().text();
    record(30);
    monitor->refresh();
    EXPECT_EQ(view->cursorForPosition(QPoint(0, 0)).block().text(), read);
    EXPECT_EQ(view->blockCount(), MidiMonitorWindow::kShownLines);
    // Scrolling to the end makes the view follow new lines again; no other action is needed.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    record(30);
    monitor->refresh();
    // Two lots of 30 after the first kShownLines put the newest stamp at kShownLines + 59. It is
    // looked up at the bottom row of the viewport, where a view that follows must show it.
    EXPECT_TRUE(view->cursorForPosition(QPoint(0, view->viewport()->height() - 1)).block().text().startsWith(
        QStringLiteral("%1.0 ms").arg(MidiMonitorWindow::kShownLines + 59, 8)))
        << "followed at the bottom again";
}

TEST_F(MidiMonitorWindowTest, AConnectShowsThePortAndCountsTimeFromIt)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    click("Button48");
    monitor->refresh();
    const QString shown = monitor->shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("ポート 0 を開く")));
    // Control change 91 with value 0 is the first message a connect sends, so the monitor lists
    // the port's opening and its setup messages together.
    EXPECT_TRUE(shown.contains(QStringLiteral("コントロールチェンジ ch1 91 = 0")));
    EXPECT_TRUE(shown.contains(QStringLiteral("リセット")));
}

}  // namespace
}  // namespace pomelux::test
