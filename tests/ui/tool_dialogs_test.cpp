/*
 * Tests the two tool dialogs, one that sends system exclusive messages and one that plays MIDI
 * files, with fakes in place of ports, output, clock and message boxes. Both dialogs ask for the
 * port list when first shown and receive it only when the test lets the lister answer, so the time
 * between can be examined. In the player, loading and playback run beside the dialog and report
 * back through the Qt event loop. Its tests therefore run events, through the fixture's waiting
 * helpers, before they read the buttons.
 */
#include "support/fake_dialogs.h"
#include "support/fake_port_lister.h"
#include "support/hang_guard.h"
#include "support/recording_midi_out.h"
#include "support/special_files.h"
#include "support/temporary_directory.h"
#include "support/smf_bytes.h"
#include "support/virtual_pacer.h"
#include "support/virtual_player_clock.h"
#include "ui/midi_player_dialog.h"
#include "ui/sys_ex_tool_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QFontMetrics>
#include <QTextDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

#include <unistd.h>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;

// Searches the whole tree below `parent` for a child of type W with this object name. A miss is
// recorded with the name before the null goes back to the caller, so the log tells which widget
// was wanted.
template <typename W = QWidget>
W* findIn(QWidget& parent, const char* name)
{
    auto* found = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Gives each test a new dialog that is neither shown nor connected. Tests that need the port list
// call showListed(); the others can press buttons on the hidden dialog.
class SysExToolDialogTest : public ::testing::Test {
protected:
    QString text(const char* name) { return findIn<QLineEdit>(dialog, name)->text(); }
    void type(const char* name, const char* text) { findIn<QLineEdit>(dialog, name)->setText(QString::fromUtf8(text)); }
    void click(const char* name) { findIn<QAbstractButton>(dialog, name)->click(); }
    /// Shown, its listing answered with the device's ports.
    void showListed()
    {
        // Showing comes first because it makes the request that the lister then answers.
        dialog.show();
        lister.answer(midi.ports);
    }

    // The order of the members matters: the output's time function reads the pacer, and the dialog
    // holds references to the others. Declared last, the dialog is destroyed first.
    VirtualPacer pacer;
    RecordingMidiOut midi{[this] { return pacer.now(); }};
    FakeDialogs dialogs;
    FakePortLister lister;
    SysExToolDialog dialog{midi, lister, pacer, dialogs, nullptr};
};

TEST_F(SysExToolDialogTest, OpensWithItsDesignedFieldsAndInstructions)
{
    showListed();
    EXPECT_EQ(dialog.objectName(), "TAboutBox1");
    EXPECT_EQ(dialog.windowTitle(), "SysEx送信");
    // The prompt stays as the current text even though two ports have been listed below it.
    auto* ports = findIn<QComboBox>(dialog, "ComboBox1");
    EXPECT_EQ(ports->currentText(), "NSX-39に再接続して下さい");
    EXPECT_EQ(ports->count(), 2);
    const char* initial[][2] = {{"Edit1", "0D"}, {"Edit2", "0A"}, {"Edit3", "48"}, {"Edit4", "00"}, {"Edit5", "7F"},
                                {"Edit6", ""},   {"Edit7", "00"}, {"Edit8", ""},   {"Edit10", ""},  {"Edit13", ""}};
    for (auto [name, value] : initial)
        EXPECT_EQ(text(name), QString::fromUtf8(value)) << name;
    EXPECT_TRUE(findIn<QLineEdit>(dialog, "Edit1")->isReadOnly());
    EXPECT_EQ(findIn<QLineEdit>(dialog, "Edit2")->maxLength(), 2);
    const QStringList lines = findIn<QPlainTextEdit>(dialog, "Memo1")->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[0], "【操作手順】");
    EXPECT_EQ(lines[17], "　0D 0A 48 00 **　=  コマンドスロットを実行する場合 ");
    EXPECT_EQ(lines[23], "コマンドの詳細は、ポケットミクカスタマイズガイド参照");
    EXPECT_EQ(findIn<QAbstractButton>(dialog, "Button3")->accessibleDescription(), "プログラムチェンジを変換");
    EXPECT_TRUE(midi.portCalls.empty()) << "no port opens before 接続";
}

