// The window on a 1366 × 768 laptop screen whose desktop keeps a 28 pixel panel along the top: an
// Xvfb of the test's own, the work area set as a desktop sets it, the window shown as the program
// shows it, and the pointer driven through XTest.

#include "app/command_line.h"
#include "devices/qt_pacer.h"
#include "support/fake_dialogs.h"
#include "support/recording_midi_out.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "x11/x_desktop.h"
#include "x11/x_pointer.h"
#include "x11/xvfb_server.h"

#include <QAbstractButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace pomelux::test {
namespace {

// Hang guards only.
constexpr int kWithinMs = 10000;
constexpr int kMostWheelNotches = 50;
const QRect kWorkArea(0, 28, 1366, 740);

double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class ScreenFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_server.installed())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh --test installs it)";
        ASSERT_FALSE(m_server.display().empty()) << m_server.error();
        m_desktop = std::make_unique<XDesktop>(m_server.display());
        ASSERT_TRUE(m_desktop->connected());
        m_desktop->setWorkArea(kWorkArea.x(), kWorkArea.y(), kWorkArea.width(), kWorkArea.height());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", QByteArray::fromStdString(m_server.display()));
        m_app = std::make_unique<Application>(m_argc, m_argv);
        m_window = std::make_unique<MainWindow>(m_midi, m_pacer, m_dialogs);
        showWindow(*m_window, {});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), kWithinMs));
    }

    void TearDown() override
    {
        m_window.reset();
        m_app.reset();
    }

    template <typename W = QWidget>
    W* find(const char* objectName) const
    {
        auto* widget = m_window->findChild<W*>(QString::fromLatin1(objectName));
        EXPECT_NE(widget, nullptr) << objectName;
        return widget;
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

    XvfbServer m_server{1366, 768};
    std::unique_ptr<XDesktop> m_desktop;
    int m_argc = 1;
    char m_name[10] = "x11_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<Application> m_app;
    QtPacer m_pacer;
    RecordingMidiOut m_midi{steadyMs};
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ScreenFit, TheWindowFitsTheFreeAreaAndTheBottomRowIsScrolledToAndClickedWithTheMouse)
{
    ASSERT_EQ(m_window->screen()->availableGeometry(), kWorkArea) << "the panel is taken off the screen";
    EXPECT_TRUE(kWorkArea.contains(m_window->frameGeometry()));
    EXPECT_LT(m_window->height(), m_window->designedSize().height());

    QScrollArea& form = m_window->form();
    QScrollBar* scroll = form.verticalScrollBar();
    ASSERT_TRUE(scroll->isVisible());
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
