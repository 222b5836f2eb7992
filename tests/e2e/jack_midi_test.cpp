// The real program objects and the real RtMidi backend on a JACK server with the dummy driver,
// heard by a recorder of our own on the JACK side.
#include "devices/rtmidi_out.h"
#include "midi/short_message.h"
#include "support/fake_dialogs.h"
#include "support/jack_server.h"
#include "support/midi_recorder.h"
#include "support/recording_midi_out.h"
#include "session/session.h"
#include "ui/main_window.h"
#include "devices/qt_pacer.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

const std::string kRecorderPort = std::string(MidiRecorder::kClientName) + ":" + MidiRecorder::kPortName;

// JACK delivers in the next cycle (under a millisecond); this only bounds a test that went wrong.
constexpr auto kDeliveryTimeout = 3s;

std::vector<std::string> texts(const std::vector<MidiRecorder::Message>& messages)
{
    std::vector<std::string> result;
    for (const auto& message : messages)
        result.push_back(hexBytes(message.bytes));
    return result;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class JackMidi : public ::testing::Test {
protected:
    JackServer server;
};

TEST_F(JackMidi, PortListIsMadeAfreshAtEachEnumeration)
{
    RtMidiOutput out;
    EXPECT_THAT(out.portNames(), Not(Contains(kRecorderPort)));
    {
        MidiRecorder recorder;
        EXPECT_THAT(out.portNames(), Contains(kRecorderPort));
    }
    EXPECT_THAT(out.portNames(), Not(Contains(kRecorderPort)));
}

TEST_F(JackMidi, ConnectKanaAndDisconnectThroughTheWindow)
{
    MidiRecorder recorder;
    RtMidiOutput midi;
    QtPacer pacer;
    FakeDialogs dialogs;
    MainWindow window(midi, pacer, dialogs);
    auto button = [&](const char* name) {
        auto* found = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };

    auto* ports = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_NE(ports, nullptr);
    const int recorderIndex = ports->findText(QString::fromStdString(kRecorderPort));
    ASSERT_GE(recorderIndex, 0) << "the recorder is not in the port list";
    ports->setCurrentIndex(recorderIndex);
    emit ports->activated(ports->currentIndex());
    button("Button48")->click();  // 接続
    button("Button6")->click();   // か

    const std::vector<std::string> session{
        "B0 5B 00", "B0 5D 00", "B0 01 00",        // the connect zeroes reverb, chorus, modulation
        "F0 43 79 09 11 0A 00 05 F7", "90 48 64",  // lyric か, then its note
        "B0 7B 00",                                 // the preview ends
    };
    ASSERT_TRUE(recorder.waitFor(session.size(), kDeliveryTimeout)) << recorder.messages().size() << " arrived";
    std::vector<MidiRecorder::Message> heard = recorder.messages();
    EXPECT_THAT(texts(heard), ElementsAreArray(session));
    // The device is given 100 ms to take the lyric before the note. Real time is measured by the
    // benchmarks; this only catches a wait that was skipped or hung.
    const auto lyricToNote = heard.at(4).at - heard.at(3).at;
    EXPECT_GE(lyricToNote, 80ms);
    EXPECT_LE(lyricToNote, 300ms);

    // The reset is queued right before the port closes and must still go out whole.
    button("Button139")->click();  // 切断
    std::vector<std::string> reset;
    for (int channel = 0; channel < 16; ++channel) {
        const std::string status = hexBytes({static_cast<std::uint8_t>(0xB0 + channel)});
        reset.push_back(status + " 78 00");
        reset.push_back(status + " 7B 00");
    }
    ASSERT_TRUE(recorder.waitFor(session.size() + reset.size(), kDeliveryTimeout))
        << recorder.messages().size() << " arrived";
    const std::vector<std::string> all = texts(recorder.messages());
    EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<long>(session.size()), all.end()),
                ElementsAreArray(reset));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'\n').toStdString();
}

TEST_F(JackMidi, VirtualPortIsAnOutputOthersCanListenTo)
{
    if (std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "an ALSA sequencer is present: the virtual port opens there, not on JACK";
    RtMidiOutput out;
    out.open(-1);
    const std::string virtualPort = std::string(RtMidiOutput::kClientName) + ":" + RtMidiOutput::kClientName;
    ASSERT_THAT(MidiRecorder::sourceNames(), Contains(virtualPort));

    MidiRecorder listener(virtualPort);
    out.sendShort(packShort(0x90, 0x48, 0x64));
    out.sendSysEx(std::vector<std::uint8_t>{0xF0, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x05, 0xF7});
    ASSERT_TRUE(listener.waitFor(2, kDeliveryTimeout)) << listener.messages().size() << " arrived";
    EXPECT_THAT(texts(listener.messages()), ElementsAreArray({"90 48 64", "F0 43 79 09 11 0A 00 05 F7"}));
}

// RtMidi's JACK client queues what it sends for its process callback to hand over; a client
// whose port could not be made never drains the queue, and once it is full every send spins for
// ever. So a virtual port that no backend could open must leave nothing open.
TEST(RtMidiOutputWithoutServer, VirtualPortThatCannotOpenNeverBlocksSending)
{
    ScopedEnv server("JACK_DEFAULT_SERVER", "pomelux-test-no-such-server");
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    RtMidiOutput out;
    EXPECT_NO_THROW(out.portNames());
    out.open(-1);

    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int i = 0; i < 10000; ++i)  // many times what fills the queue
            out.sendShort(packShort(0x90, 0x48, 0x64));
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (!done) {
        // The sender cannot be stopped or joined: end here rather than hang until ctest's timeout.
        std::fprintf(stderr, "FAILED: sending through a virtual port that did not open blocked\n");
        std::fflush(nullptr);
        std::_Exit(1);
    }
    sender.join();
}

}  // namespace
}  // namespace pomelux::test