// The list fills under the prompt, or under the user's own text typed while it was listed, and
// 接続 opens what the user then chose among the ports shown.
TEST_F(SysExToolDialogTest, ListsItsPortsWhenFirstShownAndFillsTheListWhenTheyCome)
{
    // `chosen` is the port 接続 would open: device 0 while the prompt is untouched, and -1 once the
    // user has typed a text that picks no listed port.
    const struct {
        const char* typed;
        const char* text;
        int chosen;
    } cases[] = {
        {"", "NSX-39に再接続して下さい", 0},
        {"hw", "NSX-39に再接続して下さいhw", -1},
    };
    for (const auto& c : cases) {
        // A lister and a dialog of its own for each case, so that the requests are counted from
        // none.
        FakePortLister toolPorts;
        SysExToolDialog tool(midi, toolPorts, pacer, dialogs, nullptr);
        EXPECT_TRUE(toolPorts.asked.empty()) << "nothing is listed before the dialog is shown";
        tool.show();
        ASSERT_EQ(toolPorts.asked.size(), 1U);
        auto* list = findIn<QComboBox>(tool, "ComboBox1");
        EXPECT_TRUE(tool.isVisible());
        EXPECT_EQ(list->count(), 0) << "shown while the ports are listed";
        // The keys arrive while the list is still empty and append to the prompt; filling the list
        // afterwards must not wipe them out.
        QTest::keyClicks(list->lineEdit(), QString::fromLatin1(c.typed));

        toolPorts.answer({"NSX-39 MIDI 1", "A port named longer than the platform's device names"});
        EXPECT_EQ(toolPorts.shown, (std::vector<std::string>{"NSX-39 MIDI 1", "A port named longer than the platform's device names"}));
        ASSERT_EQ(list->count(), 2);
        // The list cuts a name to 31 characters, while the lister above was told the full names.
        EXPECT_EQ(list->itemText(1), QString("A port named longer than the platform's device names").left(31));
        // No item becomes current when the list fills, as selecting one would replace the text in
        // the edit line.
        EXPECT_EQ(list->currentIndex(), -1) << c.typed;
        EXPECT_EQ(list->currentText(), QString::fromUtf8(c.text));
        EXPECT_EQ(tool.tool().chosenPort(), c.chosen) << c.typed;

        // Answering used up the first request, so a second one made on this showing would be seen
        // in `asked`.
        tool.hide();
        tool.show();
        EXPECT_TRUE(toolPorts.asked.empty()) << "listed once";
    }
}

TEST_F(SysExToolDialogTest, ConnectOpensDeviceZeroUnlessAnotherIsChosen)
{
    click("Button2");
    auto* ports = findIn<QComboBox>(dialog, "ComboBox1");
    // The signal is emitted by hand, as the list of this hidden dialog has no items to pick; the
    // index it carries is what the next connect uses.
    emit ports->activated(1);
    click("Button2");
    // A reset and a close come before each open, so connecting again first gives up the port held
    // until then.
    EXPECT_EQ(midi.portCalls, (std::vector<std::string>{"reset", "close", "open 0", "reset", "close", "open 1"}));
}

TEST_F(SysExToolDialogTest, AFieldAboveSevenFShowsTheToolsErrorAndSendsNothing)
{
    click("Button2");
    click("Button1");
    // The first send carried Edit1 to Edit5 between the fixed start and F7. FF lies above 7F and
    // cannot be a data byte inside an exclusive message, so the second click adds an error and no
    // message.
    type("Edit3", "FF");
    click("Button1");
    EXPECT_EQ(midi.sent(), std::vector<std::string>{"F0 43 79 09 11 0D 0A 48 00 7F F7"});
    EXPECT_EQ(dialogs.shown, QStringList{"message: エラー"});
}

TEST_F(SysExToolDialogTest, ConvertsShowsAndSoundsTheNoteOn)
{
    click("Button2");
    // 99 31 7F is a note-on for channel 10, note 31 hex, at full velocity. The velocity is the
    // last byte before F7 in the converted message.
    type("Edit10", "99");
    type("Edit11", "31");
    type("Edit12", "7F");
    click("Button4");
    EXPECT_EQ(text("Edit13"), "F0 43 79 09 11 0D 04 64 62 7F F7");
    // Gives the same message with 00 for the velocity, which silences the note.
    click("Button6");
    EXPECT_EQ(text("Edit13"), "F0 43 79 09 11 0D 04 64 62 00 F7");
    click("Button5");
    // Both forms have gone out once by now, the one with 00 first.
    EXPECT_EQ(midi.sent(), (std::vector<std::string>{"F0 43 79 09 11 0D 04 64 62 00 F7", "F0 43 79 09 11 0D 04 64 62 7F F7"}));
    click("Button8");
    EXPECT_EQ(text("Edit13"), "");
}

