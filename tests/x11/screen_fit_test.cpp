// The window on a 1366 × 768 laptop screen whose desktop keeps a 28 pixel panel along the top: an
// Xvfb of the test's own, the work area set as a desktop sets it, the window shown as the program
// shows it, and the pointer driven through XTest.

#include "x11/x11_window_test.h"
#include "x11/x_desktop.h"
#include "x11/x_pointer.h"

#include <QAbstractButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pomelux::test {
namespace {

// Hang guards only.
constexpr int kWithinMs = 10000;
constexpr int kMostWheelNotches = 50;
const QRect kWorkArea(0, 28, 1366, 740);

class ScreenFit : public X11WindowTest<> {
protected:
    ScreenFit() : X11WindowTest(1366, 768) {}

    /// The window shown as the program shows it, on a desktop whose panel takes the screen's top.
    void SetUp() override
    {
        openWindow("scroll and click", [this] {
            m_desktop = std::make_unique<XDesktop>(m_server.display());
            m_desktop->setWorkArea(kWorkArea.x(), kWorkArea.y(), kWorkArea.width(), kWorkArea.height());
        });
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_desktop->connected());
        m_window->placeOnScreen();
    }

    /// Whether all of `widget` is in the part of the form the window shows now.
    bool inView(const QWidget* widget) const
    {
        QWidget* viewport = m_window->form().viewport();
        return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
    }

    /// Moves the pointer to `at` of `widget`, in the window's X coordinates.
    void pointAt(XPointer& pointer, const QWidget* widget, QPoint at)
    {
        const QPoint inWindow = widget->mapTo(m_window.get(), at);
        pointer.moveTo(static_cast<unsigned long>(m_window->winId()), inWindow.x(), inWindow.y());
    }

    std::unique_ptr<XDesktop> m_desktop;  // as long as the test: the server forgets the area without a client
};

TEST_F(ScreenFit, TheWindowFitsTheFreeAreaAndTheBottomRowIsScrolledToAndClickedWithTheMouse)
{
    ASSERT_EQ(m_window->screen()->availableGeometry(), kWorkArea) << "the panel is taken off the screen";
    EXPECT_TRUE(kWorkArea.contains(m_window->frameGeometry()));
    EXPECT_LT(m_window->height(), m_window->designedSize().height());

    QScrollArea& form = m_window->form();
    QScrollBar* scroll = form.verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->isVisible(); }, kWithinMs)) << "laid out at its new size";
    EXPECT_FALSE(form.horizontalScrollBar()->isVisible()) << "the window is wider by the vertical bar";
    auto* noReverb = find<QAbstractButton>("RadioButton11");  // the serial panel's bottom row
    auto* lengthRate = find<QScrollBar>("ScrollBar22");       // the melody panel's
    EXPECT_FALSE(inView(noReverb));
    EXPECT_FALSE(inView(lengthRate));

    XPointer pointer(m_server.display());
    ASSERT_TRUE(pointer.connected());
    pointAt(pointer, scroll, scroll->rect().center());
    for (int notch = 0; notch < kMostWheelNotches && scroll->value() < scroll->maximum(); ++notch) {
        const int before = scroll->value();
        pointer.wheelDown();
        ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->value() != before; }, kWithinMs));
    }
    ASSERT_EQ(scroll->value(), scroll->maximum());
    EXPECT_TRUE(inView(noReverb));
    EXPECT_TRUE(inView(lengthRate));

    ASSERT_FALSE(noReverb->isChecked());
    pointAt(pointer, noReverb, noReverb->rect().center());
    pointer.click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return noReverb->isChecked(); }, kWithinMs));

    const int rate = lengthRate->value();
    pointAt(pointer, lengthRate, QPoint(lengthRate->width() * 3 / 4, lengthRate->height() / 2));
    pointer.click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lengthRate->value() != rate; }, kWithinMs));
}

}  // namespace
}  // namespace pomelux::test
