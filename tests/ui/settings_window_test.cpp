// What the window keeps between runs, in the QSettings of the test's own settings folder: windows
// made one after the other, as the program is started again.

#include "app/command_line.h"
#include "support/fresh_config_home.h"
#include "support/main_window_fixture.h"
#include "ui/piano_roll_window.h"
#include "ui/qt_settings_store.h"
#include "ui/tool_window_placer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <algorithm>

namespace pomelux::test {
namespace {

// The path is built anew at each call, so it follows the config home in force at that moment.
QString settingsFile()
{
    return QString::fromStdString(currentConfigHome()) + QStringLiteral("/Pomelux/Pomelux.conf");
}

// Puts raw bytes where the settings file belongs, past QSettings, so a test can start from content
// the program would not write itself. The file is closed when the function returns, so a window
// made afterwards finds the whole content. A failed ASSERT leaves only this helper and the calling
// test goes on.
void leaveSettingsFile(const QByteArray& content)
{
    // QFile creates no folders, so the path has to exist first; mkpath also succeeds when it
    // already does.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QFile file(settingsFile());
    // WriteOnly truncates, so one case's content leaves nothing behind for the next.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Adds a restart to the main window fixture. The fakes given to the window belong to the fixture
// and outlive it, so ports set and calls recorded before a restart are still there after it.
class SettingsWindowTest : public MainWindowTest {
protected:
    /// The window closed as the user quits, and the program started again.
    void quitAndStartAgain()
    {
        // Set before close(), so that a confirmation asked for while closing is answered with yes.
        dialogs.confirmAnswer = true;
        window->close();
        // The old window must be gone before the new one is built: make_unique alone would
        // construct the new window while the old one still lived, before anything the old one does
        // in its destructor. Pointers from find() dangle from here on and have to be fetched
        // again.
        window.reset();
        window = std::make_unique<MainWindow>(midi, pacer, dialogs, serialPort);
    }

    // Takes an index into the port list, counted from 0.
    void choosePortItem(int item)
    {
        auto* ports = find<QComboBox>("ComboBox1");
        ports->setCurrentIndex(item);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the signal is sent by hand.
        emit ports->activated(item);
    }

    QMenu* recentFiles() { return find<QMenu>("RecentFilesMenu"); }
    QAction* action(const char* objectName) { return find<QAction>(objectName); }

    /// The recent files' items as the file menu shows them when it opens.
    QStringList shownRecentFiles()
    {
        // Looks for the menu bar entry whose menu holds the recent files submenu and announces
        // that it is about to open, so the items are brought up to date without popping up a menu.
        for (QAction* top : window->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(recentFiles()->menuAction()))
                emit top->menu()->aboutToShow();
        QStringList shown;
        // Separators become "-", so their place in the list is compared along with the texts.
        for (QAction* item : recentFiles()->actions())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return shown;
    }

    /// The one tool window shown now.
    QWidget* shownToolWindow() const
    {
        // A tool window is a visible top-level widget whose parent is the main window. The result
        // is null when there is none; with two open the last one met would win, so the tests close
        // one before they open the next.
        QWidget* shown = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible() && top->parentWidget() == window.get())
                shown = top;
        return shown;
    }
};

TEST_F(SettingsWindowTest, APortChosenBeforeQuittingIsChosenAgainAtTheNextStart)
{
    // Set before the restart, so the new window is made with this list.
    midi.ports = {"NSX-39 MIDI 1", "Other", "Midi Through Port-0"};
    quitAndStartAgain();
    EXPECT_EQ(find<QComboBox>("ComboBox1")->currentIndex(), 0) << "first run: the NSX-39";
    choosePortItem(2);
    quitAndStartAgain();
    // Fetched again, because the earlier combo box went with the old window.
    auto* ports = find<QComboBox>("ComboBox1");
    EXPECT_EQ(ports->currentText(), QStringLiteral("Midi Through Port-0"));
    // The recorded calls span the restarts, so this covers the window that saved the choice as
    // well as the one that restored it.
    EXPECT_TRUE(std::ranges::none_of(midi.portCalls, [](const std::string& call) { return call.starts_with("open"); }))
        << "chosen, not connected";

    // The chosen port moves from index 2 to 0 and the NSX-39 from 0 to 1. A kept index would point
    // past the end and falling back to the NSX-39 would give 1, so only a match by name gives 0.
    midi.ports = {"Midi Through Port-0", "NSX-39 MIDI 1"};
    quitAndStartAgain();
    EXPECT_EQ(find<QComboBox>("ComboBox1")->currentIndex(), 0) << "found again by its name";
    // Cleared so that the last call recorded comes from the click below.
    midi.portCalls.clear();
    click("Button48");
    EXPECT_EQ(midi.portCalls.back(), "open 0");
}

// Each case replaces the file while no window exists and then checks port, recent files and window
// places against the state of a first run.
TEST_F(SettingsWindowTest, SettingsThatCannotBeReadGiveTheStartOfAFirstRun)
{
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"random bytes", QByteArray::fromHex("8f00ff13e2c0de7a5b5d3d0a00fe9c")},
        {"values of the wrong kind", "[midi]\nport=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5garbage)\n"
                                     "[files]\nrecent=@Rect(1 2 3 4)\n"
                                     "[windows]\nTForm1=@ByteArray(\\x1\\xd9\\xd0)\nPianoRoll=not a place\n"},
        {"names no device has", "[midi]\nport=\n[files]\nrecent=\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroyed first, so that nothing the old window saves can overwrite the damaged content.
        window.reset();
        leaveSettingsFile(c.content);
        window = std::make_unique<MainWindow>(midi, pacer, dialogs, serialPort);
        showWindow(*window, {});
        EXPECT_EQ(find<QComboBox>("ComboBox1")->currentIndex(), 0) << "the NSX-39, as on a first run";
        EXPECT_FALSE(recentFiles()->menuAction()->isEnabled());
        // A separator and the clear item alone are what an empty list looks like.
        EXPECT_EQ(shownRecentFiles(), (QStringList{"-", "一覧を消去"}));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // frameGeometry() includes the title bar and borders, which must be on the screen too.
        EXPECT_TRUE(available.contains(window->frameGeometry()));
        action("PianoRoll1")->trigger();
        EXPECT_TRUE(available.contains(window->pianoRoll().frameGeometry()));
        choosePortItem(1);  // and the damaged file takes what the user chooses now
        window->pianoRoll().close();
    }
}

TEST_F(SettingsWindowTest, AnUnreadableSettingsFileIsNoSettingsAndNoCrash)
{
    window.reset();
    ASSERT_TRUE(QDir().mkpath(settingsFile()));  // a folder where the file should be
    window = std::make_unique<MainWindow>(midi, pacer, dialogs, serialPort);
    EXPECT_EQ(find<QComboBox>("ComboBox1")->currentIndex(), 0);
    // Item 1 rather than 0, so a choice that had been kept would show after the restart.
    choosePortItem(1);
    quitAndStartAgain();
    EXPECT_EQ(find<QComboBox>("ComboBox1")->currentIndex(), 0) << "nothing could be kept";
}

// Follows the list through saving, a restart, opening, a missing file and clearing. The numbered
// actions stand for positions in the list, so which file RecentFile1 or RecentFile2 opens changes
// as the order does.
TEST_F(SettingsWindowTest, RecentFilesAreListedMostRecentFirstAndOpenFromTheMenu)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.kns"));
    // The ampersand is there for the menu: a single one marks a shortcut letter, so the item's
    // text must carry it doubled.
    const QString second = dir.filePath(QStringLiteral("R&B.kns"));
    for (const QString& path : {first, second}) {
        // The path the faked file dialog answers with. Saving first.kns and then R&B.kns leaves
        // R&B.kns at the top.
        dialogs.chosenFile = path;
        action("SaveAs1")->trigger();
    }
    EXPECT_EQ(shownRecentFiles(), (QStringList{"&1 " + QString(second).replace("&", "&&"), "&2 " + first, "-", "一覧を消去"}));
    EXPECT_TRUE(recentFiles()->menuAction()->isEnabled());

