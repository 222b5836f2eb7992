// The keyboard piano played through the X server: XTest presses keys on an Xvfb of the test's
// own, with the server's auto-repeat on, and the window runs on the xcb platform.

#include "midi/short_message.h"
#include "support/recording_midi_out.h"
#include "x11/x11_window_test.h"
#include "x11/x_keyboard.h"
#include "x11/x_pointer.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Names = std::vector<std::string>;

// Hang guards only: each key reaches the window within milliseconds.
constexpr int kWithinMs = 10000;

/// Counts the key events the program receives, as the window system marked them: those of one
/// window, or of every window of the program.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWindow* window = nullptr) : m_window(window) { qApp->installEventFilter(this); }
    ~KeyCounter() override { qApp->removeEventFilter(this); }
    int repeats = 0;
    int presses = 0;   // not marked as repeats
    int releases = 0;  // not marked as repeats
    int lastReleased = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        if (!press && event->type() != QEvent::KeyRelease)
            return false;
        if (m_window ? watched != m_window : !watched->isWindowType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) {
            repeats += press ? 1 : 0;
        } else if (press) {
            ++presses;
        } else {
            ++releases;
            lastReleased = key->key();
        }
        return false;
    }

private:
    QWindow* m_window;
};

/// A key with the modifier held down around it.
struct Combination {
    const char* modifier;
    const char* key;
};

/// Counts the lyrics and the note-offs as they go out, for a thread that types meanwhile.
class CountingMidiOut : public RecordingMidiOut {
public:
    using RecordingMidiOut::RecordingMidiOut;
    void sendShort(std::uint32_t packed, DueTime due) override
    {
        RecordingMidiOut::sendShort(packed, due);
        if ((statusOf(packed) & 0xF0) == 0x80)
            ++noteOffs;
    }
    void sendSysEx(std::span<const std::uint8_t> bytes, DueTime due) override
    {
        RecordingMidiOut::sendSysEx(bytes, due);
        ++lyrics;
    }
    std::atomic<int> lyrics = 0;
    std::atomic<int> noteOffs = 0;
};

class PianoKeys : public X11WindowTest<CountingMidiOut> {
protected:
    void SetUp() override
    {
        openActiveWindow("type");
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_keyboard.connected()) << "no X connection to " << m_server.display();

        // The keys go where the pointer is when nothing holds the focus: over the window.
        const QWidget* slotsPanel = find<QWidget>("ScrollBar1")->parentWidget();
        pointAt(slotsPanel, QPoint(300, 10));

        connectPort();
        // The port list has the focus at start, where the space bar would open it: "BS" takes
        // the keys instead, and its click on the space bar erases nothing from an empty Score.
        focus("Button138");
    }

    void pointAt(const QWidget* widget, QPoint at)
    {
        const QPoint inside = widget->mapTo(m_window.get(), at);
        m_pointer.moveTo(static_cast<unsigned long>(m_window->winId()), inside.x(), inside.y());
    }

    /// Lets the window handle what the X server delivers until `count` messages have been sent.
    bool sentAtLeast(std::size_t count)
    {
        return QTest::qWaitFor([&] { return m_midi.messages.size() >= count; }, kWithinMs);
    }

    /// Lets the program handle what the X server delivers until `count` releases have arrived.
    bool released(const KeyCounter& counter, int count)
    {
        return QTest::qWaitFor([&] { return counter.releases >= count; }, kWithinMs);
    }

    void strike(const char* keysym, std::size_t messagesAfter)
    {
        m_keyboard.press(keysym);
        m_keyboard.release(keysym);
        ASSERT_TRUE(sentAtLeast(messagesAfter)) << keysym;
    }

    /// Strikes each key in turn; returns how many.
    int strikeEach(const std::vector<std::string>& keysyms)
    {
        for (const std::string& keysym : keysyms) {
            m_keyboard.press(keysym.c_str());
            m_keyboard.release(keysym.c_str());
        }
        return static_cast<int>(keysyms.size());
    }

    /// Strikes the key of each character in turn; returns how many.
    int type(const std::string& text)
    {
        std::vector<std::string> keysyms;
        for (const char character : text)
            keysyms.push_back(character == ' ' ? "space" : std::string(1, character));
        return strikeEach(keysyms);
    }

    void strike(const Combination& keys)
    {
        m_keyboard.press(keys.modifier);
        m_keyboard.press(keys.key);
        m_keyboard.release(keys.key);
        m_keyboard.release(keys.modifier);
    }

    void focus(const char* objectName)
    {
        auto* widget = find<QWidget>(objectName);
        widget->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->hasFocus(); }, kWithinMs)) << objectName;
    }

    /// Lets the program handle what the X server delivers until `key` has come up.
    bool releasedLast(const KeyCounter& counter, int key)
    {
        return QTest::qWaitFor([&] { return counter.lastReleased == key; }, kWithinMs);
    }

    /// Whether the menu bar has the focus, as when it is highlighted for the keyboard.
    static bool menuBarHasTheFocus() { return qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr; }

    /// The keys that opened the tool menu send nothing, nor do keys typed into the menu and into
    /// the menu bar it leaves highlighted on Escape; Escape again gives the keys back to "BS".
    /// The waits follow what the keys do: a release that comes while a popup closes may never
    /// reach the program.
    void expectTheToolMenuTakesTheKeys(const KeyCounter& counter)
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kWithinMs));
        const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QStringLiteral("ツール(&T)"));
        type("zx1");
        ASSERT_TRUE(releasedLast(counter, Qt::Key_1));
        EXPECT_EQ(QApplication::activePopupWidget(), menu);

        strikeEach({"Escape"});
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget() && menuBarHasTheFocus(); },
                                    kWithinMs));
        type("zx2");
        ASSERT_TRUE(releasedLast(counter, Qt::Key_2));
        EXPECT_THAT(m_midi.sent(), ElementsAre());
        EXPECT_EQ(note(), QStringLiteral("C4"));
        EXPECT_EQ(octave(), 2);

        strikeEach({"Escape"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>("Button138")->hasFocus(); }, kWithinMs));
        strike("z", 4);
        EXPECT_THAT(m_midi.sent(), ElementsAre("C0 00", "90 48 64", "C0 00", "80 48 7F"));
    }

    QString note() const { return find<QLabel>("Label18")->text(); }
    int octave() const { return find<QAbstractSlider>("ScrollBar33")->value(); }

    XKeyboard m_keyboard{m_server.display()};
    XPointer m_pointer{m_server.display()};
};

