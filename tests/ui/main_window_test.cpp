/*
 * Exercises the main window as a user would: widgets are found by object name, clicked or set, and
 * the result is read back from labels, fields and session state. The fixture replaces MIDI output,
 * dialogs and time, so port calls, sent bytes and messages arrive as plain lists that can be
 * compared whole. Those lists grow through a test, so a step that wants to judge its own effect
 * looks at the last entry or clears the list first. Tests that need sound call connectPort()
 * before pressing keys, since a press with no open port still changes the display but sends
 * nothing.
 */
#include "score/kana_table.h"
#include "support/main_window_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>

namespace pomelux::test {
namespace {

using Message = RecordingMidiOut::Message;

// Adds nothing to its base; the separate name gives these tests a GoogleTest suite of their own.
class MainWindowShell : public MainWindowTest {};

TEST_F(MainWindowShell, OpensAsDesigned)
{
    // windowTitle() returns the raw text, so Qt's [*] placeholder is still in it. On screen Qt
    // shows an asterisk there while windowModified is set and nothing otherwise.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("[*]Pomelux　NSX-39専用　ver5.4")) << "marked where Qt marks a change";
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->form().widget()->size(), QSize(907, 753));
    // The form keeps its fixed 907 by 753 pixels and the menu bar is added on top. The bar's
    // height comes from its size hint because it depends on the style and font in use.
    EXPECT_EQ(window->designedSize(), QSize(907, 753 + window->menuBar()->sizeHint().height()));
    EXPECT_EQ(window->size(), window->designedSize());
    EXPECT_EQ(window->maximumSize(), window->designedSize()) << "never larger than designed";
    auto* ports = find<QComboBox>("ComboBox1");
    // Two devices plus the virtual port, which comes last in the list.
    EXPECT_EQ(ports->count(), 3);
    EXPECT_EQ(ports->itemText(0), QStringLiteral("NSX-39 MIDI 1"));
    EXPECT_EQ(ports->itemText(2), QStringLiteral("Pomelux（仮想ポート）"));
    EXPECT_EQ(ports->currentIndex(), 0) << "the NSX-39 port is pre-selected";
    EXPECT_EQ(ports->placeholderText(), QStringLiteral("ポートを選択"));
    EXPECT_TRUE(find<QCheckBox>("CheckBox4")->isChecked());
    EXPECT_TRUE(window->session().state().ReadingMode);
    EXPECT_TRUE(find<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(text("Edit24"), QStringLiteral("00"));
    EXPECT_TRUE(find<QLineEdit>("Edit1")->isReadOnly());
    EXPECT_EQ(slider("TrackBar1")->value(), 100);
    // Pre-selecting a port must not open it; opening is left to the connect button.
    EXPECT_TRUE(midi.portCalls.empty()) << "no port is opened at start";
    for (const KanaKey& key : KanaTable) {
        auto* button = window->findChild<QAbstractButton*>(QStringLiteral("Button%1").arg(key.button));
        // ASSERT ends the test on a missing button, because the next line dereferences the
        // pointer.
        ASSERT_NE(button, nullptr) << key.kana;
        EXPECT_EQ(button->text().toStdString(), key.kana);
    }
}

// Flattens the menus into one list, with titles flush left, their items indented by two spaces and
// separators as "-". A single comparison then fixes wording, order and nesting together. The walk
// goes one level deep, so a submenu such as the recent files appears by its title alone.
TEST_F(MainWindowShell, MenuBarHoldsEveryItemInOrder)
{
    QStringList items;
    for (QAction* top : window->menuBar()->actions()) {
        items << top->text();
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                items << "  " + (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    EXPECT_EQ(items, (QStringList{"ファイル(&F)", "  新規(&N)", "  開く(&O)", "  最近使ったファイル(&R)", "  -", "  保存(&S)", "  名前を付けて保存(&A)",
                                  "  -", "  SMF出力(&M)", "  音声ファイル出力(&W)…", "  -", "  終了(&X)", "編集(&E)", "  元に戻す(&U)",
                                  "  やり直し(&R)", "ツール(&T)", "  SysEx送信(&S)", "  MIDI再生(&P)",
                                  "  シリアルポート設定(&C)", "  ピアノロール(&R)", "  MIDIモニター(&M)", "  MIDI入力(&I)", "ヘルプ(&H)",
                                  "  使い方", "  Pomelux について", "  Qt について"}));
}

// What a screen reader says of a control, and what a user of voice control says back: a
// captioned control is named by its caption, and its hint describes it.
TEST_F(MainWindowShell, ControlsAreNamedByTheirCaptionAndDescribedByTheirHint)
{
    // The rows cover the fallbacks as well as the plain case. ComboBox1 has no caption, so its
    // hint serves as both name and description, while TrackBar26 takes its name from a label and
    // keeps its hint as the description.
    const struct {
        const char* objectName;
        const char* name;
        const char* description;
    } cases[] = {
        // objectName   accessible name        description
        {"Button48", "接続", "指定されたMIDIポートに接続します"},
        {"Button153", "更新", "使用できるMIDIポートリスト更新"},
        {"Button117", "読み上げ", "入力された音声記号を読上げます"},
        {"Button122", "ﾌﾚｰｽﾞ登録", "指定された歌詞バンクに登録します"},
        {"Button138", "BS", "一文字消去"},
        {"CheckBox6", "ﾌﾚｰｽﾞ1-5に制限", "読上げを歌詞1～5に制限する"},
        {"ComboBox1", "MIDIポート一覧", "MIDIポート一覧"},  // no caption: the hint names it
        {"ScrollBar11", "音階の一括調整", "音階の一括調整"},
        {"TrackBar26", "発声速度", "初期値　0"},      // named by its label
        {"ScrollBar3", "3文字目の音階", ""},          // repeated, without caption or hint
        {"EditLyrics", "歌詞入力", "ひらがな・カタカナ・ローマ字を入力してEnter"},
    };
    // Qt names a combo box by its current item once one is selected (the NSX-39 port is, at start).
    find<QComboBox>("ComboBox1")->setCurrentIndex(-1);
    for (const auto& c : cases) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(find<QWidget>(c.objectName));
        ASSERT_NE(accessible, nullptr) << c.objectName;
        // The left side is converted to std::string so that the comparison is by content and a
        // failure prints readable text.
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name) << c.objectName;
        EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), c.description) << c.objectName;
    }
}