    quitAndStartAgain();
    // Two files, the separator and the clear item.
    EXPECT_EQ(shownRecentFiles().size(), 4) << "kept for the next start";
    click("Button6");
    click("Button9");  // か, registered into phrase 1 of a bank that differs from the files'
    click("Button131");
    // Cleared so that only messages from opening the file count.
    dialogs.shown.clear();
    // The second item is first.kns, the older of the two.
    action("RecentFile2")->trigger();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" | ").toStdString();
    EXPECT_EQ(window->session().bank().syllableCount(1), 0) << "the saved, empty bank was opened";
    // Opening a file moves it to the top, so RecentFile1 now stands for first.kns.
    EXPECT_EQ(shownRecentFiles().first(), "&1 " + first);

    // Without the file gone, the item below would simply open it again.
    ASSERT_TRUE(QFile::remove(first));
    action("RecentFile1")->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first(), QStringLiteral("message: ファイルが見つかりません。最近使ったファイルの一覧から外しました。\n") + first);
    // The missing file is dropped and the other one moves up from 2 to 1.
    EXPECT_EQ(shownRecentFiles(), (QStringList{"&1 " + QString(second).replace("&", "&&"), "-", "一覧を消去"}));

    action("ClearRecentFiles1")->trigger();
    EXPECT_EQ(shownRecentFiles(), (QStringList{"-", "一覧を消去"}));
    EXPECT_FALSE(recentFiles()->menuAction()->isEnabled());
}