// A note started with 発声 must stop, and an output that allows one client must be free again
// for the main window's connect.
TEST_F(SysExToolDialogTest, EveryWayOfClosingResetsAndClosesThePort)
{
    // The OK button, the Escape key's path and the window's close. One dialog goes through all
    // three, so it also has to open and connect again after having been closed.
    for (const auto& close : std::vector<std::function<void()>>{
             [&] { click("OKButton"); }, [&] { dialog.reject(); }, [&] { dialog.close(); }}) {
        dialog.show();
        click("Button2");
        // Drops the calls made by connecting, which include a reset and a close of their own.
        midi.portCalls.clear();
        close();
        // The reset has to come while the port is still open, or it could not silence the note.
        EXPECT_EQ(midi.portCalls, (std::vector<std::string>{"reset", "close"}));
        EXPECT_FALSE(midi.isOpen);
        EXPECT_FALSE(dialog.isVisible());
    }
}

/// A load that reports half its work done and then holds until released, or until it is abandoned
/// (its report of progress throws then); released, it loads the file.
class HeldLoader {
public:
    // The function returned refers to this object and runs on the loading side while the test goes
    // on here, so the object has to outlive any load that uses it.
    MidiFileLoad::Loader loader()
    {
        return [this](const std::string& path, const LoadProgress& progress) {
            // Declared outside the block below, so that the lock is gone by the time its
            // destructor takes the mutex, even when the report of progress throws.
            Leaving leaving{*this};
            {
                std::unique_lock lock(m_mutex);
                ++m_started;
                m_changed.notify_all();
                while (!m_released) {
                    // The lock is given up around the report, which can throw or take its time, so
                    // that the test can meanwhile release the loader or read its counts.
                    lock.unlock();
                    progress(0.5);
                    lock.lock();
                    // The short timeout repeats the report about once a millisecond. Without it an
                    // abandoned load would sleep until somebody notified it and would not notice
                    // that it is no longer wanted.
                    m_changed.wait_for(lock, 1ms);
                }
            }
            // Set before the real load starts, so an error thrown by loadMidiFile is not counted
            // as an abandoned load.
            leaving.loaded = true;
            return loadMidiFile(path, progress);
        };
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        // Stays set: a load started later with this object passes straight through.
        m_released = true;
        m_changed.notify_all();
    }
    // `count` is the total since the object was made, so a test's second load is awaited with 2. A
    // load that has started already satisfies the condition at once, and after ten seconds the
    // test fails instead of hanging.
    void waitUntilStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        EXPECT_TRUE(m_changed.wait_for(lock, 10s, [&] { return m_started >= count; }));
    }
    int abandoned()
    {
        std::lock_guard lock(m_mutex);
        return m_abandoned;
    }

private:
    // Counts an abandoned load from its destructor, which runs however the loader is left, so the
    // exception needs no catching here and travels on to the caller.
    struct Leaving {
        HeldLoader& held;
        bool loaded = false;
        ~Leaving()
        {
            if (loaded)
                return;
            std::lock_guard lock(held.m_mutex);
            ++held.m_abandoned;
        }
    };

    // Guards the three fields below, which both the test and the loader use.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    int m_started = 0;
    int m_abandoned = 0;
};