// Covers both outcomes of an entry: accepted text moves into the score and empties the field,
// refused text stays in the field and leaves the score alone. Neither sends any MIDI in the
// accepted case, even though kana buttons do sound.
TEST_F(MainWindowShell, TypedLyricsGoIntoTheScoreOnEnter)
{
    auto* field = find<QLineEdit>("EditLyrics");
    EXPECT_FALSE(field->placeholderText().isEmpty()) << "it shows an example";
    QTest::keyClicks(field, QStringLiteral("sakura"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(text("Edit1"), QStringLiteral("さくら"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(midi.messages.empty());

    // The message names just っ and q, yet the rest of the text is not entered either: one
    // character that cannot be converted refuses the whole entry.
    field->setText(QStringLiteral("ちぇっくq"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(text("Edit1"), QStringLiteral("さくら")) << "nothing entered";
    EXPECT_EQ(field->text(), QStringLiteral("ちぇっくq")) << "kept for the user to mend";
    // The list holds a single message, which also shows that the accepted entry before it raised
    // none.
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("message: 次の文字は音声記号にできません：「っ」「q」")});
}

// The connect resets and closes before it opens, even on the first connection. After that it sends
// three control changes on channel 1, numbers 91, 93 and 1 (hex 5B, 5D and 01), all with value 0.
// They share the time 100, so no virtual time passes between them.
TEST_F(MainWindowShell, ConnectWithoutChoosingOpensDeviceZero)
{
    click("Button48");
    EXPECT_EQ(midi.portCalls, (std::vector<std::string>{"reset", "close", "open 0"}));
    EXPECT_EQ(midi.messages, (std::vector<Message>{{100, "B0 5B 00"}, {100, "B0 5D 00"}, {100, "B0 01 00"}}));
}

TEST_F(MainWindowShell, ConnectTwiceClosesTheFirstConnection)
{
    click("Button48");
    click("Button48");
    // The second click repeats the full sequence rather than noticing that the port is already
    // open.
    EXPECT_EQ(midi.portCalls, (std::vector<std::string>{"reset", "close", "open 0", "reset", "close", "open 0"}));
}

TEST_F(MainWindowShell, ChosenPortAndNoSelection)
{
    auto* ports = find<QComboBox>("ComboBox1");
    ports->setCurrentIndex(1);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the test emits it
    // by hand. Without it the window would not learn of the choice.
    emit ports->activated(ports->currentIndex());
    click("Button48");
    EXPECT_EQ(midi.portCalls.back(), "open 1");
    ports->setCurrentIndex(-1);
    emit ports->activated(ports->currentIndex());
    click("Button48");
    EXPECT_EQ(midi.portCalls.back(), "open -1");  // the virtual port "Pomelux"
}

// The list shows the chosen port wherever it moves, and says so when it has gone.
TEST_F(MainWindowShell, RefreshRebuildsTheListAndKeepsTheChosenPortByName)
{
    auto* ports = find<QComboBox>("ComboBox1");
    ports->setCurrentIndex(1);
    emit ports->activated(ports->currentIndex());
    // The chosen port moves from index 1 to index 2 behind a new first entry. Keeping the old
    // index would silently switch to another device.
    midi.ports = {"Other", "NSX-39 MIDI 1", "Midi Through Port-0"};
    click("Button153");
    EXPECT_EQ(ports->count(), 4);
    EXPECT_EQ(ports->itemText(3), QStringLiteral("Pomelux（仮想ポート）")) << "更新 keeps the virtual port last";
    EXPECT_EQ(ports->currentText(), QStringLiteral("Midi Through Port-0"));
    click("Button48");
    // Opening 2 shows that the device number was worked out again from the name, not just the text
    // in the list.
    EXPECT_EQ(midi.portCalls.back(), "open 2");

    midi.ports = {"Other"};
    click("Button153");
    EXPECT_EQ(ports->currentIndex(), -1);
    EXPECT_EQ(ports->placeholderText(), QStringLiteral("Midi Through Port-0（見つかりません）"));
    // Cleared so that the empty list below also rules out a reset or close, not just an open.
    midi.portCalls.clear();
    click("Button48");
    EXPECT_TRUE(midi.portCalls.empty()) << "nothing else is opened in its place";
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("message: 接続できません")});

    // With one device left, index 0 is that device and index 1 is the virtual port, which opens as
    // -1.
    ports->setCurrentIndex(1);
    emit ports->activated(ports->currentIndex());
    EXPECT_EQ(ports->placeholderText(), QStringLiteral("ポートを選択")) << "a new choice";
    click("Button48");
    EXPECT_EQ(midi.portCalls.back(), "open -1");
}

// The NSX-39 chosen at start has gone: the connect says it cannot, and the program stays silent.
TEST_F(MainWindowShell, NoDevicesLeavesTheProgramSilent)
{
    midi.ports.clear();
    click("Button153");
    EXPECT_EQ(find<QComboBox>("ComboBox1")->count(), 1) << "the virtual port alone";
    click("Button48");
    // The press comes after the failed connect and adds no second message: a missing port is
    // reported by the connect, not by the keys.
    click("Button6");
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("message: 接続できません")});
}

