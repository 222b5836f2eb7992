/*
 * Registers two phrases through the real buttons, then reads the bank with Button120 and checks
 * the MIDI sent, the buttons locked and the dialogs shown. The click returns only once the reading
 * has ended, so whatever must happen during it is hung on the pacer beforehand with `pacer.at`.
 * Expectations on MIDI rest on a message list that SetUp leaves empty.
 */
#include "support/main_window_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>

namespace pomelux::test {
namespace {

class ContinuousReadingWindow : public MainWindowTest {
protected:
    void SetUp() override
    {
        connectPort();
        // Phrase 1: か さ; phrase 2: ら.
        for (const char* kana : {"Button6", "Button11"})
            click(kana);
        // Button122 stores the Score as a phrase; the second click fills phrase 2 although nothing
        // here selects it.
        click("Button122");
        click("Button118");
        click("Button39");
        click("Button122");
        // Kana clicks send a preview of their own, which would otherwise stand before the reading
        // in lyricCodes() and shift the message indices.
        midi.messages.clear();
    }

    bool enabled(const char* name) const { return find<QWidget>(name)->isEnabled(); }

    // Names come back in the order of this table, so expected lists must follow it. The last five
    // entries are to stay enabled during a reading.
    std::vector<std::string> lockedNow() const
    {
        std::vector<std::string> locked;
        for (const char* name : {"Button117", "Button152", "Button139", "Button48", "Button120", "Button125",
                                 "Button122", "Button155", "Button140", "Button6"})
            if (!enabled(name))
                locked.push_back(name);
        return locked;
    }

};

TEST_F(ContinuousReadingWindow, SingsTheBankWithItsButtonsLockedAndFillsTheList)
{
    std::vector<std::string> duringRun;
    QString listAtStart;
    pacer.at(1, [&] {
        duringRun = lockedNow();
        listAtStart = find<QPlainTextEdit>("Memo1")->toPlainText();
    });
    const double start = pacer.now();
    click("Button120");
    EXPECT_EQ(duringRun, (std::vector<std::string>{"Button117", "Button152", "Button139", "Button48", "Button120"}));
    // Ten lines, one for each phrase: two filled, eight empty.
    EXPECT_EQ(listAtStart, QStringLiteral("かさ\nら\n\n\n\n\n\n\n\n"));
    EXPECT_EQ(midi.lyricCodes(), (std::vector<std::string>{"05", "15", "6F"}));
    EXPECT_EQ(pacer.now() - start, 3 * 580 + 500);
    EXPECT_TRUE(lockedNow().empty());
}

TEST_F(ContinuousReadingWindow, RepeatBarAndSpeedAreReadLive)
{
    find<QScrollBar>("ScrollBar24")->setValue(1);  // phrase 2 twice
    // The callback runs after phrase 1 has taken its unit, so the new speed shows first in phrase
    // 2: 96 units of 3 ms give 288.
    pacer.at(1, [&] { slider("TrackBar26")->setValue(7); });
    click("Button120");
    EXPECT_EQ(midi.lyricCodes(), (std::vector<std::string>{"05", "15", "6F", "6F"}));
    // Phrase 1's unit was fixed at its start; from phrase 2 on a unit is 3 ms.
    EXPECT_EQ(midi.messages[24].ms - midi.messages[23].ms, 288);
}

TEST_F(ContinuousReadingWindow, StopEndsItAndUnticksTheReadAloudRepeat)
{
    find<QCheckBox>("CheckBox5")->setChecked(true);
    find<QCheckBox>("CheckBox2")->setChecked(true);
    pacer.at(2, [&] { click("Button125"); });  // while phrase 1's first syllable sings
    click("Button120");
    EXPECT_EQ(midi.lyricCodes(), std::vector<std::string>{"05"});
    EXPECT_FALSE(find<QCheckBox>("CheckBox5")->isChecked());
    EXPECT_TRUE(enabled("Button120"));
}

TEST_F(ContinuousReadingWindow, AFailureSilencesTheModuleThenShowsTheError)
{
    find<QLineEdit>("Edit24")->setText("G1");
    // The starting entry makes the last check fail if no message box ever runs the callback.
    std::vector<std::string> lockedWhileMessage{"no message"};
    dialogs.whileMessage = [&](const QString&) { lockedWhileMessage = lockedNow(); };
    click("Button120");
    // Controller 7B is All Notes Off, here on channels 1, 2 and 10.
    EXPECT_EQ(midi.sent(), (std::vector<std::string>{"B0 7B 00", "B1 7B 00", "B9 7B 00"}));
    EXPECT_EQ(dialogs.shown, QStringList{"message: エラー！"});
    EXPECT_TRUE(lockedWhileMessage.empty()) << "the message box came before the buttons were back";
}

TEST_F(ContinuousReadingWindow, ClosingDuringTheReadingEndsItAndThenTheWindow)
{
    window->show();
    find<QCheckBox>("CheckBox2")->setChecked(true);
    pacer.at(2, [&] { EXPECT_FALSE(window->close()); });
    click("Button120");
    EXPECT_EQ(midi.lyricCodes(), std::vector<std::string>{"05"});
    EXPECT_TRUE(window->session().state().flags.ContinuousStopRequest);
    EXPECT_TRUE(window->isVisible());
    // The refused close is made good by a queued event, which needs the event loop to turn.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible()) << "the window did not close once the reading had ended";
    EXPECT_EQ(dialogs.shown, QStringList{"save question: 変更を保存しますか？"}) << "the bank holds registered phrases";
}

TEST_F(ContinuousReadingWindow, RegistrationDuringTheReadingChangesWhatIsStillToCome)
{
    pacer.at(1, [&] {  // before phrase 1's first syllable
        click("Button118");
        click("Button1");  // あ
        find<QRadioButton>("RadioButton24")->setChecked(true);
        click("Button122");  // phrase 2 := あ
    });
    click("Button120");
    EXPECT_EQ(midi.lyricCodes(), (std::vector<std::string>{"00", "05", "15", "00"}))
        << "the kana preview, phrase 1, then the re-registered phrase 2";
}

}  // namespace
}  // namespace pomelux::test