// Prepares one readable file with several notes, one broken file and one with a single note, and a
// dialog on a virtual clock. The clock advances only to a set limit, where the player parks, so a
// test can stop a playback at a chosen moment and look at the dialog.
class MidiPlayerDialogTest : public ::testing::Test {
protected:
    MidiPlayerDialogTest()
    {
        clock.setLimit(10'000);
        write("a.mid", kExportedSmf);
        // A header cut short: after the four letters only two of the four length bytes follow.
        write("bad.mid", {'M', 'T', 'h', 'd', 0, 0});
        // One note on channel 4, released after 60 hex, or 96, ticks. Its 93 and 83 messages show
        // that this file and not a.mid is playing.
        write("one.mid", smfFile(0, 96, {{0x00, 0x93, 0x3C, 0x64, 0x60, 0x83, 0x3C, 0x00}}));
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void write(const char* name, const Bytes& bytes) const { writeBytes(path(name).toStdString(), bytes); }
    QAbstractButton* play() { return findIn<QAbstractButton>(dialog, "btPlay"); }
    QAbstractButton* stop() { return findIn<QAbstractButton>(dialog, "btStop"); }
    QCheckBox* repeat() { return findIn<QCheckBox>(dialog, "CheckBox1"); }
    // Play first, stop second: (false, true) means that a playback is running.
    std::pair<bool, bool> enabled() { return {play()->isEnabled(), stop()->isEnabled()}; }

    /// "開く" with `name` chosen, and its load followed to its end.
    void open(const char* name)
    {
        // openFile returns while the load is still under way, so reading the buttons straight
        // after it would be too early.
        dialog.openFile(path(name));
        waitForLoad();
    }
    void waitForLoad()
    {
        HangGuard guard("a file's load", 10s);
        // The end of the load reaches the dialog through the event loop, so the loop has to run
        // here; the guard ends a test whose load does not finish.
        while (dialog.loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QProgressBar* progressBar() { return findIn<QProgressBar>(dialog, "LoadProgress"); }

    /// Lets the player's reports reach the dialog until it has parked at the clock's limit or
    /// stopped on its own.
    void settle()
    {
        HangGuard guard("the player dialog", 10s);
        // A player that has stopped will not park any more, so either state ends the wait. Events
        // run between the looks because a playback's end or restart may depend on the dialog
        // handling a report.
        while (dialog.player().playing() && !clock.waitUntilParked(1ms))
            QCoreApplication::processEvents();
        // Reports sent just before the player parked or stopped may still be on their way, so they
        // get some twenty milliseconds to arrive.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(1ms);
        }
    }

    // The fakes and the directory are declared before the dialog, so they still exist while its
    // destructor ends a playback or a load.
    QTemporaryDir dir;
    VirtualPlayerClock clock;
    RecordingMidiOut midi{[this] { return clock.ms(); }};
    FakeDialogs dialogs;
    HeldLoader held;  // outlives the dialog, whose load may still be using it
    FakePortLister lister;
    MidiPlayerDialog dialog{midi, lister, clock, dialogs, nullptr};
};

TEST_F(MidiPlayerDialogTest, ShowsDeviceZeroAndOffersNoButtonBeforeAFileIsOpen)
{
    dialog.show();
    lister.answer(midi.ports);
    EXPECT_EQ(dialog.windowTitle(), "MIDI再生");
    EXPECT_EQ(findIn<QLineEdit>(dialog, "Edit1")->text(), "NSX-39 MIDI 1");
    EXPECT_EQ(enabled(), std::make_pair(false, false));
    EXPECT_FALSE(repeat()->isChecked());
    EXPECT_EQ(play()->accessibleName(), "再生");
    EXPECT_EQ(stop()->accessibleName(), "停止");
}

TEST_F(MidiPlayerDialogTest, NamesDeviceZeroOnceListedAfterItIsFirstShown)
{
    auto* device = findIn<QLineEdit>(dialog, "Edit1");
    EXPECT_TRUE(lister.asked.empty()) << "nothing is listed before the dialog is shown";
    dialog.show();
    ASSERT_EQ(lister.asked.size(), 1U);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(device->text(), "") << "shown while the ports are listed";
    lister.answer({"A port named longer than the platform's device names", "NSX-39 MIDI 1"});
    // Only the first port is named, cut to 31 characters, though the lister below is told of both.
    EXPECT_EQ(device->text(), QString("A port named longer than the platform's device names").left(31));
    EXPECT_EQ(lister.shown.size(), 2U);
    dialog.hide();
    dialog.show();
    EXPECT_TRUE(lister.asked.empty()) << "listed once";
}

// A listing that comes after its dialog has gone reaches nothing.
TEST(ToolDialogs, AListingThatComesAfterItsDialogHasGoneIsDropped)
{
    VirtualPacer pacer;
    VirtualPlayerClock clock;
    RecordingMidiOut midi{[&] { return pacer.now(); }};
    FakeDialogs dialogs;
    FakePortLister ports;
    // One maker for each tool, so that both go through the same sequence on the same lister.
    const std::function<std::unique_ptr<QDialog>()> makes[] = {
        [&] { return std::make_unique<SysExToolDialog>(midi, ports, pacer, dialogs, nullptr); },
        [&] { return std::make_unique<MidiPlayerDialog>(midi, ports, clock, dialogs, nullptr); },
    };
    for (const auto& make : makes) {
        // The dialog is a temporary and is destroyed at the end of this statement, with its
        // request still unanswered.
        make()->show();
        ASSERT_EQ(ports.asked.size(), 1U);
        // The answer now arrives for a dialog that no longer exists, and must not touch it.
        ports.answer(midi.ports);
        EXPECT_TRUE(ports.shown.empty()) << "nothing is shown for a dialog gone";
    }
}

TEST_F(MidiPlayerDialogTest, AFileThatCannotBeReadNamesItAndWhyAndEnablesNothing)
{
    // Opening a FIFO for reading normally waits for a writer, so a file of this kind has to be
    // refused for what it is; a load that waited would trip the guard in waitForLoad().
    ASSERT_TRUE(makeSpecial(Special::Fifo, path("fifo.mid").toStdString()));
    // Sparse: one byte over the limit costs no disk.
    write("huge.mid", kExportedSmf);
    // truncate lengthens the file here to one byte more than the player accepts.
    ASSERT_EQ(::truncate(path("huge.mid").toUtf8().constData(), off_t(MidiFilePlayer::kLargestFile) + 1), 0);
    const struct {
        const char* name;
        const char* reason;
    } files[] = {
        {"bad.mid", "標準MIDIファイル（フォーマット0か1）として読めません"},
        {"missing.mid", "ファイルまたはフォルダーが見つかりません"},
        {"fifo.mid", "通常のファイルではありません（FIFO）"},
        {"huge.mid", "ファイルが大きすぎます（上限 128 MB）"},
    };
    for (const auto& file : files) {
        dialogs.shown.clear();
        open(file.name);
        // The heading, the full path and the reason, each on a line of its own, and one message
        // for each file.
        EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("message: エラー！\n%1\n%2").arg(path(file.name), file.reason)});
        EXPECT_EQ(enabled(), std::make_pair(false, false)) << file.name;
        EXPECT_FALSE(progressBar()->isVisible()) << file.name;
    }
    EXPECT_TRUE(midi.portCalls.empty());
}

TEST_F(MidiPlayerDialogTest, OpenChoosesThroughTheChooserAndACancelChangesNothing)
{
    // An empty answer is a cancelled dialog. The chooser captures the variable by reference, so
    // assigning to it later changes what the second click gets.
    QString answer;
    dialog.setFileChooser([&](QWidget*) { return answer; });
    findIn<QAbstractButton>(dialog, "Button1")->click();
    EXPECT_EQ(enabled(), std::make_pair(false, false));
    answer = path("a.mid");
    findIn<QAbstractButton>(dialog, "Button1")->click();
    waitForLoad();
    EXPECT_EQ(enabled(), std::make_pair(true, false));
}

// Without a chooser of its own the dialog asks through the program's file dialog, Japanese as
// the project's, with the designed name and filter.
TEST_F(MidiPlayerDialogTest, OpenAsksThroughTheProgramsFileDialog)
{
    // Answers the fake file dialog, which also records how it was called for the checks below.
    dialogs.chosenFile = path("a.mid");
    findIn<QAbstractButton>(dialog, "Button1")->click();
    waitForLoad();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1U);
    EXPECT_EQ(dialogs.fileDialogs[0].objectName, "OpenDialog1");
    EXPECT_FALSE(dialogs.fileDialogs[0].save);
    EXPECT_EQ(dialogs.fileDialogs[0].filters, QStringList{"SMF(*.mid)"});
    EXPECT_EQ(enabled(), std::make_pair(true, false));
}