// The size and place are chosen to fit the screen, because a window that does not fit is not put
// back as it was.
TEST_F(SettingsWindowTest, TheWindowOpensWhereItWasLeftWhenThatFitsTheScreen)
{
    showWindow(*window, {});
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window->resize(600, 500);
    window->move(available.topLeft() + QPoint(30, 40));
    // A precondition: if the frame did not fit, the comparison at the end would test something
    // else.
    ASSERT_TRUE(available.contains(window->frameGeometry()));
    const QRect left = window->geometry();
    quitAndStartAgain();
    showWindow(*window, {});
    EXPECT_EQ(window->geometry(), left);
}

// The offscreen screen (800 × 800) is narrower than the window's design: the window fits it, and
// only the bar that is needed shows, with the whole height of the form in view.
TEST_F(SettingsWindowTest, OnAScreenNarrowerThanTheFormTheWindowFitsAndTheFormScrolls)
{
    // showWindow() fits the window to the screen. The tests that need the designed size call
    // show() instead, which leaves the window larger than this screen.
    showWindow(*window, {});
    // Whether the bars are visible is settled only once the window has been laid out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(available.width(), window->designedSize().width()) << "the offscreen screen is narrower";
    EXPECT_TRUE(available.contains(window->frameGeometry()));
    QScrollArea& form = window->form();
    EXPECT_TRUE(form.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(form.verticalScrollBar()->isVisible()) << "the height has room for the horizontal bar";

    QWidget* rightmost = find("Button119");
    form.ensureWidgetVisible(rightmost);
    // The control's rectangle is mapped into the viewport, so the scrolled position is what
    // counts.
    EXPECT_TRUE(form.viewport()->rect().contains(
        QRect(rightmost->mapTo(form.viewport(), QPoint(0, 0)), rightmost->size())));
    // The counter-check: unscrolled, the same control is out of view, so it was the scrolling that
    // brought it in.
    form.horizontalScrollBar()->setValue(0);
    EXPECT_FALSE(form.viewport()->rect().contains(
        QRect(rightmost->mapTo(form.viewport(), QPoint(0, 0)), rightmost->size())));
}

TEST_F(SettingsWindowTest, AtItsDesignedSizeNothingScrolls)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QScrollArea& form = window->form();
    EXPECT_FALSE(form.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(form.verticalScrollBar()->isVisible());
    EXPECT_EQ(form.viewport()->size(), QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));
    // An origin of 0, 0 means the form is not shifted under its viewport.
    EXPECT_EQ(form.widget()->pos(), QPoint(0, 0));
    window->resize(window->designedSize() + QSize(50, 50));
    EXPECT_EQ(window->size(), window->designedSize()) << "never larger than designed";
}

