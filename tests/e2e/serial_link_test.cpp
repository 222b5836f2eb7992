// The program's serial link through two pseudo-terminals joined by socat: the window opens one
// end by its path with the real Qt SerialPort backend, the test writes and reads the other.
#include "devices/qt_pacer.h"
#include "devices/qt_serial_port.h"
#include "support/fake_dialogs.h"
#include "support/recording_midi_out.h"
#include "support/socat_pair.h"
#include "support/virtual_pacer.h"
#include "ui/lamp.h"
#include "ui/main_window.h"
#include "util/integer_text.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;
using Message = RecordingMidiOut::Message;
using Messages = std::vector<Message>;
using Clock = std::chrono::steady_clock;

// Bounds only a test that went wrong: a pseudo-terminal hands bytes over in microseconds.
constexpr auto kArrivalTimeout = 10s;

// Taking the left operand by value lets a chain of sums build one expected list without changing
// the lists it was made from. Order and times are kept as given, so an expectation must be written
// in sending order.
Messages operator+(Messages a, const Messages& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Controller 7B with value 0 is All Notes Off, here for channels 1, 2 and 10, all at the same
// moment.
Messages allNotesOffAt(double ms) { return {{ms, "B0 7B 00"}, {ms, "B1 7B 00"}, {ms, "B9 7B 00"}}; }

/// The real port, counting the times it opened. Told that characters are on their way, each of
/// those reads waits until one has come: a test on the virtual clock then knows in which pass
/// the loop reads it, though socat hands it over in its own time.
class ObservedPort : public SerialPort {
public:
    // Counts add up, so a second announcement may come before the first characters are read. Each
    // character that read() hands over takes one off again.
    void expect(int characters) { m_expected += characters; }
    int opens() const { return m_opens; }

    // An open port is neither reopened nor counted again, so opens() tells real openings. The
    // count goes up after the open, so one that throws is left out.
    void open() override
    {
        if (!m_port.isOpen()) {
            m_port.open();
            ++m_opens;
        }
    }
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    void write(std::string_view bytes, std::chrono::milliseconds timeout) override { m_port.write(bytes, timeout); }
    std::optional<char> read() override
    {
        // Set anew in each call: every awaited character gets the full ten seconds, in real time.
        const auto deadline = Clock::now() + kArrivalTimeout;
        for (;;) {
            const std::optional<char> character = m_port.read();
            // With nothing announced, the first poll's answer is returned even when empty, so idle
            // passes never block. With characters announced, an empty poll goes round again.
            if (m_expected == 0 || character) {
                if (character && m_expected > 0)
                    --m_expected;
                return character;
            }
            if (Clock::now() > deadline) {
                ADD_FAILURE() << m_expected << " expected characters did not arrive";
                // Forgets the rest after a timeout; otherwise each later read would wait ten
                // seconds more before failing.
                m_expected = 0;
                return std::nullopt;
            }
            // Sleeps on the real clock, so waiting for socat adds nothing to the virtual times
            // that the tests compare.
            std::this_thread::sleep_for(1ms);
        }
    }
    SerialSettings settings() const override { return m_port.settings(); }
    void applySettings(const SerialSettings& settings) override { m_port.applySettings(settings); }
    std::vector<std::string> portNames() const override { return m_port.portNames(); }

private:
    QtSerialPort m_port;
    int m_expected = 0;
    int m_opens = 0;
};

const char* const kSocatMissing =
    "socat is not installed: the serial end-to-end tests join two pseudo-terminals with it "
    "(scripts/setup.sh --test installs it)";

/// A window on the pacer `P` whose serial port is the program's end of a socat pair.
template <typename P>
class SerialLinkTest : public ::testing::Test {
protected:
    // The pair comes first because its path goes into the settings, and the port has them before
    // the window is built on it. After a skip, pair and window stay null, and GoogleTest does not
    // run the test's body.
    void SetUp() override
    {
        if (SocatPair::findSocat().empty())
            GTEST_SKIP() << kSocatMissing;
        pair = std::make_unique<SocatPair>();
        SerialSettings settings;
        settings.portName = pair->programEnd();
        port.applySettings(settings);
        window = std::make_unique<MainWindow>(midi, pacer, dialogs, port);
        click("Button48");
        // Drops whatever building the window and the click sent, so that each test begins with an
        // empty recording.
        midi.messages.clear();
    }

    template <typename W = QWidget>
    W* find(const char* objectName) const
    {
        // A wrong name is reported here, but null is still returned and the helpers below
        // dereference it. Names must match the window's object names and the widget must be a W.
        auto* widget = window->findChild<W*>(QString::fromLatin1(objectName));
        EXPECT_NE(widget, nullptr) << objectName;
        return widget;
    }
    void click(const char* objectName) { find<QAbstractButton>(objectName)->click(); }
    void tick(const char* objectName, bool ticked) { find<QAbstractButton>(objectName)->setChecked(ticked); }
    void setBar(const char* objectName, int position) { find<QAbstractSlider>(objectName)->setValue(position); }
    void setText(const char* objectName, const char* text) { find<QLineEdit>(objectName)->setText(text); }
    bool lampLit() const { return find<Lamp>("ComLed1")->isLit(); }

    /// か さ ら in slots 1..3, sung at PitchStep 24, 60 and 0.
    void enterThreeSyllables()
    {
        for (const char* kana : {"Button6", "Button11", "Button39"})
            click(kana);
        setBar("ScrollBar2", 60);
        setBar("ScrollBar3", 0);
        // Entering the syllables is only preparation; what it sent must not show up in the
        // expectations.
        midi.messages.clear();
    }

    double msSinceStart() const { return std::chrono::duration<double, std::milli>(Clock::now() - m_start).count(); }

    // Declaration order matters: the window is built on midi, pacer, dialogs and port, so it
    // stands after them and is destroyed before them. The recorder's time function reads the
    // pacer, which is therefore declared before it.
    P pacer;
    RecordingMidiOut midi{[this] { return clockMs(); }};
    FakeDialogs dialogs;
    ObservedPort port;
    std::unique_ptr<SocatPair> pair;
    std::unique_ptr<MainWindow> window;

private:
    double clockMs() const
    {
        // Chosen at compile time, so only VirtualPacer needs a now(); with another pacer, messages
        // are stamped in real milliseconds since the fixture was made.
        if constexpr (std::is_same_v<P, VirtualPacer>)
            return pacer.now();
        else
            return msSinceStart();
    }

    Clock::time_point m_start = Clock::now();
};

// The performances' output and the receive loop's exact timing, on the virtual clock.
class SerialLink : public SerialLinkTest<VirtualPacer> {
protected:
    /// At pass `pass` of the next receive loop the far end sends `text`.
    void sendAt(int pass, std::string text)
    {
        // Passes count from the points already reached when this is called. It must come before
        // receive(), which returns only after the loop has stopped. The text is captured by value
        // because the action runs later, and announcing the characters inside that action makes
        // the loop's next reads wait for them.
        pacer.at(pacer.points() + pass, [this, text] {
            pair->send(text);
            port.expect(static_cast<int>(text.size()));
        });
    }
    void stopAt(int pass)
    {
        // Must also be scheduled before receive(): on the virtual clock this click is what ends
        // the loop.
        pacer.at(pacer.points() + pass, [this] { click("Button167"); });
    }

    /// "受信": the loop runs until its stop; times are counted from its start.
    void receive()
    {
        // Taken before the click, which comes back only when the loop is over.
        m_startMs = pacer.now();
        click("Button166");
    }

    /// What the loop sent, at its times.
    Messages sent() const
    {
        Messages shifted;
        for (Message m : midi.messages) {
            // The recorder keeps the pacer's absolute time; subtracting the start makes 0 the
            // moment of the click, whatever the preparation took.
            m.ms -= m_startMs;
            shifted.push_back(m);
        }
        return shifted;
    }

    /// The same without the program change of every pass.
    Messages withoutProgramChanges() const
    {
        Messages kept;
        // The recorded text begins with the status byte in hex, so a leading C is a program change
        // on any channel.
        for (const Message& m : sent())
            if (!m.bytes.starts_with('C'))
                kept.push_back(m);
        return kept;
    }

private:
    double m_startMs = 0;
};

// Real time: the window must stay alive while the loop runs flat out.
class SerialLinkInRealTime : public SerialLinkTest<QtPacer> {};

TEST_F(SerialLink, EachFormatReachesTheFarEndByteForByte)
{
    enterThreeSyllables();
    const struct {
        const char* what;
        const char* format;  // the radio button
        bool type1Lf;
        bool type2Lf;
        const char* noteOn;
        const char* noteOff;
        // TYPE1 sends 60 minus the bar's position in decimal: 24, 60 and 0 give 36, 0 and 60.
        // TYPE2 sends the bytes whose hex codes are in the two edits, 48 being H and 4C being L.
        // In the last case the note-on byte 0A is itself a line feed, so each note-on arrives as
        // two.
        std::string received;
    } cases[] = {
        // what               format            +LF1   +LF2   Edit25 Edit26 far end receives
        {"TYPE1", "RadioButton9", false, false, "48", "4C", "36060"},
        {"TYPE1 +LF", "RadioButton9", true, true, "48", "4C", "36\n0\n60\n"},
        {"TYPE2", "RadioButton10", false, false, "41", "42", "ABABAB"},
        {"TYPE2 +LF", "RadioButton10", false, true, "48", "4C", "H\nL\nH\nL\nH\nL\n"},
        {"TYPE2 0A +LF", "RadioButton10", false, true, "0A", "4C", "\n\nL\n\n\nL\n\n\nL\n"},
    };
    // Without this tick a performance leaves the port alone, as the next test shows.
    tick("CheckBox7", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tick(c.format, true);
        tick("CheckBox9", c.type1Lf);
        tick("CheckBox8", c.type2Lf);
        setText("Edit25", c.noteOn);
        setText("Edit26", c.noteOff);
        click("Button117");
        EXPECT_EQ(pair->receive(c.received.size(), kArrivalTimeout), c.received);
        // The read above stops at the expected length; this one catches surplus characters, which
        // would otherwise also spill into the next case.
        EXPECT_EQ(pair->receiveUntilQuiet(100ms), "") << "nothing more";
        EXPECT_FALSE(port.isOpen()) << "closed when the performance ended";
        EXPECT_FALSE(lampLit());
    }
    EXPECT_EQ(port.opens(), 5) << "once a performance";
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'\n').toStdString();
}