// Typing "zsx fx3" on a button plays Z, S and X, silences everything with the space bar, sends
// the program change for F, plays X again and chooses octave 3.
const Names kTypedOnAButton = {
    "C0 00", "90 48 64", "C0 00", "80 48 7F", "C0 00", "90 49 64", "C0 00", "80 49 7F", "C0 00", "90 4A 64",
    "C0 00", "80 4A 7F", "C0 00", "B0 7B 00", "B1 7B 00", "B9 7B 00", "C0 00", "C0 00", "C0 00", "C0 00",
    "90 4A 64", "C0 00", "80 4A 7F", "C0 00", "C0 00",
};

TEST_F(PianoKeys, KeysTypedOnAButtonPlay)
{
    type("zsx fx3");
    ASSERT_TRUE(sentAtLeast(kTypedOnAButton.size()));
    EXPECT_EQ(m_midi.sent(), kTypedOnAButton);
    EXPECT_EQ(octave(), 3);
    EXPECT_EQ(note(), QStringLiteral("3"));
}

// Whatever a text field types is not the piano's: the same keys send nothing there, and the
// note label and the octave bar stay as they were.
TEST_F(PianoKeys, KeysTypedIntoATextFieldSendNothing)
{
    const struct {
        const char* field;
        const char* typed;
    } fields[] = {{"EditLyrics", "zsx fx3"}, {"Edit24", "zs"}, {"Edit14", "zsx"}};
    for (const auto& [name, typed] : fields) {
        SCOPED_TRACE(name);
        auto* field = find<QLineEdit>(name);
        focus(name);
        field->clear();
        KeyCounter counter;
        ASSERT_TRUE(released(counter, type("zsx fx3")));
        EXPECT_EQ(field->text(), QString::fromLatin1(typed));
        EXPECT_THAT(m_midi.sent(), ElementsAre());
        EXPECT_EQ(note(), QStringLiteral("C4"));
        EXPECT_EQ(octave(), 2);
    }
}

// The tool menu opened through its mnemonic takes the keys, and so does the menu bar once Escape
// has closed the menu and left the bar highlighted; none is the piano's. A second Escape gives
// the keys back to the button. A window that played every key it saw sent a program change here.
TEST_F(PianoKeys, AltTOpensTheToolMenuAndSendsNothing)
{
    KeyCounter counter;
    strike({"Alt_L", "t"});
    expectTheToolMenuTakesTheKeys(counter);
}

TEST_F(PianoKeys, TAfterATappedAltOpensTheToolMenuAndSendsNothing)
{
    KeyCounter counter;
    strikeEach({"Alt_L"});
    ASSERT_TRUE(QTest::qWaitFor(menuBarHasTheFocus, kWithinMs)) << "the tapped Alt highlights the bar";
    type("t");
    expectTheToolMenuTakesTheKeys(counter);
}