// A press without a port keeps its full course: 200 ms of virtual time pass and the kana reaches
// the display, so a performance has the same rhythm with or without a device.
TEST_F(MainWindowShell, AfterDisconnectAPressIsSilentWithItsTiming)
{
    connectPort();
    click("Button139");
    EXPECT_EQ(midi.portCalls.back(), "close");
    const double before = pacer.now();
    click("Button6");
    EXPECT_TRUE(midi.messages.empty());
    EXPECT_EQ(pacer.now() - before, 200);
    EXPECT_EQ(text("Edit1"), QStringLiteral("か"));
}

TEST_F(MainWindowShell, KanaPressesCollectInTheScoreDisplay)
{
    connectPort();
    click("Button6");   // か
    click("Button11");  // さ
    click("Button39");  // ら
    EXPECT_EQ(text("Edit1"), QStringLiteral("かさら"));
    // A press makes three messages: a SysEx whose last byte before F7 is the kana's code (05 for
    // か, 15 for さ, 6F for ら), a note-on for note 72 at velocity 100, and all notes off.
    EXPECT_EQ(midi.sent(), (std::vector<std::string>{"F0 43 79 09 11 0A 00 05 F7", "90 48 64", "B0 7B 00",
                                                     "F0 43 79 09 11 0A 00 15 F7", "90 48 64", "B0 7B 00",
                                                     "F0 43 79 09 11 0A 00 6F F7", "90 48 64", "B0 7B 00"}));
    click("Button138");  // BS
    EXPECT_EQ(text("Edit1"), QStringLiteral("かさ"));
    EXPECT_EQ(window->session().state().score.count(), 2);
    click("Button118");  // 消去
    EXPECT_EQ(text("Edit1"), QString());
    EXPECT_EQ(window->session().state().score.count(), 0);
    click("Button138");  // BS on an empty Score does nothing
    EXPECT_EQ(window->session().state().score.count(), 0);
    // Three presses of three messages make 9, so neither erasing nor clearing sent anything.
    EXPECT_EQ(midi.messages.size(), 9u);
}