TEST_F(SerialLink, UntickedAPerformanceWritesNothingAndNeverOpensThePort)
{
    enterThreeSyllables();
    // A format is chosen, so the unticked CheckBox7 alone keeps the port closed.
    tick("RadioButton10", true);
    click("Button117");
    EXPECT_EQ(pair->receiveUntilQuiet(300ms), "");
    EXPECT_EQ(port.opens(), 0);
}

TEST_F(SerialLink, ThePortIsChosenInTheSetupDialogByItsPath)
{
    // Empties the port name given in SetUp, so that the path can only come from the dialog.
    port.applySettings({});
    dialogs.whileModal = [this](QDialog& dialog) {
        auto* name = dialog.findChild<QComboBox*>(QStringLiteral("Port"));
        ASSERT_NE(name, nullptr);
        name->setCurrentText(QString::fromStdString(pair->programEnd()));
        dialog.accept();
    };
    click("Button165");
    EXPECT_EQ(port.settings().portName, pair->programEnd());
    enterThreeSyllables();
    tick("CheckBox7", true);
    click("Button117");
    // No format is ticked here: the window starts with TYPE1 and no line feed.
    EXPECT_EQ(pair->receive(5, kArrivalTimeout), "36060");
}

TEST_F(SerialLink, AStruckSlotRingsForItsPassesAndItsNoteOffFollowsInTheHundredth)
{
    enterThreeSyllables();
    sendAt(1, "1");
    stopAt(102);
    receive();
    // A pass pauses 10 ms and a sung strike waits 100 ms between lyric and note. The character
    // read at 10 ms therefore sounds at 110, its note-off comes 99 pauses later at 1100, and the
    // stop in pass 102 falls at 102 × 10 + 100 = 1120. Bar position 24 gives note 96 - 24 = 72,
    // hex 48.
    EXPECT_EQ(withoutProgramChanges(), (Messages{{10, lyric(0x05)}, {110, "80 48 7F"}, {110, "90 48 64"},
                                                 {1100, "80 48 7F"}} +
                                        allNotesOffAt(1120)));
    EXPECT_EQ(find<QLineEdit>("Edit28")->text(), QStringLiteral("1"));
    EXPECT_EQ(pacer.points(), 102);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'\n').toStdString();
}