// Ctrl, Alt and the logo key make a key a command, never a note; Shift alone changes nothing.
TEST_F(PianoKeys, KeysWithCtrlAltOrTheLogoKeySendNothing)
{
    KeyCounter counter;
    const Combination combinations[] = {
        {"Control_L", "a"}, {"Control_L", "z"}, {"Alt_L", "x"}, {"Super_L", "z"}, {"Control_R", "3"}};
    for (const Combination& combination : combinations)
        strike(combination);
    ASSERT_TRUE(released(counter, 2 * static_cast<int>(std::size(combinations))));
    EXPECT_THAT(m_midi.sent(), ElementsAre());
    EXPECT_EQ(note(), QStringLiteral("C4"));
    EXPECT_EQ(octave(), 2);

    strike({"Shift_L", "x"});
    ASSERT_TRUE(sentAtLeast(6));
    EXPECT_THAT(m_midi.sent(), ElementsAre("C0 00", "C0 00", "90 4A 64", "C0 00", "80 4A 7F", "C0 00"));
}

// The user clicks into the lyrics field while Z sounds: the release still ends Z's note, and the
// field types nothing of it.
TEST_F(PianoKeys, AKeyHeldWhileTheFocusMovesIntoAFieldEndsItsNoteOnRelease)
{
    m_keyboard.press("z");
    ASSERT_TRUE(sentAtLeast(2));
    auto* lyrics = find<QLineEdit>("EditLyrics");
    pointAt(lyrics, lyrics->rect().center());
    m_pointer.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lyrics->hasFocus(); }, kWithinMs));
    m_keyboard.release("z");
    ASSERT_TRUE(sentAtLeast(3));
    EXPECT_THAT(m_midi.sent(), ElementsAre("C0 00", "90 48 64", "80 48 7F"));
    EXPECT_TRUE(lyrics->text().isEmpty());
}

// The server repeats the held key: the piano sounds the key once.
// Qt's xcb tells a repeat's release and press from a real pair by looking ahead for the press;
// on a loaded machine it now and then reads the release before the press has arrived and
// passes both on as real, which the piano then plays as a real release and press: how often
// depends on the load, so only what the piano makes of each pair is checked.
TEST_F(PianoKeys, AHeldKeySoundsOnceThoughTheServerRepeatsIt)
{
    m_keyboard.setAutoRepeat(50, 20);
    KeyCounter counter(m_window->windowHandle());

    m_keyboard.press("x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.repeats >= 5; }, kWithinMs)) << "the server did not repeat";
    m_keyboard.release("x");
    // Events arrive in order: once Z has been played, every repeat of X has been handled.
    m_keyboard.press("z");
    m_keyboard.release("z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_midi.messages.empty() && m_midi.sent().back() == "80 48 7F"; },
                                kWithinMs));
    Names expected;
    for (int pair = 1; pair < counter.presses; ++pair)
        expected.insert(expected.end(), {"C0 00", "90 4A 64", "C0 00", "80 4A 7F"});
    expected.insert(expected.end(), {"C0 00", "90 48 64", "C0 00", "80 48 7F"});
    EXPECT_EQ(m_midi.sent(), expected) << counter.repeats << " repeats ignored";
    EXPECT_EQ(counter.presses, counter.releases);
}

TEST_F(PianoKeys, DigitsAndTheKeypadChooseTheOctave)
{
    strike("1", 2);
    EXPECT_EQ(octave(), 5);
    EXPECT_EQ(note(), QStringLiteral("1"));
    strike("k", 6);
    EXPECT_EQ(m_midi.sent().at(3), "90 30 64");

    m_keyboard.lockNumLock();
    strike("KP_3", 8);
    EXPECT_EQ(octave(), 3);
    EXPECT_EQ(note(), QStringLiteral("3"));
}

// A keypad key is one key: one program change down and one up, whatever the lock state says by
// the release. Only a digit chooses the octave: with Num Lock off the same keys move the cursor
// (KP_End is the key of KP_1, KP_Begin that of KP_5) and choose nothing. The arrows are left out:
// on a button they move the focus.
TEST_F(PianoKeys, EachKeypadKeySendsOneMessageEachWayAndOnlyItsDigitsChooseTheOctave)
{
    const struct {
        bool numLock;
        const char* keysym;
        int octave;
    } cases[] = {
        {true, "KP_1", 5}, {true, "KP_5", 1}, {false, "KP_End", 2}, {false, "KP_Begin", 2}, {false, "KP_Next", 2},
    };
    for (const auto& [numLock, keysym, expectedOctave] : cases) {
        SCOPED_TRACE(keysym);
        find<QAbstractSlider>("ScrollBar33")->setValue(2);
        focus("Button138");
        numLock ? m_keyboard.lockNumLock() : m_keyboard.unlockNumLock();
        m_midi.messages.clear();
        KeyCounter counter;
        strikeEach({keysym});
        ASSERT_TRUE(released(counter, 1));
        EXPECT_THAT(m_midi.sent(), ElementsAre("C0 00", "C0 00"));
        EXPECT_EQ(octave(), expectedOctave);
    }
}