// The note names what a Linux desktop offers, no Windows utility, and each line ends where
// Japanese may break: no line begins with ー, a closing mark or a small kana, and none is wider
// than the note, which would wrap it elsewhere.
TEST_F(MidiPlayerDialogTest, TheNoteSaysWhatToUseHereAndBreaksWhereJapaneseMay)
{
    auto* memo = findIn<QPlainTextEdit>(dialog, "Memo1");
    const QString text = memo->toPlainText();
    const QStringList lines = text.split('\n');
    // Checks the breaks as well as the words: the second sentence has to go over into the third
    // line.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"【MIDI再生について】", "当ソフトではMIDIデバイス（音源）の変更は", "出来ません。"}));
    EXPECT_TRUE(text.contains("aconnect") && text.contains("qjackctl")) << text.toStdString();
    EXPECT_FALSE(text.contains("せれくたー")) << text.toStdString();
    const QString mayNotBegin = QStringLiteral("ー。、，．）」』】！？ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ");
    const QFontMetrics metrics(memo->font());
    // The room left for text: the memo's width without the frame and the document's margin on both
    // sides.
    const int width = memo->width() - 2 * memo->frameWidth() - 2 * static_cast<int>(memo->document()->documentMargin());
    for (const QString& line : lines) {
        // front() needs a line with at least one character, so the note may not contain an empty
        // line.
        EXPECT_FALSE(mayNotBegin.contains(line.front())) << line.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
}

TEST_F(MidiPlayerDialogTest, PlaysToTheEndAndOffersPlayAgain)
{
    open("a.mid");
    play()->click();
    EXPECT_EQ(enabled(), std::make_pair(false, true));
    settle();
    EXPECT_EQ(enabled(), std::make_pair(true, false));
    // Reaching the end by itself sends the file's messages and no more; the extra "all notes off"
    // belongs to a playback that is cut short.
    EXPECT_EQ(midi.messages.size(), kExportedSmfPlays.size());
    EXPECT_EQ(midi.messages.back().ms, kExportedSmfEndsMs - 0) << "the last note-off";
}

TEST_F(MidiPlayerDialogTest, RepeatRestartsAtTheEndUntilStopWhichUnticksItAndSilences)
{
    // Time for two whole passes and 600 ms of a third, where the player parks. The count below is
    // therefore two full sets of messages and the five that fall into the third.
    clock.setLimit(2 * kExportedSmfEndsMs + 600);
    open("a.mid");
    repeat()->setChecked(true);
    play()->click();
    settle();
    ASSERT_EQ(midi.messages.size(), 2 * kExportedSmfPlays.size() + 5);
    // The first message after a full set belongs to the next pass and comes exactly at the file's
    // end, so there is no gap between passes.
    EXPECT_NEAR(midi.messages[kExportedSmfPlays.size()].ms, kExportedSmfEndsMs, 1e-9) << "the second pass";
    EXPECT_NEAR(midi.messages[2 * kExportedSmfPlays.size()].ms, 2 * kExportedSmfEndsMs, 1e-9) << "the third pass";
    EXPECT_EQ(enabled(), std::make_pair(false, true));
    stop()->click();
    settle();
    EXPECT_FALSE(repeat()->isChecked());
    EXPECT_EQ(enabled(), std::make_pair(true, false));
    const std::vector<std::string> sent = midi.sent();
    // Stopping in the middle of a pass first releases the note still sounding, 4A, and then sends
    // controller 7B, all notes off.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()), (std::vector<std::string>{"80 4A 00", "B0 7B 00"}));
}

TEST_F(MidiPlayerDialogTest, AReportAboutTheFileBeforeDoesNotTouchTheNewOne)
{
    // Parks the first playback in the middle of the file, so that it is still running when the
    // file is opened again.
    clock.setLimit(600);
    open("a.mid");
    play()->click();
    settle();
    open("a.mid");  // the playback before ends superseded, reported after this open
    settle();
    EXPECT_TRUE(dialog.player().isOpen()) << "the superseded report closed the new file";
    EXPECT_EQ(enabled(), std::make_pair(true, false));
    // The playback that was replaced still has to end its note and silence the output.
    const std::vector<std::string> sent = midi.sent();
    EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()), (std::vector<std::string>{"80 4A 00", "B0 7B 00"}));
}

