/*
 * Operates the main window through its menu actions, buttons and bars and checks what a user sees
 * of the song being edited: shortcuts, title, undo and redo, and the question asked on quitting. A
 * test sets the fake dialogs' answers first, then works a control, then reads the window or the
 * dialogs' record back. The two last tests need no main window and exercise the menu builder and
 * the real message box directly.
 */
#include "support/main_window_fixture.h"
#include "score/slot_controls.h"
#include "ui/dialogs.h"
#include "ui/main_menu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

namespace pomelux::test {
namespace {

class SongWindow : public MainWindowTest {
protected:
    QAction* action(const char* objectName) const { return find<QAction>(objectName); }

    /// The title as the window system is given it, the change mark in its place.
    QString shownTitle()
    {
        // windowHandle() is null until the widget has a native window, which showing it creates.
        window->show();
        return window->windowHandle()->title();
    }
};

TEST_F(SongWindow, EveryMenuItemOfTheSongHasItsDesktopShortcut)
{
    const struct {
        const char* item;
        const char* key;
    } items[] = {
        // item      key
        {"N4", "Ctrl+N"},       {"LOAD1", "Ctrl+O"}, {"Save1", "Ctrl+S"},       {"SaveAs1", "Ctrl+Shift+S"},
        {"N1", "Ctrl+Q"},       {"Undo1", "Ctrl+Z"}, {"Redo1", "Ctrl+Shift+Z"},
    };
    // An action may hold several shortcuts, as a platform's standard keys do, so the listed one
    // need only be among them.
    for (const auto& [item, key] : items)
        EXPECT_TRUE(action(item)->shortcuts().contains(QKeySequence(QString::fromLatin1(key)))) << item << " " << key;
}

TEST_F(SongWindow, TheTitleNamesTheSongAndMarksAChange)
{
    EXPECT_EQ(shownTitle(), QStringLiteral("Pomelux　NSX-39専用　ver5.4")) << "the caption alone at start";
    // Button1 puts あ into Edit1; after Button122 as well the song counts as changed, which the
    // leading asterisk shows.
    click("Button1");
    click("Button122");
    EXPECT_EQ(shownTitle(), QStringLiteral("*Pomelux　NSX-39専用　ver5.4"));
    // The answer the save dialog will give. The process id keeps test runs side by side from
    // sharing a file.
    dialogs.chosenFile = QDir::temp().filePath(QStringLiteral("pomelux-song-window-%1.kns").arg(QCoreApplication::applicationPid()));
    action("SaveAs1")->trigger();
    // Saving clears the mark and puts the file's bare name before the caption, while
    // windowFilePath keeps the whole path.
    EXPECT_EQ(shownTitle(), QStringLiteral("%1 - Pomelux　NSX-39専用　ver5.4").arg(QFileInfo(*dialogs.chosenFile).fileName()));
    EXPECT_EQ(window->windowFilePath(), *dialogs.chosenFile);
    QFile::remove(*dialogs.chosenFile);
}

TEST_F(SongWindow, UndoAndRedoAreEnabledOnlyWithSomethingToDo)
{
    EXPECT_FALSE(action("Undo1")->isEnabled());
    EXPECT_FALSE(action("Redo1")->isEnabled());
    click("Button1");
    EXPECT_TRUE(action("Undo1")->isEnabled());
    action("Undo1")->trigger();
    EXPECT_EQ(text("Edit1"), "");
    // One click made one step: a single undo empties both the field and the undo side, and leaves
    // the step to redo.
    EXPECT_FALSE(action("Undo1")->isEnabled());
    EXPECT_TRUE(action("Redo1")->isEnabled());
    action("Redo1")->trigger();
    EXPECT_EQ(text("Edit1"), QStringLiteral("あ"));
}

TEST_F(SongWindow, NeitherUndoNorRedoIsOfferedWhileAReadAloudRuns)
{
    // Two clicks and one undo leave a step on either side, so both actions would be enabled if no
    // reading were running.
    click("Button1");
    click("Button1");
    action("Undo1")->trigger();
    std::vector<bool> enabledInLoop;
    // Sampled while Button117's click is still under way. Had this not run, the vector would stay
    // empty and the comparison below would fail.
    pacer.at(1, [&] { enabledInLoop = {action("Undo1")->isEnabled(), action("Redo1")->isEnabled()}; });
    click("Button117");
    EXPECT_EQ(enabledInLoop, (std::vector<bool>{false, false}));
    EXPECT_TRUE(action("Undo1")->isEnabled());
    EXPECT_TRUE(action("Redo1")->isEnabled());
}

TEST_F(SongWindow, AHeldArrowOnABarIsOneStepWhenItIsLetGo)
{
    auto* bar = find<QScrollBar>("ScrollBar3");
    bar->setFocus();
    // The first press is a fresh one and the other four are auto-repeats, taking the bar from 24
    // to 29 before the one release.
    for (int repeat = 0; repeat < 5; ++repeat)
        QTest::sendKeyEvent(QTest::KeyAction::Press, bar, Qt::Key_Down, QString(), Qt::NoModifier, repeat > 0);
    QTest::sendKeyEvent(QTest::KeyAction::Release, bar, Qt::Key_Down, QString(), Qt::NoModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(bar->value(), 29);
    EXPECT_TRUE(action("Undo1")->isEnabled());
    action("Undo1")->trigger();
    EXPECT_EQ(bar->value(), 24);
    EXPECT_EQ(find<QLabel>("Label8")->text(), QStringLiteral("C4")) << "the label follows as for a user's move";
    EXPECT_FALSE(action("Undo1")->isEnabled()) << "one step for the whole hold";
}

TEST_F(SongWindow, ABulkButtonIsOneStep)
{
    click("UP");
    click("UP");
    QCoreApplication::processEvents();
    // One undo takes back the second click alone and for the ten slots together; a step for each
    // slot would have left nine of them unrestored.
    action("Undo1")->trigger();
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(window->slotControls().pitch(k), 23) << k;
}

TEST_F(SongWindow, QuittingAsksToSaveOnlyAChangedBank)
{
    const struct {
        const char* what;
        bool changed;
        SaveAnswer answer;
        QString asked;
        bool closes;
    } cases[] = {
        // what            changed answer               asked                                         closes
        {"unchanged", false, SaveAnswer::Cancel, "confirm: 終了しますか？", true},
        {"キャンセル", true, SaveAnswer::Cancel, "save question: 変更を保存しますか？", false},
        {"保存しない", true, SaveAnswer::Discard, "save question: 変更を保存しますか？", true},
        {"保存, cancelled", true, SaveAnswer::Save, "save question: 変更を保存しますか？", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so that no change is carried over. The new one is built
        // before the assignment destroys the old one.
        window = std::make_unique<MainWindow>(midi, pacer, dialogs, serialPort);
        window->show();
        if (c.changed) {
            click("Button1");
            click("Button122");
        }
        dialogs.shown.clear();
        dialogs.saveAnswer = c.answer;
        // With no file chosen the save dialog counts as cancelled, so answering 保存 saves nothing
        // and the window has to stay open.
        dialogs.chosenFile.reset();
        EXPECT_EQ(window->close(), c.closes);
        // value(0) gives an empty string when nothing was shown, so a missing question fails the
        // comparison instead of the index.
        EXPECT_EQ(dialogs.shown.value(0), c.asked);
    }
}

TEST(MainMenu, ARowGivesAStandardKeyOrASequenceOrNone)
{
    QMenuBar bar;
    buildMainMenu(bar, {
                           {"メニュー", "標準", "Standard1", {}, QKeySequence::Save},
                           {"メニュー", "文字", "Text1", {}, "F1"},
                           {"メニュー", "なし", "None1", {}},
                       });
    const auto keys = [&](const char* name) { return bar.findChild<QAction*>(QString::fromLatin1(name))->shortcuts(); };
    // Only the standard key is checked with contains(), as a platform may bind more than one
    // sequence to Save; the plain "F1" has to be the sole one.
    EXPECT_TRUE(keys("Standard1").contains(QKeySequence(QStringLiteral("Ctrl+S"))));
    EXPECT_EQ(keys("Text1"), QList<QKeySequence>{QKeySequence(Qt::Key_F1)});
    EXPECT_TRUE(keys("None1").isEmpty());
}

// The failure's own text stays the box's text; the file and the reason are below it.
TEST(FailureBox, TheFileAndTheReasonStandBelowTheText)
{
    QString text, informative;
    // reportFailure blocks in the box's own event loop, so the timer is set beforehand and fires
    // inside it. The texts are copied out there, as the box is gone once accept() lets the call
    // return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
        box->accept();
    });
    QtDialogs().reportFailure(nullptr, QStringLiteral("読み込みエラー！"), QStringLiteral("/songs/a.kns\n理由"));
    EXPECT_EQ(text, QStringLiteral("読み込みエラー！"));
    EXPECT_EQ(informative, QStringLiteral("/songs/a.kns\n理由"));
}

}  // namespace
}  // namespace pomelux::test
