// Every bar of the window worked from the keyboard through the X server: XTest types Tab and the
// arrows on an Xvfb of a laptop's 1366 × 768, and the window runs on the xcb platform.

#include "score/note_names.h"
#include "support/recording_midi_out.h"
#include "x11/x11_window_test.h"
#include "x11/x_keyboard.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace pomelux::test {
namespace {

using ::testing::Contains;
using ::testing::Not;
using Names = std::vector<std::string>;

// Hang guard only: each key reaches the window within milliseconds.
constexpr int kWithinMs = 10000;

class KeyboardBars : public X11WindowTest<> {
protected:
    KeyboardBars() : X11WindowTest(1366, 768) {}

    void SetUp() override
    {
        openActiveWindow("type");
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_keyboard.connected()) << "no X connection to " << m_server.display();
        connectPort();
    }

    void focus(QWidget* widget)
    {
        widget->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->hasFocus(); }, kWithinMs)) << widget->objectName().toStdString();
    }

    /// Strikes the key and lets the window handle it: until `done` holds.
    template <typename Done>
    bool strike(const char* keysym, Done done)
    {
        m_keyboard.press(keysym);
        m_keyboard.release(keysym);
        return QTest::qWaitFor(done, kWithinMs);
    }

    /// Tab once; the widget that has the focus then.
    QWidget* tab()
    {
        QWidget* before = QApplication::focusWidget();
        strike("Tab", [&] { return QApplication::focusWidget() != before; });
        return QApplication::focusWidget();
    }

    /// The region of the window that holds `widget`: the panel beside the port panel.
    QWidget* regionOf(QWidget* widget) const
    {
        const QWidget* client = find<QWidget>("Button48")->parentWidget()->parentWidget();
        while (widget && widget->parentWidget() != client)
            widget = widget->parentWidget();
        return widget;
    }

    /// Every message sent since the last look, but the piano's program changes: every key the
    /// window sees is the piano's too.
    Names sentBesidesThePiano()
    {
        Names sent = m_midi.sent();
        m_midi.messages.clear();
        std::erase_if(sent, [](const std::string& message) { return message.starts_with("C0 "); });
        return sent;
    }

    XKeyboard m_keyboard{m_server.display()};
};

// Tab from the first control goes round the window: it reaches every bar, and enters the regions
// as they are read, the left column from the top, then the right one.
TEST_F(KeyboardBars, TabReachesEveryBarRegionByRegionInReadingOrder)
{
    QWidget* first = find<QWidget>("Button48");
    focus(first);
    std::vector<QWidget*> reached{first};
    for (QWidget* widget = tab(); widget != first && reached.size() < 1000; widget = tab()) {
        ASSERT_NE(widget, reached.back()) << "Tab left the focus on " << widget->objectName().toStdString();
        reached.push_back(widget);
    }

    // The designed bars, which carry their names; a list's own scroll bars follow its view.
    const auto barsUnder = [](QWidget* region) {
        return region->findChildren<QAbstractSlider*>(QRegularExpression(QStringLiteral(".+")));
    };
    std::vector<QWidget*> regions;
    for (QWidget* widget : reached)
        if (QWidget* region = regionOf(widget); std::find(regions.begin(), regions.end(), region) == regions.end())
            regions.push_back(region);
    const char* const readingOrder[] = {"Button48",    "CheckBox11", "Button138",   "ScrollBar1", "Button117",
                                        "ScrollBar17", "ScrollBar19", "TrackBar22", "TrackBar26", "Button165"};
    std::vector<QWidget*> expected;
    for (const char* name : readingOrder)
        expected.push_back(regionOf(find<QWidget>(name)));
    EXPECT_EQ(regions, expected);

    int bars = 0;
    for (QWidget* region : expected)
        for (QAbstractSlider* bar : barsUnder(region)) {
            ++bars;
            EXPECT_NE(std::find(reached.begin(), reached.end(), bar), reached.end()) << bar->objectName().toStdString();
        }
    EXPECT_EQ(bars, 59) << "the thirty-four of the slots and twenty-five more";
}

// The user tabs from the reading-mode box to slot 1's pitch bar and raises it a step: the label
// names the new pitch, the bar keeps the keyboard and shows it with a frame, and the read-aloud
// sings the new note.
TEST_F(KeyboardBars, TabToAPitchBarAndUpRaisesTheNoteSung)
{
    find<QAbstractButton>("Button6")->click();  // か into the Score
    auto* bar = find<QAbstractSlider>("ScrollBar1");
    focus(find<QWidget>("CheckBox4"));
    ASSERT_EQ(tab(), bar);
    ASSERT_TRUE(strike("Up", [&] { return bar->value() == 23; }));
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_EQ(find<QLabel>("Label6")->text().toStdString(), NoteNameTable()[23]);
    const auto* frame = m_window->findChild<QFocusFrame*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->widget(), bar);
    EXPECT_EQ(find<QLineEdit>("Edit1")->selectedText(), QStringLiteral("か"));

    m_midi.messages.clear();
    find<QAbstractButton>("Button117")->click();
    const Names sung = m_midi.sent();
    EXPECT_THAT(sung, Contains("90 49 64"));
    EXPECT_THAT(sung, Not(Contains("90 48 64")));
}

// A bar moved from the keyboard does what the same move by other means does: the same messages,
// the same value shown. Up, Left and Page Up move a bar towards its top or left end, which is
// its minimum but for the volume's; the others towards the other end. The volume's arrows do
// not move it: its line size is 0.
TEST_F(KeyboardBars, AKeyMovesABarAsAnyMoveDoes)
{
    const struct {
        const char* bar;
        const char* keysym;
        int step;
    } cases[] = {
        {"ScrollBar13", "Right", 1},    {"ScrollBar15", "Page_Down", 0}, {"ScrollBar14", "Page_Up", 0},
        {"TrackBar22", "Page_Down", 10}, {"ScrollBar33", "Down", 1},     {"ScrollBar17", "Right", 1},
        {"TrackBar2", "Page_Down", 24}, {"TrackBar2", "Page_Up", -24},   {"ScrollBar11", "Up", -1},
        {"ScrollBar19", "Up", -1},      {"ScrollBar28", "Left", -1},     {"ScrollBar23", "Right", 1},
        {"ScrollBar31", "Right", 1},    {"TrackBar26", "Left", -1},      {"TrackBar1", "Right", 1},
    };
    for (const auto& [name, keysym, step] : cases) {
        SCOPED_TRACE(name);
        auto* bar = find<QAbstractSlider>(name);
        const int before = (bar->minimum() + bar->maximum()) / 2;
        bar->setValue(before);
        focus(bar);
        sentBesidesThePiano();
        ASSERT_TRUE(strike(keysym, [&] { return bar->value() != before; }));
        const int after = bar->value();
        if (step != 0) {
            EXPECT_EQ(after - before, step);
        } else {
            EXPECT_EQ(std::abs(after - before), bar->pageStep());
            EXPECT_EQ(after < before, std::string(keysym) == "Page_Up");
        }
        const Names byKey = sentBesidesThePiano();

        bar->setValue(before);
        sentBesidesThePiano();
        bar->setValue(after);
        EXPECT_EQ(byKey, sentBesidesThePiano());
        EXPECT_TRUE(bar->hasFocus());
    }
}

}  // namespace
}  // namespace pomelux::test
