/*
 * Runs the read-aloud loop on the main window and checks which buttons it locks, what it sends and
 * how it ends. The click on Button117 returns only when the loop is over, so a test first
 * registers an action with pacer.at() for a numbered event-processing point and then clicks. SetUp
 * enters three syllables; a syllable takes 7 messages, so a full run sends 21.
 */
#include "support/main_window_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>

namespace pomelux::test {
namespace {

class ReadAloudWindow : public MainWindowTest {
protected:
    void SetUp() override
    {
        connectPort();
        for (const char* kana : {"Button6", "Button11", "Button39"})
            click(kana);
        // Leaves out whatever connecting and entering the kana sent, so the counts below are the
        // loop's alone.
        midi.messages.clear();
    }

    bool enabled(const char* name) const { return find<QWidget>(name)->isEnabled(); }

    // The result follows the order of this list, and expectations must do the same. Button152,
    // which stops the loop, is included to show that it stays usable.
    std::vector<std::string> lockedNow() const
    {
        std::vector<std::string> locked;
        for (const char* name : {"Button117", "Button152", "Button139", "Button48", "Button153", "Button6",
                                 "Button138", "Button118", "CheckBox5", "RadioButton3"})
            if (!enabled(name))
                locked.push_back(name);
        return locked;
    }
};

TEST_F(ReadAloudWindow, LocksConflictingButtonsWhileSingingAndGivesThemBack)
{
    std::vector<std::string> duringRun;
    pacer.at(1, [&] { duringRun = lockedNow(); });
    click("Button117");
    EXPECT_EQ(duringRun, (std::vector<std::string>{"Button117", "Button139", "Button48"}));
    EXPECT_TRUE(lockedNow().empty());
    EXPECT_EQ(midi.messages.size(), 21u);
    // 1740 is three syllables of 580 each; with the 700 spent beforehand the clock stands at 2440.
    EXPECT_EQ(pacer.now(), 1740 + 3 * 200 + 100);  // the presses and the connect came first
}

TEST_F(ReadAloudWindow, StopPressedMidPerformanceEndsItAfterTheSyllable)
{
    find<QCheckBox>("CheckBox5")->setChecked(true);
    pacer.at(2, [&] { click("Button152"); });  // before syllable 2's note
    click("Button117");
    // Two syllables of 7 messages: the one under way is finished and the third is not begun.
    EXPECT_EQ(midi.messages.size(), 14u);
    EXPECT_TRUE(enabled("Button117"));
}

TEST_F(ReadAloudWindow, AProgramFieldThatIsNotHexadecimalShowsTheErrorAfterTheButtonsCameBack)
{
    find<QLineEdit>("Edit24")->setText("G1");
    // lockedNow() cannot return this value, so an empty list later proves that the message was
    // shown.
    std::vector<std::string> lockedWhileMessage{"no message"};
    dialogs.whileMessage = [&](const QString&) { lockedWhileMessage = lockedNow(); };
    click("Button117");
    EXPECT_TRUE(lockedWhileMessage.empty()) << "the message box came before the buttons were back";
    EXPECT_EQ(dialogs.shown, QStringList{"message: エラー！"});
    // The SysEx goes out before the program field is read, so it is the only message.
    EXPECT_EQ(midi.sent(), std::vector<std::string>{"F0 43 79 09 11 0A 00 05 F7"});
}

TEST_F(ReadAloudWindow, VoiceButtonsStayLiveDuringThePerformance)
{
    pacer.at(1, [&] { find<QRadioButton>("RadioButton3")->setChecked(true); });
    click("Button117");
    // Syllable 2 starts at index 7 with its SysEx, so 8 and 9 are its program change and note-on,
    // now on channel 9.
    EXPECT_EQ(midi.messages[8].bytes, "C9 00");
    EXPECT_EQ(midi.messages[9].bytes, "99 48 64");
}

TEST_F(ReadAloudWindow, ClosingMidPerformanceAsksOnceThenClosesWhenTheLoopReturned)
{
    window->show();
    find<QCheckBox>("CheckBox5")->setChecked(true);
    bool closedAtOnce = true;
    pacer.at(3, [&] { closedAtOnce = window->close(); });
    click("Button117");
    EXPECT_FALSE(closedAtOnce) << "the window outlives the running handler";
    // The close reset and closed the port at point 3, after syllable 2's gap; the loop ended at
    // its next check, with nothing more sent.
    EXPECT_EQ(midi.messages.size(), 11u);
    EXPECT_EQ(midi.portCalls.back(), "close");
    EXPECT_TRUE(window->isVisible()) << "closed under the running handler";
    // The postponed close waits in the event queue, and no event loop runs in the test to deliver
    // it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible()) << "the window did not close once the loop had returned";
    EXPECT_EQ(dialogs.shown, QStringList{"confirm: 終了しますか？"}) << "asked once";
}

TEST_F(ReadAloudWindow, CancellingTheCloseLetsThePerformanceGoOn)
{
    dialogs.confirmAnswer = false;
    pacer.at(1, [&] { window->close(); });
    click("Button117");
    EXPECT_EQ(midi.messages.size(), 21u);
}

TEST_F(ReadAloudWindow, ByNameTheLoopRunsWithoutLockingAnything)
{
    std::vector<std::string> duringRun{"not run"};
    pacer.at(1, [&] { duringRun = lockedNow(); });
    window->session().InvokeByName("miku_1");
    EXPECT_TRUE(duringRun.empty());
    EXPECT_EQ(midi.messages.size(), 21u);
    // A name that matches no handler is ignored, so the count stays at 21.
    window->session().InvokeByName("Button999Click");
    window->session().InvokeByName("");
    EXPECT_EQ(midi.messages.size(), 21u);
}

TEST_F(ReadAloudWindow, ByNameAnErrorIsShown)
{
    find<QLineEdit>("Edit24")->setText("zz");
    window->session().InvokeByName("miku_1");
    EXPECT_EQ(dialogs.shown, QStringList{"message: エラー！"});
}

}  // namespace
}  // namespace pomelux::test
