/*
 * Checks the serial panel: its controls at start, the receive loop, the mirroring of sung notes to
 * the serial port, and the setup dialog. The fake port records opens, closes and writes, so no
 * hardware takes part. The click on Button166 returns only when the receive loop has ended, so
 * actions during it are registered with at() beforehand. The modal setup dialog works the same
 * way: whileSetupIsUp() installs the answer before the dialog is opened, and the outcome is then
 * read from the port's settings.
 */
#include "support/main_window_fixture.h"
#include "ui/lamp.h"
#include "ui/serial_panel.h"
#include "ui/serial_setup_dialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace pomelux::test {
namespace {

using Write = FakeSerialPort::Write;

// The loop's own stop stays enabled; the other loops' starts and stops and the port buttons go.
const char* const kReceiveLocks[] = {"Button120", "Button117", "Button139", "Button152",
                                     "Button125", "Button166", "Button48"};

class SerialPanelTest : public MainWindowTest {
protected:
    bool enabled(const char* name) const { return find<QWidget>(name)->isEnabled(); }
    bool lampLit() const { return find<Lamp>("ComLed1")->isLit(); }
    // setChecked emits toggled but not clicked, and ticking a radio button unticks the others of
    // its group.
    void tick(const char* name, bool ticked) { find<QAbstractButton>(name)->setChecked(ticked); }

    /// At event-processing point `point` of the next loop.
    void at(int point, std::function<void()> action) { pacer.at(pacer.points() + point, std::move(action)); }

    /// Answers the setup dialog with `answer` while it is up, after checking it.
    void whileSetupIsUp(std::function<void(SerialSetupDialog&)> answer)
    {
        // The answer stays installed until it is replaced, so one call serves both dialogs of a
        // test that opens two. It is moved into the lambda because the parameter is gone by the
        // time a dialog comes up.
        dialogs.whileModal = [answer = std::move(answer)](QDialog& dialog) {
            auto* setup = qobject_cast<SerialSetupDialog*>(&dialog);
            // On failure this returns from the lambda, so the answer is not run on a null dialog.
            ASSERT_NE(setup, nullptr) << dialog.objectName().toStdString();
            answer(*setup);
        };
    }
};

TEST_F(SerialPanelTest, FillsItsRegionWithEveryControlAtItsStartValue)
{
    auto* group = find<QGroupBox>("GroupBox3");
    EXPECT_EQ(group->title(), QStringLiteral("シリアル通信（電子工作用）"));
    EXPECT_EQ(group->geometry(), QRect(572, 572, 331, 177));
    const struct {
        const char* objectName;
        const char* caption;
        bool checked;
    } buttons[] = {
        // objectName      caption                 checked at start
        {"CheckBox7", "シリアルポート出力", false},
        {"RadioButton9", "TYPE1", true},
        {"CheckBox9", "+LF", false},
        {"RadioButton10", "TYPE2", false},
        {"CheckBox8", "+LF", true},
        {"Button166", "受信", false},
        {"Button167", "停止", false},
        {"CheckBox10", "ﾌﾚｰｽﾞ読込時の発声", true},
        {"RadioButton12", "残響", true},
        {"RadioButton11", "残響無し", false},
        {"Button165", "setup", false},
    };
    for (const auto& b : buttons) {
        auto* button = find<QAbstractButton>(b.objectName);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), b.caption) << b.objectName;
        EXPECT_EQ(button->isChecked(), b.checked) << b.objectName;
    }
    const std::pair<const char*, const char*> labels[] = {
        {"Label47", "通信モニター"}, {"Label48", "受信調整用"}, {"Label52", "音階出力（0～60）------"},
        {"Label50", "10"},          {"Label54", "100"},       {"Label51", "100"},
    };
    for (auto [name, text] : labels)
        EXPECT_EQ(find<QLabel>(name)->text().toStdString(), text) << name;
    EXPECT_EQ(text("Edit25"), QStringLiteral("48"));
    EXPECT_EQ(text("Edit26"), QStringLiteral("4C"));
    EXPECT_EQ(find<QLineEdit>("Edit25")->maxLength(), 2);
    EXPECT_EQ(find<QLineEdit>("Edit26")->maxLength(), 2);
    auto* monitor = find<QLineEdit>("Edit28");
    EXPECT_EQ(monitor->text(), QString());
    EXPECT_TRUE(monitor->isReadOnly());
    EXPECT_EQ(monitor->maxLength(), 3);
    // Nothing can be composed in a read-only field, so focusing it should not bring up an input
    // method.
    EXPECT_FALSE(monitor->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(lampLit());
    EXPECT_TRUE(serialPort.calls.empty()) << "no serial port is open at start";

    // Every control lies wholly inside the region, and the two groups of radio buttons are apart.
    for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(group->rect().contains(child->geometry())) << child->objectName().toStdString();
    EXPECT_EQ(find<QWidget>("RadioButton12")->parentWidget(), find<QGroupBox>("GroupBox4"));
    // Radio buttons exclude one another within one parent. GroupBox4 is what keeps ticking
    // RadioButton11 from clearing RadioButton9, which sits outside it.
    tick("RadioButton11", true);
    EXPECT_TRUE(find<QRadioButton>("RadioButton9")->isChecked());
}