TEST_F(SerialLink, StruckTwiceWithinTheRingTimeOnlyTheSecondStrikesNoteOffIsDelayed)
{
    enterThreeSyllables();
    sendAt(1, "1");
    sendAt(50, "1");
    stopAt(200);
    receive();
    // The second strike restarts the count: pass 50 falls at 50 × 10 + 100 = 600, its note at 700
    // and the note-off 990 ms later at 1690. Nothing is sent at 1100, where the first strike's
    // note-off would have been. Two lyric waits put the stop at 2200.
    EXPECT_EQ(withoutProgramChanges(), (Messages{{10, lyric(0x05)}, {110, "80 48 7F"}, {110, "90 48 64"},
                                                 {600, lyric(0x05)}, {700, "80 48 7F"}, {700, "90 48 64"},
                                                 {1690, "80 48 7F"}} +
                                        allNotesOffAt(2200)));
}

TEST_F(SerialLink, WithoutRingingADrumIsCutAfterThePause)
{
    enterThreeSyllables();
    tick("RadioButton3", true);   // ドラム
    tick("RadioButton11", true);  // 残響無し
    setText("Edit24", "05");
    setBar("ScrollBar3", 22);
    sendAt(1, "3");
    stopAt(2);
    receive();
    // A pass sends the program change, pauses 10 ms, then reads. The drum has no lyric wait: note
    // 96 - 22 = 74, hex 4A, sounds at once and is silenced 100 ms later. The second pass begins at
    // 110 and is stopped at 120.
    EXPECT_EQ(sent(), (Messages{{0, "C9 05"}, {10, "89 4A 7F"}, {10, "99 4A 64"}} + allNotesOffAt(110) +
                              Messages{{110, "C9 05"}} + allNotesOffAt(120)));
    EXPECT_EQ(find<QLineEdit>("Edit28")->text(), QStringLiteral("3"));
}