// With the box off, a press replaces the display instead of adding to it and the score stays
// empty, so か then さ leaves just さ. Turning the box off keeps the slider at 300; turning it on
// again puts it back to 100.
TEST_F(MainWindowShell, ReadingModeBoxFollowsAndResetsThePreviewLength)
{
    auto* reading = find<QCheckBox>("CheckBox4");
    slider("TrackBar1")->setValue(300);
    reading->setChecked(false);
    EXPECT_FALSE(window->session().state().ReadingMode);
    EXPECT_EQ(slider("TrackBar1")->value(), 300);
    click("Button6");
    click("Button11");
    EXPECT_EQ(text("Edit1"), QStringLiteral("さ"));
    EXPECT_EQ(window->session().state().score.count(), 0);
    reading->setChecked(true);
    EXPECT_TRUE(window->session().state().ReadingMode);
    EXPECT_EQ(slider("TrackBar1")->value(), 100);
}

TEST_F(MainWindowShell, ToolHandOverDisconnectsAndReminds)
{
    QDialog sysEx;
    sysEx.setObjectName("TAboutBox1");
    QDialog player;
    player.setObjectName("TAboutBox2");
    // The order is version box, SysEx tool, player. The fake dialogs report a dialog by its object
    // name, which is why the two are named above.
    window->setToolDialogs({nullptr, &sysEx, &player});
    connectPort();
    // Runs while a tool dialog is up, which proves that the port was released before the tool
    // opened and not merely by the time it closed.
    dialogs.whileModal = [this](QDialog&) { EXPECT_EQ(midi.portCalls.back(), "close"); };
    window->findChild<QAction*>("SysEx1")->trigger();
    window->findChild<QAction*>("MIDI1")->trigger();
    EXPECT_EQ(dialogs.shown, (QStringList{"modal: TAboutBox1", "inform: ミクより: 　NSX-39に再接続して下さい！",
                                          "modal: TAboutBox2", "inform: ミクより: 　NSX-39に再接続して下さい！"}));
    click("Button6");
    EXPECT_TRUE(midi.messages.empty()) << "the window does not reconnect by itself";
}

// The same window is closed twice with different answers. A refusal leaves the port open and the
// window usable; agreement raises both stop flags and closes the port.
TEST_F(MainWindowShell, CloseAsksAndCancelKeepsEverything)
{
    connectPort();
    dialogs.confirmAnswer = false;
    // QWidget::close() returns false when the close event is ignored, which is how the refusal
    // shows up here.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.shown, QStringList{"confirm: 終了しますか？"});
    EXPECT_EQ(midi.portCalls.back(), "open 0");
    dialogs.confirmAnswer = true;
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(window->session().state().flags.StopRequest);
    EXPECT_TRUE(window->session().state().flags.ContinuousStopRequest);
    EXPECT_EQ(midi.portCalls.back(), "close");
}

TEST_F(MainWindowShell, ExitMenuRunsTheCloseConfirmation)
{
    // Answering no keeps the window alive, so the test sees the question without going through a
    // shutdown.
    dialogs.confirmAnswer = false;
    window->findChild<QAction*>("N1")->trigger();
    EXPECT_EQ(dialogs.shown, QStringList{"confirm: 終了しますか？"});
}

TEST_F(MainWindowShell, HelpShowsTheVersionBox)
{
    QDialog about;
    about.setObjectName("TAboutBox");
    window->setToolDialogs({&about, nullptr, nullptr});
    connectPort();
    window->findChild<QAction*>("Help1")->trigger();
    EXPECT_EQ(dialogs.shown, QStringList{"modal: TAboutBox"});
    // Unlike the SysEx and player tools, the version box needs no device, so there is no
    // disconnect and no reminder to reconnect.
    EXPECT_EQ(midi.portCalls.back(), "open 0") << "the MIDI port is not touched";
}

}  // namespace
}  // namespace pomelux::test