TEST_F(SerialPanelTest, EachBarShowsItsPositionInItsLabel)
{
    const struct {
        const char* bar;
        const char* label;
        int minimum;
        int maximum;
        int start;
    } bars[] = {
        // bar            label      min  max  start
        {"ScrollBar31", "Label50", 0, 50, 10},
        {"ScrollBar32", "Label54", 10, 300, 100},
        {"ScrollBar30", "Label51", 50, 500, 100},
    };
    for (const auto& b : bars) {
        SCOPED_TRACE(b.bar);
        QAbstractSlider* bar = slider(b.bar);
        EXPECT_EQ(bar->minimum(), b.minimum);
        EXPECT_EQ(bar->maximum(), b.maximum);
        EXPECT_EQ(bar->value(), b.start);
        // The slider clamps the position past its maximum, so 51 on ScrollBar31 stays at 50, and
        // the label is therefore compared with the bar's value and not with position. The last
        // position lies between the ends and differs from the start value.
        for (int position : {b.minimum, b.maximum, b.maximum + 1, b.start + 1}) {
            bar->setValue(position);
            EXPECT_EQ(find<QLabel>(b.label)->text(), QString::number(bar->value()));
        }
    }
}

TEST_F(SerialPanelTest, ControlsAreNamedByTheirCaptionOrLabelAndDescribedByTheirHint)
{
    // The lamp departs from the pattern: its description is its state, here 消灯 for unlit, and so
    // changes while a loop runs.
    const struct {
        const char* objectName;
        const char* name;
        const char* description;
    } cases[] = {
        // objectName     accessible name        description
        {"CheckBox7", "シリアルポート出力", "使用前は、ポート設定を行ってください"},
        {"RadioButton9", "TYPE1", "C1→0　　Ｃ6→60"},
        {"RadioButton10", "TYPE2", "2値出力"},
        {"CheckBox9", "+LF（TYPE1）", "改行コード"},  // TYPE2 has a "+LF" too
        {"Edit25", "発声中", "ASCII(00-FF)"},  // named by its label
        {"Edit26", "消音中", "ASCII(00-FF)"},
        {"Button166", "受信", "ドラム用　受信可能数値　0～F"},
        {"Button165", "setup", "通信ポート設定"},
        {"CheckBox10", "ﾌﾚｰｽﾞ読込時の発声", "A～E 受信時"},
        {"Edit28", "モニタリング", "モニタリング"},  // no caption: the hint names it
        {"ScrollBar31", "受信調整用", "受信が不安定な場合(初期値10）"},
        {"ScrollBar32", "残響時間", "残響時間"},
        {"ComLed1", "通信モニター", "消灯"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(find<QWidget>(c.objectName));
        // This has to end the test, because the next lines would otherwise go through a null
        // pointer.
        ASSERT_NE(accessible, nullptr) << c.objectName;
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name) << c.objectName;
        EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), c.description) << c.objectName;
    }
}

