#pragma once

#include "devices/qt_pacer.h"
#include "support/fake_dialogs.h"
#include "support/recording_midi_out.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "x11/xvfb_server.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace pomelux::test {

/// Milliseconds on the steady clock, as the recordings of the real-X tests stamp them.
inline double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The real main window on the xcb platform of an Xvfb of the test's own, with the real pacer
/// and a recording MIDI port `Midi`, connected.
template <typename Midi = RecordingMidiOut>
class X11WindowTest : public ::testing::Test {
protected:
    // Hang guard only: the window shows within milliseconds.
    static constexpr int kShownWithinMs = 10000;

    /// On a screen of `screenWidth` × `screenHeight` pixels.
    explicit X11WindowTest(int screenWidth = 1280, int screenHeight = 1024) : m_server(screenWidth, screenHeight) {}

    /// Shows the window; skips the test when no Xvfb is installed. `input` says what the test
    /// does through the X server ("click", "type"); `beforeStart` runs once the server is up,
    /// before the application connects to it.
    void openWindow(const char* input, const std::function<void()>& beforeStart = {})
    {
        if (!m_server.installed())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh --test installs it): no X server to " << input
                         << " on";
        ASSERT_FALSE(m_server.display().empty()) << m_server.error();
        if (beforeStart)
            beforeStart();
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", QByteArray::fromStdString(m_server.display()));
        m_app = std::make_unique<Application>(m_argc, m_argv);
        m_window = std::make_unique<MainWindow>(m_midi, m_pacer, m_dialogs);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), kShownWithinMs));
    }

    /// Shows the window and makes it the active one, where the keyboard types.
    void openActiveWindow(const char* input)
    {
        openWindow(input);
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), kShownWithinMs));
    }

    /// Connects the recording port and forgets what the set-up sent.
    void connectPort()
    {
        find<QAbstractButton>("Button48")->click();
        m_midi.messages.clear();
    }

    void TearDown() override
    {
        m_window.reset();
        m_app.reset();
    }

    template <typename W>
    W* find(const char* objectName) const
    {
        auto* widget = m_window->findChild<W*>(QString::fromLatin1(objectName));
        EXPECT_NE(widget, nullptr) << objectName;
        return widget;
    }

    XvfbServer m_server;
    int m_argc = 1;
    char m_name[10] = "x11_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<Application> m_app;
    QtPacer m_pacer;
    Midi m_midi{steadyMs};
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
};

}  // namespace pomelux::test