TEST_F(MidiPlayerDialogTest, ClosingTheDialogDuringPlaybackSilencesAndFreesTheDevice)
{
    for (bool byOk : {true, false}) {
        dialog.show();
        // The clock keeps running from one round to the next, so the limit is set relative to its
        // present time.
        clock.setLimit(clock.ms() + 600);
        open("a.mid");
        repeat()->setChecked(true);
        play()->click();
        settle();
        // Leaves only the calls that closing makes.
        midi.portCalls.clear();
        byOk ? findIn<QAbstractButton>(dialog, "OKButton")->click() : dialog.reject();
        settle();
        EXPECT_EQ(midi.portCalls, (std::vector<std::string>{"reset", "close"}));
        EXPECT_EQ(midi.sent().back(), "B0 7B 00");
        // Closing also lets go of the file: with it still open, Play would be offered here.
        EXPECT_EQ(enabled(), std::make_pair(false, false));
        EXPECT_EQ(repeat()->isChecked(), !byOk) << "only 終了 unticks リピート";
        EXPECT_FALSE(dialog.isVisible());
    }
}

// A 100 MB file took 10 s to open, the window frozen throughout.
TEST_F(MidiPlayerDialogTest, WhileAFileLoadsTheDialogAnswersAndTheFileBeforePlaysOn)
{
    clock.setLimit(600);
    open("a.mid");
    play()->click();
    settle();
    // Set only after a.mid has been loaded, so the held loader applies to the second file alone.
    dialog.setLoader(held.loader());
    dialog.openFile(path("one.mid"));
    {
        HangGuard guard("the load's progress", 10s);
        // The bar counts to 1000, so the held loader's report of 0.5 stands at 500 and reads as
        // 50%.
        while (progressBar()->value() != 500)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // isVisibleTo asks whether the bar would be visible if the dialog were; this test does not
    // show the dialog, so isVisible would be false either way.
    EXPECT_TRUE(progressBar()->isVisibleTo(&dialog));
    EXPECT_EQ(progressBar()->text(), "読み込み中 50%");
    EXPECT_EQ(enabled(), std::make_pair(false, true)) << "the file before still plays";
    stop()->click();
    settle();
    EXPECT_EQ(enabled(), std::make_pair(true, false));
    // Ticked and unticked again, which shows that the box responds and leaves the new file to play
    // only once.
    repeat()->click();
    EXPECT_TRUE(repeat()->isChecked());
    repeat()->click();
    // Confirms that the stop and the ticks above were handled with the load still held.
    ASSERT_TRUE(dialog.loading());

    held.release();
    waitForLoad();
    EXPECT_FALSE(progressBar()->isVisibleTo(&dialog));
    EXPECT_EQ(enabled(), std::make_pair(true, false));
    midi.messages.clear();
    // The clock stands where the first file was stopped, so the new one gets a second from there.
    clock.setLimit(clock.ms() + 1000);
    play()->click();
    settle();
    EXPECT_EQ(midi.sent(), (std::vector<std::string>{"93 3C 64", "83 3C 00"})) << "the new file plays";
}

TEST_F(MidiPlayerDialogTest, OpeningAnotherFileAbandonsTheLoadUnderWay)
{
    dialog.setLoader(held.loader());
    dialog.openFile(path("a.mid"));
    // Without this wait the load might be called off before its loader runs, and the count below
    // would have nothing to count.
    held.waitUntilStarted(1);
    // Only the next load uses the real loader; the one under way keeps the loader it began with.
    dialog.setLoader(loadMidiFile);
    dialog.openFile(path("one.mid"));
    // Read with no events run in between, so openFile itself has to wait for the earlier load to
    // end before it returns.
    EXPECT_EQ(held.abandoned(), 1) << "ended before the next one began";
    waitForLoad();
    // Being replaced is not an error: the load given up shows no message.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    play()->click();
    settle();
    EXPECT_EQ(midi.sent(), (std::vector<std::string>{"93 3C 64", "83 3C 00"}));
}

TEST_F(MidiPlayerDialogTest, ClosingTheDialogAbandonsTheLoadUnderWay)
{
    dialog.setLoader(held.loader());
    dialog.show();
    dialog.openFile(path("a.mid"));
    held.waitUntilStarted(1);
    dialog.reject();
    // The load is over by the time reject() returns, not at some later event.
    EXPECT_EQ(held.abandoned(), 1);
    EXPECT_FALSE(dialog.loading());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(enabled(), std::make_pair(false, false));
    // Lets a report still in the queue arrive, since a message box would only appear then.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "nothing to say about a load no longer wanted";

    // The dialog has to be able to load again after an abandoned load. This one is still held when
    // the test ends, so the dialog's destructor has to end it.
    dialog.show();
    dialog.openFile(path("a.mid"));
    held.waitUntilStarted(2);  // the dialog itself goes while this one loads
}

}  // namespace
}  // namespace pomelux::test