TEST_F(SerialPanelTest, ReceivingLocksTheTablesButtonsLightsTheLampAndShowsWhatCame)
{
    std::vector<std::string> lockedWhileRunning;
    bool litWhileRunning = false;
    // The character arrives two points before the checks, which gives the loop time to take it up.
    at(1, [&] { serialPort.receive("7"); });
    at(3, [&] {
        for (const char* name : kReceiveLocks)
            if (!enabled(name))
                lockedWhileRunning.push_back(name);
        litWhileRunning = lampLit();
        EXPECT_TRUE(enabled("Button167"));
        EXPECT_TRUE(enabled("Button165")) << "the setup stays usable";
        // The stop is pressed from within the loop's own event processing. Without it, the click
        // on Button166 below would not return.
        click("Button167");
    });
    click("Button166");
    // Comparing the sizes is enough, because only names from that array are added, each at most
    // once.
    EXPECT_EQ(lockedWhileRunning.size(), std::size(kReceiveLocks));
    EXPECT_TRUE(litWhileRunning);
    EXPECT_FALSE(lampLit());
    for (const char* name : kReceiveLocks)
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_EQ(text("Edit28"), QStringLiteral("7"));
    // The port is opened for the run of the loop and closed with it.
    EXPECT_EQ(serialPort.calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(SerialPanelTest, APerformanceLocksTheReceiveButtons)
{
    click("Button6");
    // Both start as true, so the test also fails if the action never runs.
    bool receiveEnabled = true;
    bool stopEnabled = true;
    // Entering the kana may already have passed some points, so the target is counted from the
    // current one.
    pacer.at(pacer.points() + 1, [&] {
        receiveEnabled = enabled("Button166");
        stopEnabled = enabled("Button167");
    });
    click("Button117");
    EXPECT_FALSE(receiveEnabled);
    EXPECT_FALSE(stopEnabled);
}

TEST_F(SerialPanelTest, APortThatCannotOpenShowsTheErrorOnceTheButtonsAreBack)
{
    serialPort.openFails = true;
    // Starts as false, so only a message that came with the button enabled can make the test pass.
    bool receiveEnabledAtMessage = false;
    dialogs.whileMessage = [&](const QString&) { receiveEnabledAtMessage = enabled("Button166"); };
    click("Button166");
    EXPECT_EQ(dialogs.shown, QStringList{"message: エラー！"});
    EXPECT_TRUE(receiveEnabledAtMessage);
    EXPECT_FALSE(lampLit());
}

TEST_F(SerialPanelTest, TheReadAloudMirrorsItsNotesWhenTheOutputIsTicked)
{
    connectPort();
    click("Button6");
    click("Button11");
    tick("CheckBox7", true);
    tick("RadioButton10", true);
    // The two fields give, in hexadecimal, the byte written when a note starts and when it ends.
    // They are set to different values so that the writes can be told apart.
    find<QLineEdit>("Edit25")->setText("41");
    find<QLineEdit>("Edit26")->setText("42");
    // CheckBox8 is the +LF that goes with TYPE2 and is ticked at start; unticked, it leaves a
    // write with the byte alone.
    tick("CheckBox8", false);
    // The steps above may have moved the pacer's clock, so the write times are measured from here.
    const double start = pacer.now();
    bool litWhileSinging = false;
    pacer.at(pacer.points() + 1, [&] { litWhileSinging = lampLit(); });
    click("Button117");
    // Two syllables of 580 each: a note starts at 100 and ends 480 later, at 580. The second
    // therefore starts at 100 + 580 = 680 and ends at 1160.
    EXPECT_EQ(serialPort.writes, (std::vector<Write>{{start + 100, "41", 1100}, {start + 580, "42", 1100},
                                                     {start + 680, "41", 1100}, {start + 1160, "42", 1100}}));
    EXPECT_TRUE(litWhileSinging);
    EXPECT_FALSE(lampLit());
    EXPECT_EQ(serialPort.calls, (std::vector<std::string>{"open", "close"}));
}

TEST_F(SerialPanelTest, ClosingWhileReceivingAsksOnceAndClosesWhenTheLoopHasReturned)
{
    window->show();
    bool closedAtOnce = true;
    // close() has to refuse at this point, because the click handler of Button166 is still on the
    // stack and uses the window.
    at(3, [&] { closedAtOnce = window->close(); });
    click("Button166");
    EXPECT_FALSE(closedAtOnce);
    // No loop or kana came before, so the count began at 0 and point 3 of at() is also the
    // absolute number.
    EXPECT_EQ(pacer.points(), 3) << "the loop ended with the pass in which the window was closed";
    // The session has already finished receiving although the window is still there: only the
    // postponed close is outstanding.
    EXPECT_FALSE(window->session().state().flags.ReceiveActive);
    EXPECT_TRUE(window->isVisible());
    // Delivers the postponed close by hand, as the test runs no event loop.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialogs.shown, QStringList{"confirm: 終了しますか？"});
}

TEST_F(SerialPanelTest, SetupShowsThePortsSettingsAndOkAppliesTheChoices)
{
    // The panel's button and the menu action have to lead to the same dialog with the same result.
    for (const char* opener : {"Button165", "N6"}) {
        SCOPED_TRACE(opener);
        // The first pass leaves its choices in the port. Without this reset the second would find
        // 9600 where the start value 115200 is expected.
        serialPort.applySettings({});
        whileSetupIsUp([](SerialSetupDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Setup"));
            auto* form = dialog.findChild<QFormLayout*>();
            ASSERT_NE(form, nullptr);
            QStringList captions;
            for (int row = 0; row < form->rowCount(); ++row)
                captions << qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
            EXPECT_EQ(captions, (QStringList{"ポート(&P)", "ボーレート(&B)", "データビット(&D)", "ストップビット(&S)",
                                             "パリティ(&A)", "フロー制御(&F)"}));
            for (int row = 0; row < form->rowCount(); ++row) {
                const auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
                // The & in a caption makes a shortcut that moves the focus to the label's buddy,
                // so a label without the field of its own row would send the user elsewhere or
                // nowhere.
                EXPECT_EQ(label->buddy(), form->itemAt(row, QFormLayout::FieldRole)->widget()) << row;
            }
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
            EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
            auto* port = dialog.findChild<QComboBox*>("Port");
            EXPECT_TRUE(port->isEditable());
            EXPECT_EQ(port->currentText(), QStringLiteral("ttyS0"));
            EXPECT_EQ(port->count(), 2) << "the ports the platform lists";
            EXPECT_EQ(dialog.findChild<QComboBox*>("BaudRate")->currentText(), QStringLiteral("115200"));
            EXPECT_EQ(dialog.findChild<QComboBox*>("DataBits")->currentText(), QStringLiteral("8"));
            EXPECT_EQ(dialog.findChild<QComboBox*>("StopBits")->currentText(), QStringLiteral("1"));
            EXPECT_EQ(dialog.findChild<QComboBox*>("Parity")->currentText(), QStringLiteral("なし"));
            EXPECT_EQ(dialog.findChild<QComboBox*>("FlowControl")->currentText(), QStringLiteral("なし"));

            // The box is editable, so this sets the text whether or not the list has such an item.
            port->setCurrentText(QStringLiteral("/dev/pts/9"));
            auto choose = [&](const char* name, const char* item) {
                auto* box = dialog.findChild<QComboBox*>(name);
                // findText gives -1 for an item that is not there, which clears the choice; the
                // comparison with the port's settings below would then fail.
                box->setCurrentIndex(box->findText(QString::fromUtf8(item)));
            };
            choose("BaudRate", "9600");
            choose("DataBits", "7");
            choose("StopBits", "2");
            choose("Parity", "偶数");
            choose("FlowControl", "ハードウェア (RTS/CTS)");
            dialog.accept();
        });
        // string_view compares the characters, while == on two char pointers would compare
        // addresses. N6 is a QAction and no button, so it is triggered.
        if (std::string_view(opener) == "N6")
            window->findChild<QAction*>("N6")->trigger();
        else
            click(opener);
        // Read only now, because the opener returns after the modal dialog has closed and its
        // choices have been applied.
        const SerialSettings chosen = serialPort.settings();
        EXPECT_EQ(chosen.portName, "/dev/pts/9");
        EXPECT_EQ(chosen.baudRate, 9600);
        EXPECT_EQ(chosen.dataBits, 7);
        EXPECT_EQ(chosen.stopBits, StopBits::Two);
        EXPECT_EQ(chosen.parity, Parity::Even);
        EXPECT_EQ(chosen.flowControl, FlowControl::Hardware);
        EXPECT_TRUE(serialPort.calls.empty()) << "the dialog opens nothing";
    }
    EXPECT_EQ(dialogs.shown, (QStringList{"modal: SerialSetup", "modal: SerialSetup"}));
}

TEST_F(SerialPanelTest, CancelLeavesThePortAsItWas)
{
    // These values differ from the start values ttyS0 and 115200, so a Cancel that put those back
    // would be noticed.
    SerialSettings before;
    before.portName = "ttyUSB0";
    before.baudRate = 57600;
    serialPort.applySettings(before);
    whileSetupIsUp([](SerialSetupDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>("Port")->currentText(), QStringLiteral("ttyUSB0"));
        EXPECT_EQ(dialog.findChild<QComboBox*>("BaudRate")->currentText(), QStringLiteral("57600"));
        // Something has to be changed before reject(), or Cancel would have nothing to discard.
        dialog.findChild<QComboBox*>("Port")->setCurrentText(QStringLiteral("ttyS3"));
        dialog.reject();
    });
    click("Button165");
    // The whole structure is compared, so fields the test did not touch are covered as well.
    EXPECT_EQ(serialPort.settings(), before);
}

TEST(SerialSetupDialog, ShowsAndReturnsSettingsItDoesNotOffer)
{
    SerialSettings odd;
    odd.portName = "/dev/serial/by-id/usb-adapter";
    odd.baudRate = 31250;
    odd.dataBits = 5;
    odd.stopBits = StopBits::Two;
    odd.parity = Parity::Mark;
    odd.flowControl = FlowControl::Software;
    // The list passed in holds only ttyS0, so the port name in odd is not among its items. If the
    // dialog fell back to an offered item for a value it lacks, opening it and pressing OK would
    // change the port without the user having chosen anything.
    SerialSetupDialog dialog(odd, {"ttyS0"}, nullptr);
    // settings() is read without accept(), so it reflects what the fields hold at the moment.
    EXPECT_EQ(dialog.settings(), odd) << "unchanged choices give back what it was shown";
    EXPECT_EQ(dialog.findChild<QComboBox*>("BaudRate")->currentText(), QStringLiteral("31250"));
}

}  // namespace
}  // namespace pomelux::test
