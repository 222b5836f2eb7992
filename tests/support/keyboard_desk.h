#pragma once

#include "devices/qt_pacer.h"
#include "devices/system_midi_input.h"
#include "devices/system_midi_out.h"
#include "session/port_lister.h"
#include "support/fake_dialogs.h"
#include "support/frame_recorder.h"
#include "support/jack_midi_source.h"
#include "support/stamping_midi_out.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pomelux::test {

/// A MIDI keyboard on a desk of JACK clients, for the end-to-end tests and the benchmark: the
/// program as main() builds it (its window, session, SystemMidiOut and SystemMidiInput), a
/// JACK source playing into "Pomelux:入力" at chosen frames, and a frame recorder on the output.
/// A JACK server must run (JACK_DEFAULT_SERVER names it). Runs on the UI thread, whose event
/// loop it turns while it waits.
class KeyboardDesk {
public:
    static constexpr auto kGuard = std::chrono::seconds(20);

    struct Key {
        std::uint32_t sourceFrame;  // where the source sent the note-on
        std::uint32_t lyricFrame;   // where the recorder heard its lyric
        std::uint32_t noteFrame;    // and its note-on
    };

    KeyboardDesk() : window(sends, lister, pacer, dialogs, &keyboard) {}

    template <typename W = QWidget>
    W* find(const char* name) const
    {
        return window.findChild<W*>(QString::fromLatin1(name));
    }
    void click(const char* name) { find<QAbstractButton>(name)->click(); }

    /// Runs the event loop until `done`, or the guard has passed; true in the first case. The
    /// thread waits in the loop, as the program's does, so that an arrival wakes it at once.
    static bool eventually(const std::function<bool()>& done)
    {
        if (done())
            return true;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(2);
        QTimer::singleShot(kGuard, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }

    /// Chooses the item of this name in a list as the user does; false when it is not there.
    bool choose(const char* list, const std::string& name)
    {
        auto* items = find<QComboBox>(list);
        const int index = items->findText(QString::fromStdString(name));
        if (index < 0)
            return false;
        items->setCurrentIndex(index);
        emit items->activated(index);
        return true;
    }

    /// The output connected to the recorder, the input to the source, the Score holding か さ ら.
    bool connect()
    {
        click("Button153");  // 更新
        if (!choose("ComboBox1", FrameRecorder::portName()))
            return false;
        click("Button48");
        for (const char* kana : {"Button6", "Button11", "Button39"})
            click(kana);
        // Everything the presses sent has been heard before a key is played.
        const std::vector<std::uint8_t> last = sends.sent().back().bytes;
        if (!eventually([&] {
                const auto heard = recorder.messages();
                return !heard.empty() && heard.back().bytes == last;
            }))
            return false;
        window.findChild<QAction*>(QStringLiteral("MidiInput1"))->trigger();
        if (!eventually([this] { return choose("MidiInputList", JackMidiSource::portName()); }))
            return false;
        click("MidiInputConnect");
        return eventually([this] { return source.connected(JackMidiSource::portName(), "Pomelux:入力"); });
    }

    /// Plays `events` from the source and waits until the recorder has heard `expected` more
    /// messages; then each note-on's frames, in the order played. Empty when something failed.
    std::vector<Key> play(const std::vector<JackMidiSource::Event>& events, std::size_t expected)
    {
        const std::size_t before = recorder.messages().size();
        source.send(events);
        if (!eventually([&] { return source.sent() && recorder.messages().size() >= before + expected; }))
            return {};
        const std::vector<FrameRecorder::Message> heard = recorder.messages();
        const std::vector<JackMidiSource::Cycle> cycles = source.cycles();
        std::vector<Key> keys;
        std::size_t next = before;
        for (const JackMidiSource::Event& event : events) {
            if ((event.bytes[0] & 0xF0) != 0x90 || event.bytes[2] == 0)
                continue;
            while (next + 1 < heard.size() && heard[next].bytes[0] != 0xF0)
                ++next;
            if (next + 1 >= heard.size() || event.cycle >= cycles.size())
                return {};
            keys.push_back({cycles[event.cycle].firstFrame + event.offset, heard[next].frame, heard[next + 1].frame});
            next += 2;
        }
        return keys;
    }

    FrameRecorder recorder;
    JackMidiSource source;
    SystemMidiOut midi;
    StampingMidiOut sends{midi};
    ImmediatePortLister lister{sends};
    QtPacer pacer;
    FakeDialogs dialogs;
    SystemMidiInput keyboard;
    MainWindow window;
};

}  // namespace pomelux::test
