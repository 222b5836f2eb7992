#include "monitor/monitor_buffer.h"
#include "support/main_window_fixture.h"
#include "ui/midi_monitor_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

namespace pomelux::test {
namespace {

class MidiMonitorWindowTest : public MainWindowTest {
protected:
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
};

TEST_F(MidiMonitorWindowTest, OpensBesideTheWindowAndListsWhatIsSentNewestLast)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_TRUE(monitor->isWindow());
    EXPECT_FALSE(monitor->isModal());
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("MIDIモニター"));

    click("Button6");  // か, with no port open
    monitor->refresh();
    const QStringList lines = monitor->shownText().split(u'\n');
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
    EXPECT_EQ(monitorButton(monitor, "MonitorCopyAll")->text(), QStringLiteral("copy all"));

    pause->click();
    click("Button6");
    monitor->refresh();
    EXPECT_TRUE(monitor->shownText().isEmpty()) << "paused, the view stands still";
    pause->click();  // going on shows what was recorded meanwhile
    EXPECT_EQ(monitor->shownText().split(u'\n').size(), 3);

    monitorButton(monitor, "MonitorCopyAll")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), monitor->shownText());

    monitorButton(monitor, "MonitorClear")->click();
    EXPECT_TRUE(monitor->shownText().isEmpty());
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
    EXPECT_EQ(monitor->shownText().split(u'\n').size(), static_cast<int>(MidiMonitorWindow::kMostLinesPerRefresh));
    monitor->refresh();
    EXPECT_EQ(monitor->shownText().split(u'\n').size(), 360);
    EXPECT_TRUE(monitor->shownText().endsWith(QStringLiteral("オールノートオフ ch1")));
}

TEST_F(MidiMonitorWindowTest, AConnectShowsThePortAndCountsTimeFromIt)
{
    MidiMonitorWindow* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    click("Button48");
    monitor->refresh();
    const QString shown = monitor->shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("ポート 0 を開く")));
    EXPECT_TRUE(shown.contains(QStringLiteral("コントロールチェンジ ch1 91 = 0")));
    EXPECT_TRUE(shown.contains(QStringLiteral("リセット")));
}

}  // namespace
}  // namespace pomelux::test