TEST_F(SerialLink, ALowerCaseLetterAndALineFeedAreIgnored)
{
    sendAt(1, "a\n");
    // One character is read a pass, so "a" and the line feed take passes 1 and 2 and the stop
    // needs the third.
    stopAt(3);
    receive();
    EXPECT_EQ(withoutProgramChanges(), allNotesOffAt(30));
    EXPECT_EQ(find<QLineEdit>("Edit28")->text(), QString());
}

TEST_F(SerialLink, FSilencesEveryChannel)
{
    sendAt(2, "F");
    stopAt(3);
    receive();
    // The group at 20 ms is the answer to F; the one at 30 ms comes from the stop.
    EXPECT_EQ(withoutProgramChanges(), allNotesOffAt(20) + allNotesOffAt(30));
    EXPECT_EQ(find<QLineEdit>("Edit28")->text(), QStringLiteral("F"));
}

TEST_F(SerialLink, BWithoutSingingRecallsPhraseTwoAndSendsNothing)
{
    enterThreeSyllables();
    tick("RadioButton24", true);  // phrase 2
    click("Button122");           // ﾌﾚｰｽﾞ登録
    click("Button118");           // 消去: the Score is empty again
    tick("CheckBox10", false);
    midi.messages.clear();
    sendAt(1, "B");
    stopAt(2);
    receive();
    // The Score was cleared after registering, so this text can only come from the recalled
    // phrase.
    EXPECT_EQ(find<QLineEdit>("Edit1")->text(), QStringLiteral("かさら"));
    EXPECT_EQ(find<QLineEdit>("Edit28")->text(), QStringLiteral("B"));
    EXPECT_TRUE(find<QRadioButton>("RadioButton24")->isChecked());
    EXPECT_TRUE(midi.lyricCodes().empty());
}

TEST_F(SerialLink, StopEndsTheLoopWithinOnePassAndTheLampGoesOut)
{
    // Each flag starts at the opposite of what is expected, so the test also fails if the action
    // in pass 2 never runs.
    bool litWhileRunning = false;
    bool stopEnabled = false;
    bool receiveEnabled = true;
    pacer.at(2, [&] {
        litWhileRunning = lampLit();
        stopEnabled = find<QWidget>("Button167")->isEnabled();
        receiveEnabled = find<QWidget>("Button166")->isEnabled();
    });
    stopAt(3);
    click("Button166");
    EXPECT_EQ(pacer.points(), 3);
    EXPECT_TRUE(litWhileRunning);
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(receiveEnabled);
    EXPECT_FALSE(lampLit());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(find<QWidget>("Button166")->isEnabled());
}