// A form cut off in height needs a vertical bar, and that bar takes width from the viewport. The
// window may therefore grow by the bar's width, or a horizontal bar would be needed as well.
TEST_F(SettingsWindowTest, AShorterWindowMayBeWiderByTheBarItNeedsAndNoMore)
{
    window->show();
    const QSize designed = window->designedSize();
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Shortened first at the old width, so the extra width is asked for when the window is already
    // short.
    window->resize(designed.width(), designed.height() - 100);
    window->resize(designed.width() + 100, designed.height() - 100);
    EXPECT_EQ(window->size(), QSize(designed.width() + bar, designed.height() - 100));
    // Lets pending layout work finish before the bars are looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->form().horizontalScrollBar()->isVisible());
    window->resize(designed.width() + 100, designed.height() + 100);
    EXPECT_EQ(window->size(), designed) << "at full height the bar's room goes";
}

// Tab reaches a control below the part in view, and the form scrolls to show it.
TEST_F(SettingsWindowTest, TabToAControlOutOfViewScrollsTheFormToIt)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->resize(window->designedSize() - QSize(0, 120));
    QCoreApplication::processEvents();
    auto* ringing = find<QAbstractButton>("RadioButton12");  // in the serial panel's bottom row
    QScrollArea& form = window->form();
    ASSERT_EQ(form.verticalScrollBar()->value(), 0);
    // True only when the whole widget lies in the visible part of the form, not just some of it.
    const auto inView = [&](const QWidget* widget) {
        return form.viewport()->rect().contains(QRect(widget->mapTo(form.viewport(), QPoint(0, 0)), widget->size()));
    };
    ASSERT_FALSE(inView(ringing));
    // Walks back to the control from which Tab leads to the wanted one, passing over those that
    // Tab skips: without tab focus, hidden or disabled. isVisibleTo() asks about hiding, not about
    // being scrolled out of view.
    QWidget* before = ringing->previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisibleTo(window.get()) || !before->isEnabled())
        before = before->previousInFocusChain();
    // Without an active window QApplication::focusWidget() would be null.
    QApplication::setActiveWindow(window.get());
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ringing);
    EXPECT_TRUE(inView(ringing));
}

