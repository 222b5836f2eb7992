// The keyboard piano played through the X server: XTest presses keys on an Xvfb of the test's
// own, with the server's auto-repeat on, and the window runs on the xcb platform.

#include "support/recording_midi_out.h"
#include "x11/x11_window_test.h"
#include "x11/x_keyboard.h"
#include "x11/x_pointer.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace pomelux::test {
namespace {

using ::testing::ElementsAre;
using Names = std::vector<std::string>;

// Hang guards only: each key reaches the window within milliseconds.
constexpr int kWithinMs = 10000;

/// Counts the key events the window receives, as the window system marked them.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWindow* window) : m_window(window) { qApp->installEventFilter(this); }
    ~KeyCounter() override { qApp->removeEventFilter(this); }
    int repeats = 0;
    int presses = 0;   // not marked as repeats
    int releases = 0;  // not marked as repeats

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        if (watched != m_window || (!press && event->type() != QEvent::KeyRelease))
            return false;
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat())
            repeats += press ? 1 : 0;
        else
            ++(press ? presses : releases);
        return false;
    }

private:
    QWindow* m_window;
};

class PianoKeys : public X11WindowTest<> {
protected:
    void SetUp() override
    {
        openWindow("type");
        if (IsSkipped() || HasFatalFailure())
            return;
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), kWithinMs));
        ASSERT_TRUE(m_keyboard.connected()) << "no X connection to " << m_server.display();

        // The keys go where the pointer is when nothing holds the focus: over the window.
        XPointer pointer(m_server.display());
        const QWidget* slotsPanel = find<QWidget>("ScrollBar1")->parentWidget();
        const QPoint inside = slotsPanel->mapTo(m_window.get(), QPoint(300, 10));
        pointer.moveTo(static_cast<unsigned long>(m_window->winId()), inside.x(), inside.y());

        connectPort();
    }

    /// Lets the window handle what the X server delivers until `count` messages have been sent.
    bool sentAtLeast(std::size_t count)
    {
        return QTest::qWaitFor([&] { return m_midi.messages.size() >= count; }, kWithinMs);
    }

    void strike(const char* keysym, std::size_t messagesAfter)
    {
        m_keyboard.press(keysym);
        m_keyboard.release(keysym);
        ASSERT_TRUE(sentAtLeast(messagesAfter)) << keysym;
    }

    QString note() const { return find<QLabel>("Label18")->text(); }

    XKeyboard m_keyboard{m_server.display()};
};

TEST_F(PianoKeys, ZPlaysC4WhileTheFieldWithTheFocusTypesIt)
{
    auto* field = find<QLineEdit>("Edit14");
    field->setFocus();
    field->selectAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, kWithinMs));

    m_keyboard.press("z");
    ASSERT_TRUE(sentAtLeast(2));
    EXPECT_THAT(m_midi.sent(), ElementsAre("C0 00", "90 48 64"));
    m_keyboard.release("z");
    ASSERT_TRUE(sentAtLeast(4));
    EXPECT_THAT(m_midi.sent(), ElementsAre("C0 00", "90 48 64", "C0 00", "80 48 7F"));
    EXPECT_EQ(note(), QStringLiteral("C4"));
    EXPECT_EQ(field->text(), QStringLiteral("z"));
}

// The server repeats the held key: the field types every repeat, the piano sounds the key once.
// Qt's xcb tells a repeat's release and press from a real pair by looking ahead for the press;
// on a loaded machine it now and then reads the release before the press has arrived and
// passes both on as real, which the piano then plays as a real release and press.
TEST_F(PianoKeys, AHeldKeyRepeatsInTheFieldButSoundsOnce)
{
    m_keyboard.setAutoRepeat(50, 20);
    auto* field = find<QLineEdit>("Edit15");
    field->setFocus();
    field->clear();
    field->setMaxLength(100);
    KeyCounter counter(m_window->windowHandle());

    m_keyboard.press("x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.repeats >= 5; }, kWithinMs)) << "the server did not repeat";
    m_keyboard.release("x");
    // Events arrive in order: once the last release has been handled, every repeat has been.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_midi.messages.size() >= 4 && m_midi.sent().back() == "80 4A 7F"; },
                                kWithinMs));
    Names expected;
    for (int pair = 0; pair < counter.presses; ++pair)
        expected.insert(expected.end(), {"C0 00", "90 4A 64", "C0 00", "80 4A 7F"});
    EXPECT_EQ(m_midi.sent(), expected) << counter.repeats << " repeats ignored";
    EXPECT_EQ(counter.presses, counter.releases);
    EXPECT_LE(counter.presses, 1 + counter.repeats / 5) << "far more real presses than Qt's look-ahead misses";
    EXPECT_GE(field->text().size(), 6) << field->text().toStdString();
}

TEST_F(PianoKeys, DigitsAndTheKeypadChooseTheOctave)
{
    strike("1", 2);
    EXPECT_EQ(find<QAbstractSlider>("ScrollBar33")->value(), 5);
    EXPECT_EQ(note(), QStringLiteral("1"));
    strike("k", 6);
    EXPECT_EQ(m_midi.sent().at(3), "90 30 64");

    m_keyboard.lockNumLock();
    strike("KP_3", 8);
    EXPECT_EQ(find<QAbstractSlider>("ScrollBar33")->value(), 3);
    EXPECT_EQ(note(), QStringLiteral("3"));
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