TEST_F(SerialLink, APortNameThatDoesNotExistFailsAtOnceWithTheButtonsBack)
{
    SerialSettings settings;
    settings.portName = pair->programEnd() + "-missing";
    port.applySettings(settings);
    bool receiveEnabledAtMessage = false;
    // Sampled while the message is up: the buttons must be back before the user answers it, not
    // only afterwards.
    dialogs.whileMessage = [&](const QString&) { receiveEnabledAtMessage = find<QWidget>("Button166")->isEnabled(); };
    click("Button166");
    EXPECT_EQ(dialogs.shown, QStringList{"message: エラー！"});
    EXPECT_TRUE(receiveEnabledAtMessage);
    // No pass was begun, which is why this test needs no stopAt().
    EXPECT_EQ(pacer.points(), 0);
    EXPECT_FALSE(lampLit());
}

TEST_F(SerialLinkInRealTime, ABurstIsHandledOneCharacterAPassWithNoneLostAndTheWindowAlive)
{
    tick("RadioButton3", true);  // drums: no lyric wait, a pass takes the poll pause alone
    setBar("ScrollBar31", 0);    // the shortest pass
    for (int slot = 1; slot <= 10; ++slot)
        setBar(("ScrollBar" + std::to_string(slot)).c_str(), slot);
    std::string burst;
    std::vector<std::string> expected;
    for (int i = 0; i < 1000; ++i) {
        // Slots run 1 to 10 and slot 10 is struck by "0". Each bar stands at its slot's number, so
        // neighbouring notes differ, from 95 (5F) for slot 1 to 86 (56) for slot 10, and a lost or
        // swapped character shows in the comparison.
        const int slot = i % 10 + 1;
        burst += static_cast<char>('0' + slot % 10);
        expected.push_back("99 " + toHex(static_cast<std::uint32_t>(96 - slot), 2) + " 64");
    }
    auto noteOns = [this] {
        std::vector<std::string> notes;
        for (const Message& m : midi.messages)
            if (m.bytes.starts_with("99"))
                notes.push_back(m.bytes);
        return notes;
    };

    int ticks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        // Sent from the timer because the click on Button166 blocks until the stop: the burst, and
        // later the stop, depend on the window's events being handled during the loop.
        if (ticks == 1)
            pair->send(burst);
        if (noteOns().size() >= expected.size())
            click("Button167");
    });
    watch.start(20);
    QTimer::singleShot(60s, window.get(), [&] { click("Button167"); });  // hang guard, gone with the window
    click("Button166");
    watch.stop();

    EXPECT_EQ(noteOns(), expected);
    // One character a pass: every strike has a pass of its own, with its program change.
    for (std::size_t i = 1; i < midi.messages.size(); ++i) {
        // Each note-on directly follows its own strike's note-off.
        if (midi.messages[i].bytes.starts_with("99")) {
            ASSERT_TRUE(midi.messages[i - 1].bytes.starts_with("89")) << i;
        }
    }
    const auto programChanges = std::count_if(midi.messages.begin(), midi.messages.end(),
                                              [](const Message& m) { return m.bytes == "C9 00"; });
    // At least, not exactly: passes that found no character send their program change too.
    EXPECT_GE(programChanges, 1000);
    EXPECT_GT(ticks, 10) << "the window's timers ran while the loop ran";
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'\n').toStdString();
}

TEST_F(SerialLinkInRealTime, TheFarEndClosingEndsTheLoopWithTheErrorAndNoNoteLeft)
{
    QTimer::singleShot(300ms, window.get(), [&] { pair->stop(); });
    bool guardFired = false;
    // Stopping by the button would also end the loop, so the flag tells that ending from the one
    // under test.
    QTimer::singleShot(20s, window.get(), [&] {  // hang guard, gone with the window
        guardFired = true;
        click("Button167");
    });
    click("Button166");
    EXPECT_FALSE(guardFired) << "the loop did not notice the far end going";
    EXPECT_EQ(dialogs.shown, QStringList{"message: エラー！"});
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(lampLit());
    EXPECT_TRUE(find<QWidget>("Button166")->isEnabled());
    // Must hold before back() is called, which needs a non-empty list; three is the length of one
    // All Notes Off group, whose last message is checked next.
    ASSERT_GE(midi.messages.size(), 3u);
    EXPECT_EQ(midi.sent().back(), "B9 7B 00");
}

}  // namespace
}  // namespace pomelux::test