// Calls the placing function with plain rectangles, so no window or real screen is involved. Room
// beside the window wins even over a remembered place; narrowing comes into play only where
// nothing is remembered.
TEST(ToolWindowPlace, BesideTheWindowWhereThereIsRoomElseWhereItWasLeftElseCoveringTheLeast)
{
    const QRect wide(0, 0, 1920, 1050);
    // Begins at y 28, so its bottom edge is 768 and a place counted from 0 would fail.
    const QRect laptop(0, 28, 1366, 740);
    const QSize tool(760, 400);
    // As tall as the tool itself, so only the width may shrink.
    const QSize smallest(360, 400);
    const int gap = ToolWindowPlacer::kGap;
    // On the laptop a main window at 222 leaves 222 on both sides, less than the smallest width of
    // 360. A place partly off the screen is pushed back: x to 1366 - 760 = 606 and y to 768 - 400
    // = 368. One wholly off it is ignored, which gives y 28 and not 100. A main window at 0 leaves
    // 1366 - 922 = 444, enough for a narrowed tool.
    const struct {
        const char* what;
        QRect available;
        QRect main;
        std::optional<QRect> remembered;
        QRect expected;
    } cases[] = {
        {"room on the right", wide, {100, 50, 907, 776}, std::nullopt, {{1007 + gap, 50}, tool}},
        {"room on the right, remembered elsewhere", wide, {100, 50, 907, 776}, QRect(0, 0, 760, 400),
         {{1007 + gap, 50}, tool}},
        {"room only on the left", wide, {1000, 50, 907, 776}, std::nullopt, {{1000 - gap - 760, 50}, tool}},
        {"a tall tool kept on the screen", wide, {100, 800, 907, 200}, std::nullopt, {{1007 + gap, 650}, tool}},
        {"no room: where it was left", laptop, {222, 28, 922, 740}, QRect(600, 300, 760, 400), {{600, 300}, tool}},
        {"no room, left partly off the screen", laptop, {222, 28, 922, 740}, QRect(900, 500, 760, 400),
         {{606, 368}, tool}},
        {"no room, left on a screen that has gone", laptop, {222, 28, 922, 740}, QRect(2000, 100, 760, 400),
         {{606, 28}, tool}},
        {"no room, nothing left: beside, narrowed", laptop, {0, 28, 922, 740}, std::nullopt,
         {{922 + gap, 28}, QSize(1366 - 922 - gap, 400)}},
        {"no room, the left is roomier: narrowed there", laptop, {444, 28, 922, 740}, std::nullopt,
         {{0, 28}, QSize(444 - gap, 400)}},
        {"too narrow even narrowed: the roomier side", laptop, {222, 28, 922, 740}, std::nullopt, {{606, 28}, tool}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect place = toolWindowPlace(c.available, c.main, tool, smallest, c.remembered);
        EXPECT_EQ(place, c.expected);
        EXPECT_TRUE(c.available.contains(place));
    }
}

// A second tool beside the window stands below the first where the screen has room for it, and
// over it only where it has none.
TEST(ToolWindowPlace, BelowAToolShownBesideTheWindowWhenItFits)
{
    const QRect wide(0, 0, 1920, 1050);
    const QRect main(100, 50, 907, 776);
    const int gap = ToolWindowPlacer::kGap;
    const QPoint beside(1007 + gap, 50);
    // Covers y 50 to 189, so a tool below it starts at 190 plus the gap.
    const QRect small({beside, QSize(440, 140)});
    const struct {
        const char* what;
        QSize tool;
        // The tool windows already open; one that does not stand in the way leaves the place
        // unchanged.
        std::vector<QRect> shown;
        QRect expected;
    } cases[] = {
        {"nothing in the way", {760, 400}, {}, {beside, QSize(760, 400)}},
        {"below the small one", {760, 400}, {small}, {{beside.x(), small.bottom() + 1 + gap}, QSize(760, 400)}},
        {"a tool elsewhere is not in the way", {760, 400}, {QRect(0, 900, 300, 100)}, {beside, QSize(760, 400)}},
        {"no room below: over it", {760, 1000}, {small}, {{beside.x(), 50}, QSize(760, 1000)}},
        {"below the lower of two", {440, 140}, {small, QRect({beside.x(), 198}, QSize(760, 400))},
         {{beside.x(), 598 + gap}, QSize(440, 140)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The smallest height equals the tool's own, so the tool may not be made shorter to fit
        // below. The one 1000 high goes back to y 50, where it ends exactly at 1050.
        EXPECT_EQ(toolWindowPlace(wide, main, c.tool, QSize(360, c.tool.height()), std::nullopt, c.shown), c.expected);
    }
}

TEST_F(SettingsWindowTest, BothToolWindowsOpenThroughThePlacerAndWhereTheyWereLeft)
{
    showWindow(*window, {});
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* item : {"PianoRoll1", "MidiMonitor1"}) {
        SCOPED_TRACE(item);
        action(item)->trigger();
        QWidget* tool = shownToolWindow();
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(available.contains(tool->frameGeometry()));
        EXPECT_NE(tool->pos(), QPoint(0, 0)) << "not at the screen's corner over the window";
        // A place chosen to be told apart from one the placer would pick by itself.
        tool->move(available.topLeft() + QPoint(11, 13));
        tool->close();
        action(item)->trigger();
        EXPECT_EQ(tool->pos(), available.topLeft() + QPoint(11, 13));
        // Closed before the other tool is opened, as shownToolWindow() expects a single one.
        tool->close();
    }
    quitAndStartAgain();
    showWindow(*window, {});
    action("MidiMonitor1")->trigger();
    ASSERT_NE(shownToolWindow(), nullptr);
    EXPECT_EQ(shownToolWindow()->pos(), available.topLeft() + QPoint(11, 13)) << "kept for the next start";
}

}  // namespace
}  // namespace pomelux::test