// Tools that type a keypad digit (xdotool among them) wrap it in Num Lock: the lock key sends
// nothing, and the digit's release, which comes once the lock is off, ends its press.
TEST_F(PianoKeys, ADigitTypedInsideNumLockSendsOneMessageEachWay)
{
    m_keyboard.lockNumLock();
    KeyCounter counter;
    m_keyboard.press("Num_Lock");
    m_keyboard.press("KP_3");
    m_keyboard.release("Num_Lock");
    m_keyboard.release("KP_3");
    ASSERT_TRUE(released(counter, 2));
    m_keyboard.lockNumLock();
    strike("z", 6);  // all six: z's release too, which a busy machine brings late
    EXPECT_THAT(m_midi.sent(), ElementsAre("C0 00", "C0 00", "C0 00", "90 3C 64", "C0 00", "80 3C 7F"));
    EXPECT_EQ(octave(), 3);
}

// The user plays K on "BS" while a read-aloud repeats か, and then clicks "停止": the keys
// reach the piano in the performance's waits.
TEST_F(PianoKeys, KeysPlayDuringAPerformancesWaits)
{
    find<QAbstractButton>("Button6")->click();  // か into the Score
    find<QAbstractButton>("CheckBox5")->setChecked(true);
    m_midi.messages.clear();
    m_midi.lyrics = 0;
    auto* readAloud = find<QAbstractButton>("Button117");
    const auto* stop = find<QWidget>("Button152");
    const QPoint stopAt = stop->mapTo(m_window.get(), stop->rect().center());
    const auto window = static_cast<unsigned long>(m_window->winId());
    std::atomic<bool> stopped = false;
    std::thread user([&] {
        XKeyboard keyboard(m_server.display());
        XPointer pointer(m_server.display());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWithinMs);
        const auto waitFor = [&](const std::atomic<int>& count) {
            while (count < 1 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        waitFor(m_midi.lyrics);
        keyboard.press("k");
        keyboard.release("k");
        waitFor(m_midi.noteOffs);
        pointer.moveTo(window, stopAt.x(), stopAt.y());
        pointer.click();
        stopped = true;
    });
    pointAt(readAloud, readAloud->rect().center());
    m_pointer.click();
    const bool ended = QTest::qWaitFor([&] { return stopped && readAloud->isEnabled(); }, 2 * kWithinMs);
    user.join();
    ASSERT_TRUE(ended);
    const Names sent = m_midi.sent();
    const auto noteOn = std::find(sent.begin(), sent.end(), "90 54 64");
    ASSERT_NE(noteOn, sent.end()) << testing::PrintToString(sent);
    EXPECT_EQ(*(noteOn - 1), "C0 00");
    const auto noteOff = std::find(noteOn, sent.end(), "80 54 7F");
    ASSERT_NE(noteOff, sent.end());
    EXPECT_EQ(*(noteOff - 1), "C0 00");
    EXPECT_NE(std::find(noteOff, sent.end(), "B0 7B 00"), sent.end()) << "the keys came in the performance";
    EXPECT_EQ(note(), QStringLiteral("C5"));
}

// The octave moves while Z is held: Z's release still ends the note Z started.
TEST_F(PianoKeys, TheReleaseEndsTheNoteThePressStartedAfterTheOctaveMoved)
{
    m_keyboard.press("z");
    ASSERT_TRUE(sentAtLeast(2));
    strike("5", 4);
    m_keyboard.release("z");
    ASSERT_TRUE(sentAtLeast(6));
    EXPECT_THAT(m_midi.sent(), ElementsAre("C0 00", "90 48 64", "C0 00", "C0 00", "C0 00", "80 48 7F"));
    strike("space", 11);
    const Names sent = m_midi.sent();
    EXPECT_THAT(Names(sent.begin() + 6, sent.end()),
                ElementsAre("C0 00", "B0 7B 00", "B1 7B 00", "B9 7B 00", "C0 00"));
}

}  // namespace
}  // namespace pomelux::test
