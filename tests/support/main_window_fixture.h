#pragma once

#include "support/fake_dialogs.h"
#include "support/fake_serial_port.h"
#include "support/recording_midi_out.h"
#include "support/virtual_pacer.h"
#include "session/session.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pomelux::test {

/// A main window on the virtual clock, with a recording MIDI port, a fake serial port and answered
/// dialogs.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() { window = std::make_unique<MainWindow>(midi, pacer, dialogs, serialPort); }

    template <typename W = QWidget>
    W* find(const char* objectName) const
    {
        auto* widget = window->findChild<W*>(QString::fromLatin1(objectName));
        EXPECT_NE(widget, nullptr) << objectName;
        return widget;
    }

    void click(const char* objectName) { find<QAbstractButton>(objectName)->click(); }
    QAbstractSlider* slider(const char* objectName) const { return find<QAbstractSlider>(objectName); }
    QString text(const char* objectName) const { return find<QLineEdit>(objectName)->text(); }

    /// Connects to the first port and forgets the connect's own messages.
    void connectPort()
    {
        click("Button48");
        midi.messages.clear();
    }

    VirtualPacer pacer;
    RecordingMidiOut midi{[this] { return pacer.now(); }};
    FakeDialogs dialogs;
    FakeSerialPort serialPort{[this] { return pacer.now(); }};
    std::unique_ptr<MainWindow> window;
};

}  // namespace pomelux::test
