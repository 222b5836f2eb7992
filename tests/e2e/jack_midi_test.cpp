// The real program objects and the real MIDI backends on a JACK server with the dummy driver,
// heard by a recorder of our own on the JACK side.
#include "devices/jack_midi_out.h"
#include "devices/qt_pacer.h"
#include "devices/system_midi_out.h"
#include "midi/short_message.h"
#include "support/fake_dialogs.h"
#include "support/frame_recorder.h"
#include "support/hang_guard.h"
#include "support/jack_server.h"
#include "support/scoped_env.h"
#include "support/midi_recorder.h"
#include "support/recording_midi_out.h"
#include "support/stalling_pacer.h"
#include "support/stamping_midi_out.h"
#include "session/session.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

const std::string kRecorderPort = std::string(MidiRecorder::kClientName) + ":" + MidiRecorder::kPortName;
const std::vector<std::uint8_t> kLyric{0xF0, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x05, 0xF7};
constexpr std::uint32_t kNote = packShort(0x90, 0x48, 0x64);

// What a connect and a press of か send.
const std::vector<std::string> kConnectAndKana{
    "B0 5B 00", "B0 5D 00", "B0 01 00",        // the connect zeroes reverb, chorus, modulation
    "F0 43 79 09 11 0A 00 05 F7", "90 48 64",  // lyric か, then its note
    "B0 7B 00",                                 // the preview ends
};

// What a reconnect sends the old port before it closes: All Sound Off and All Notes Off on
// every channel.
std::vector<std::string> resetMessages()
{
    std::vector<std::string> reset;
    for (int channel = 0; channel < 16; ++channel) {
        const std::string status = hexBytes({static_cast<std::uint8_t>(0xB0 + channel)});
        reset.push_back(status + " 78 00");
        reset.push_back(status + " 7B 00");
    }
    return reset;
}

// JACK delivers in the next cycle (under a millisecond); this only bounds a test that went wrong.
constexpr auto kDeliveryTimeout = 3s;
// How long a server that is back may take until the calls given up on meanwhile have ended.
constexpr auto kRecoveryTimeout = 10s;

std::vector<std::string> texts(const std::vector<MidiRecorder::Message>& messages)
{
    std::vector<std::string> result;
    for (const auto& message : messages)
        result.push_back(hexBytes(message.bytes));
    return result;
}

int indexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = kRecoveryTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Ports of our own clients on the JACK server ("Pomelux:Pomelux", "Pomelux-01:Pomelux").
bool anyPortOfOurs()
{
    const std::string client = JackMidiOut::kClientName;
    return std::ranges::any_of(MidiRecorder::sourceNames(), [&](const std::string& port) {
        return port.starts_with(client + ":") || port.starts_with(client + "-");
    });
}

int linesContaining(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

// The program as main() builds it, driven through the window's widgets; what the window sends is
// stamped on its way to the system's output, and its UI thread can be held up at every
// event-processing point.
struct Program {
    Program() : window(sends, stalling, dialogs) {}

    template <typename W = QWidget>
    W* find(const char* name)
    {
        auto* found = window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { find<QAbstractButton>(name)->click(); }
    // Chooses the port of this name in the list as the user does; false when it is not there.
    bool choosePort(const std::string& name)
    {
        auto* ports = find<QComboBox>("ComboBox1");
        const int index = ports->findText(QString::fromStdString(name));
        if (index < 0)
            return false;
        ports->setCurrentIndex(index);
        emit ports->activated(index);
        return true;
    }
    // 更新, then 接続 on `port`.
    bool connectTo(const std::string& port)
    {
        click("Button153");
        if (!choosePort(port))
            return false;
        click("Button48");
        return true;
    }
    bool connectToRecorder() { return connectTo(kRecorderPort); }

    SystemMidiOut midi;
    StampingMidiOut sends{midi};
    QtPacer pacer;
    StallingPacer stalling{pacer};
    FakeDialogs dialogs;
    MainWindow window;
};

// Runs the event loop, timers included, until `done` or a generous hang guard.
bool eventuallyInTheLoop(const std::function<bool()>& done, std::chrono::milliseconds guard = kRecoveryTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A JACK client named like the device, with one MIDI input: what the program sees of an NSX-39
// behind a bridge, without the device.
class DeviceLikePort {
public:
    static constexpr const char* kName = "NSX-39:MIDI 1";

    DeviceLikePort()
    {
        m_client = jack_client_open("NSX-39", JackNoStartServer, nullptr);
        if (m_client) {
            jack_port_register(m_client, "MIDI 1", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            jack_activate(m_client);
        }
    }
    ~DeviceLikePort()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    DeviceLikePort(const DeviceLikePort&) = delete;
    DeviceLikePort& operator=(const DeviceLikePort&) = delete;

    bool open() const { return m_client != nullptr; }

private:
    jack_client_t* m_client = nullptr;
};

class JackMidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed, so no JACK server can run for this test "
                            "(scripts/setup.sh --test installs jackd2)";
        server.emplace();
    }

    std::optional<JackServer> server;
};

TEST_F(JackMidi, PortListIsMadeAfreshAtEachEnumeration)
{
    SystemMidiOut out;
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
    Program program;
    ASSERT_TRUE(program.connectToRecorder()) << "the recorder is not in the port list";
    program.click("Button6");  // か

    ASSERT_TRUE(recorder.waitFor(kConnectAndKana.size(), kDeliveryTimeout)) << recorder.messages().size() << " arrived";
    std::vector<MidiRecorder::Message> heard = recorder.messages();
    EXPECT_THAT(texts(heard), ElementsAreArray(kConnectAndKana));
    // The device is given 100 ms to take the lyric before the note. Real time is measured by the
    // benchmarks; this only catches a wait that was skipped or hung.
    const auto lyricToNote = heard.at(4).at - heard.at(3).at;
    EXPECT_GE(lyricToNote, 80ms);
    EXPECT_LE(lyricToNote, 300ms);

    // The reset is queued right before the port closes and must still go out whole.
    program.click("Button139");  // 切断
    const std::vector<std::string> reset = resetMessages();
    ASSERT_TRUE(recorder.waitFor(kConnectAndKana.size() + reset.size(), kDeliveryTimeout))
        << recorder.messages().size() << " arrived";
    const std::vector<std::string> all = texts(recorder.messages());
    EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<long>(kConnectAndKana.size()), all.end()),
                ElementsAreArray(reset));
    EXPECT_TRUE(program.dialogs.shown.isEmpty()) << program.dialogs.shown.join(u'\n').toStdString();
}

TEST_F(JackMidi, VirtualPortIsAnOutputOthersCanListenTo)
{
    if (std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "an ALSA sequencer is present: the virtual port opens there, not on JACK";
    SystemMidiOut out;
    out.open(-1);
    const std::string virtualPort = std::string(JackMidiOut::kClientName) + ":" + JackMidiOut::kClientName;
    ASSERT_THAT(MidiRecorder::sourceNames(), Contains(virtualPort));

    MidiRecorder listener(virtualPort);
    out.sendShort(kNote, std::chrono::steady_clock::now());
    out.sendSysEx(kLyric, std::chrono::steady_clock::now());
    ASSERT_TRUE(listener.waitFor(2, kDeliveryTimeout)) << listener.messages().size() << " arrived";
    EXPECT_THAT(texts(listener.messages()), ElementsAreArray({"90 48 64", "F0 43 79 09 11 0A 00 05 F7"}));
}

// A user without the device connects a software synthesiser to "Pomelux" and hears the program.
TEST_F(JackMidi, TheVirtualPortItemOpensAnOutputAListenerHears)
{
    if (std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "an ALSA sequencer is present: the virtual port opens there, not on JACK";
    Program program;
    program.click("Button153");  // 更新
    auto* ports = program.find<QComboBox>("ComboBox1");
    ASSERT_GE(ports->count(), 1);
    EXPECT_EQ(ports->itemText(ports->count() - 1), QStringLiteral("Pomelux（仮想ポート）"));
    ASSERT_TRUE(program.choosePort("Pomelux（仮想ポート）"));
    program.click("Button48");  // 接続
    const std::string virtualPort = std::string(JackMidiOut::kClientName) + ":" + JackMidiOut::kClientName;
    ASSERT_THAT(MidiRecorder::sourceNames(), Contains(virtualPort));

    MidiRecorder listener(virtualPort);  // connected after the connect's own messages went out
    program.click("Button6");            // か
    ASSERT_TRUE(listener.waitFor(3, kDeliveryTimeout)) << listener.messages().size() << " arrived";
    EXPECT_THAT(texts(listener.messages()), ElementsAreArray({"F0 43 79 09 11 0A 00 05 F7", "90 48 64", "B0 7B 00"}));
}

TEST_F(JackMidi, APortThatComesAndGoesShowsInTheListWithinOnePoll)
{
    Program program;
    const auto listed = [&](const std::string& name) {
        return program.find<QComboBox>("ComboBox1")->findText(QString::fromStdString(name)) >= 0;
    };
    std::optional<MidiRecorder> recorder(std::in_place);
    EXPECT_TRUE(program.window.session().ports().pollPorts());
    EXPECT_TRUE(listed(kRecorderPort));
    auto* ports = program.find<QComboBox>("ComboBox1");
    EXPECT_EQ(ports->itemText(ports->count() - 1), QStringLiteral("Pomelux（仮想ポート）"));
    recorder.reset();
    EXPECT_TRUE(program.window.session().ports().pollPorts());
    EXPECT_FALSE(listed(kRecorderPort));

    // The window's own timer polls while it is idle.
    recorder.emplace();
    EXPECT_TRUE(eventuallyInTheLoop([&] { return listed(kRecorderPort); }));
    recorder.reset();
    EXPECT_TRUE(eventuallyInTheLoop([&] { return !listed(kRecorderPort); }));
    EXPECT_TRUE(program.dialogs.shown.isEmpty()) << program.dialogs.shown.join(u'\n').toStdString();
}

TEST_F(JackMidi, APortNamedLikeTheDeviceIsPreSelectedAtStartAndWhenItAppears)
{
    std::optional<DeviceLikePort> device(std::in_place);
    ASSERT_TRUE(device->open());
    {
        Program program;  // the device was there before the start
        auto* ports = program.find<QComboBox>("ComboBox1");
        EXPECT_EQ(ports->currentText().toStdString(), DeviceLikePort::kName);
    }
    device.reset();
    Program program;
    auto* ports = program.find<QComboBox>("ComboBox1");
    EXPECT_EQ(ports->currentIndex(), -1);
    device.emplace();  // plugged in while the program runs
    ASSERT_TRUE(eventuallyInTheLoop([&] { return ports->currentIndex() >= 0; }));
    EXPECT_EQ(ports->currentText().toStdString(), DeviceLikePort::kName);
    EXPECT_EQ(program.window.session().state().SelectedPort, ports->currentIndex());
}

TEST_F(JackMidi, ManyMessagesOfMixedLengthsArriveWholeAndInOrder)
{
    MidiRecorder recorder;
    SystemMidiOut out;
    // Index −1 would open the virtual port, which nothing hears.
    const int recorderIndex = indexOf(out.portNames(), kRecorderPort);
    ASSERT_GE(recorderIndex, 0) << "the recorder is not in the port list";
    out.open(recorderIndex);
    ASSERT_EQ(out.openFailure(), std::nullopt) << out.openFailure()->cause;
    // Bursts of short messages and system exclusive of many lengths, each well within the queue,
    // wrapping round it many times over. Each is heard before the next goes: a server that a
    // loaded machine holds up for a while would otherwise see the queue overflow.
    std::vector<std::vector<std::uint8_t>> sent;
    for (int burst = 0; burst < 60; ++burst) {
        for (int i = 0; i < 50; ++i) {
            const auto n = static_cast<std::uint8_t>((burst * 50 + i) % 128);
            if (i % 3 == 0) {
                std::vector<std::uint8_t> sysEx(static_cast<std::size_t>(3 + (burst + i) % 60), n);
                sysEx.front() = 0xF0;
                sysEx.back() = 0xF7;
                sent.push_back(sysEx);
                out.sendSysEx(sysEx, std::chrono::steady_clock::now());
            } else if (i % 3 == 1) {
                sent.push_back({0xC0, n});
                out.sendShort(packShort(0xC0, n), std::chrono::steady_clock::now());
            } else {
                sent.push_back({0x90, n, 0x64});
                out.sendShort(packShort(0x90, n, 0x64), std::chrono::steady_clock::now());
            }
        }
        ASSERT_TRUE(recorder.waitFor(sent.size(), kDeliveryTimeout))
            << recorder.messages().size() << " of " << sent.size() << " arrived";
    }
    std::vector<std::string> expected;
    for (const auto& message : sent)
        expected.push_back(hexBytes(message));
    EXPECT_EQ(texts(recorder.messages()), expected);
}

// Patchbays and session managers connect every new MIDI output within milliseconds, often before
// the program's own connect, which then finds the connection made.
TEST_F(JackMidi, FiveConnectsInARowToAPatchbayThatConnectsEveryNewOutputEachDeliverAKanaPress)
{
    FrameRecorder patchbay(FrameRecorder::Connects::EveryNewOutput);
    Program program;
    std::vector<std::string> expected;
    for (int connect = 1; connect <= 5; ++connect) {
        ASSERT_TRUE(program.connectTo(FrameRecorder::portName())) << "the patchbay is not in the port list";
        program.click("Button6");  // か
        if (connect > 1) {
            const std::vector<std::string> reset = resetMessages();  // to the port of the connect before
            expected.insert(expected.end(), reset.begin(), reset.end());
        }
        expected.insert(expected.end(), kConnectAndKana.begin(), kConnectAndKana.end());
        ASSERT_TRUE(patchbay.waitFor(expected.size(), kDeliveryTimeout))
            << "connect " << connect << ": " << patchbay.messages().size() << " of " << expected.size()
            << " arrived; the patchbay made " << patchbay.patchbayConnections() << " connections";
    }
    std::vector<std::string> heard;
    for (const auto& message : patchbay.messages())
        heard.push_back(hexBytes(message.bytes));
    EXPECT_THAT(heard, ElementsAreArray(expected));
    EXPECT_TRUE(program.dialogs.shown.isEmpty()) << program.dialogs.shown.join(u'\n').toStdString();
}

struct Unconnectable {
    const char* name;
    std::string (*port)();
    const char* why;  // after what jack_connect returned
    friend void PrintTo(const Unconnectable& target, std::ostream* os) { *os << target.name; }
};

class JackMidiConnectFails : public JackMidi, public ::testing::WithParamInterface<Unconnectable> {};

TEST_P(JackMidiConnectFails, SaysWhyAndLeavesNothingBehind)
{
    FrameRecorder recorder;
    JackMidiOut out;
    const std::vector<std::string> listed = out.portNames();
    const std::string port = GetParam().port();
    EXPECT_FALSE(out.open(port));
    ASSERT_TRUE(out.openFailure().has_value());
    EXPECT_EQ(out.openFailure()->text, OpenFailure::kCannotConnect);
    EXPECT_EQ(out.openFailure()->cause, "jack_connect to " + port + " returned -1" + GetParam().why);
    EXPECT_FALSE(out.connectionLost());
    EXPECT_TRUE(eventually([] { return !anyPortOfOurs(); })) << "the failed connect left its port on the server";
    EXPECT_EQ(out.portNames(), listed);

    // The next connect is as good as ever, and forgets the failure.
    ASSERT_TRUE(out.open(FrameRecorder::portName()));
    EXPECT_EQ(out.openFailure(), std::nullopt);
    const std::vector<std::uint8_t> note{0x90, 0x48, 0x64};
    out.send(note, std::chrono::steady_clock::now());
    ASSERT_TRUE(recorder.waitFor(1, kDeliveryTimeout));
    EXPECT_EQ(recorder.messages().front().bytes, note);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, JackMidiConnectFails,
    ::testing::Values(Unconnectable{"NoSuchPort", [] { return FrameRecorder::clientName() + ":nowhere"; },
                                    ": the server has no port of that name"},
                      Unconnectable{"AnAudioInput", [] { return std::string("system:playback_1"); }, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(JackMidi, AListedPortThatWentBeforeTheConnectIsNamedInTheCause)
{
    SystemMidiOut out;
    std::optional<FrameRecorder> recorder(std::in_place);
    const int index = indexOf(out.portNames(), FrameRecorder::portName());
    ASSERT_GE(index, 0);
    recorder.reset();
    out.open(index);
    ASSERT_TRUE(out.openFailure().has_value());
    EXPECT_EQ(out.openFailure()->text, OpenFailure::kCannotConnect);
    const std::string port = FrameRecorder::portName();
    EXPECT_EQ(out.openFailure()->cause,
              port + ": jack_connect to " + port + " returned -1: the server has no port of that name");
}

// The window lists the ports every two seconds. While connected, a listing must neither open a
// client (which a busy server may refuse) nor take a slow answer for the end of the connection.
TEST_F(JackMidi, ListingsWhileConnectedOpenNoClientAndLeaveThePortDelivering)
{
    FrameRecorder recorder;
    SystemMidiOut out;
    out.open(indexOf(out.portNames(), FrameRecorder::portName()));
    ASSERT_EQ(out.openFailure(), std::nullopt);
    const int clientsBefore = recorder.clientsRegistered();
    constexpr int kListings = 50;
    for (int i = 0; i < kListings; ++i) {
        EXPECT_THAT(out.portNames(), Contains(FrameRecorder::portName()));
        out.sendShort(packShort(0x90, static_cast<std::uint8_t>(i), 0x64), std::chrono::steady_clock::now());
    }
    ASSERT_TRUE(recorder.waitFor(kListings, kDeliveryTimeout)) << recorder.messages().size() << " arrived";
    EXPECT_EQ(recorder.clientsRegistered(), clientsBefore) << "listings opened clients of their own";
    EXPECT_FALSE(out.connectionLost());
}

// Only the server's shutdown makes a port dead: when a listing that could not open a client did
// too, a busy server's refusal silenced a live port.
TEST_F(JackMidi, AListingWhileTheServerHangsLeavesTheOpenPortDelivering)
{
    FrameRecorder recorder;
    SystemMidiOut out;
    out.open(indexOf(out.portNames(), FrameRecorder::portName()));
    ASSERT_EQ(out.openFailure(), std::nullopt);
    server->pause();
    {
        HangGuard guard("listing through the open port while the server hangs", 5s);
        EXPECT_THAT(out.portNames(), Contains(FrameRecorder::portName()));
        EXPECT_FALSE(out.connectionLost());
    }
    server->resume();
    out.sendShort(kNote, std::chrono::steady_clock::now());
    ASSERT_TRUE(recorder.waitFor(1, kDeliveryTimeout)) << "the open port no longer delivers";
    EXPECT_FALSE(out.connectionLost());
}

TEST_F(JackMidi, AServerThatStopsLosesTheConnectionAndSaysSo)
{
    std::optional<FrameRecorder> recorder(std::in_place);
    SystemMidiOut out;
    out.open(indexOf(out.portNames(), FrameRecorder::portName()));
    ASSERT_EQ(out.openFailure(), std::nullopt);
    EXPECT_FALSE(out.connectionLost());
    recorder.reset();
    server->restart();
    EXPECT_TRUE(eventually([&] { return out.connectionLost(); })) << "the server's shutdown was not noticed";
    HangGuard guard("sending and closing after the connection was lost");
    out.sendShort(kNote, std::chrono::steady_clock::now());
    out.close();
    EXPECT_FALSE(out.connectionLost());
}

// The interval between two messages as the program meant them (their due times) and as the
// device heard them.
struct Interval {
    std::string from, to;
    double dueMs = 0;
    double heardMs = 0;
    double clockDriftMs = 0;  // how far the server's clock moved against its frames between them
    bool xrun = false;        // the server reported one around them
    double sentLateMs = 0;    // the later of the two sends after its due time
};

// A send this late has left the output too little of its latency to place the message by its
// due time: the machine kept the window from running, which the output cannot make up for.
constexpr double kTooLateToPlaceMs = std::chrono::duration<double, std::milli>(kDeliveryLatency).count() - 2;

bool isLyric(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() > 4 && bytes[0] == 0xF0 && bytes[4] == 0x11;
}
bool isNoteOn(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2];
}
bool isAllNotesOff(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() == 3 && (bytes[0] & 0xF0) == 0xB0 && bytes[1] == 0x7B;
}

// Lyric → note-on and note-on → All Notes Off of each syllable from message `first` on, the
// program's sends and the recorder's messages being the same messages in the same order.
std::vector<Interval> syllableIntervals(const std::vector<StampingMidiOut::Sent>& sent,
                                        const std::vector<FrameRecorder::Message>& heard, std::size_t first,
                                        const FrameRecorder& recorder)
{
    std::vector<Interval> intervals;
    auto intervalTo = [&](std::size_t from, auto isEnd, const char* fromName, const char* toName) {
        for (std::size_t to = from + 1; to < sent.size(); ++to) {
            if (!isEnd(sent[to].bytes))
                continue;
            const std::uint32_t a = heard[from].frame, b = heard[to].frame;
            const auto lateMs = [&](std::size_t k) {
                return std::chrono::duration<double, std::milli>(sent[k].at - sent[k].due).count();
            };
            intervals.push_back({fromName, toName,
                                 std::chrono::duration<double, std::milli>(sent[to].due - sent[from].due).count(),
                                 recorder.msBetween(a, b), recorder.clockDriftMs(a, b), recorder.xrunAround(a, b),
                                 std::max(lateMs(from), lateMs(to))});
            return;
        }
    };
    for (std::size_t i = first; i < sent.size(); ++i) {
        if (isLyric(sent[i].bytes))
            intervalTo(i, isNoteOn, "lyric", "note-on");
        else if (isNoteOn(sent[i].bytes))
            intervalTo(i, isAllNotesOff, "note-on", "All Notes Off");
    }
    return intervals;
}

struct TimingCase {
    int frames;  // a period
    std::chrono::milliseconds stall;  // how long the UI thread is held at every event-processing point
};

class JackMidiTiming : public ::testing::TestWithParam<TimingCase> {
protected:
    void SetUp() override
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed (scripts/setup.sh --test installs jackd2)";
        server.emplace(GetParam().frames);
    }

    std::optional<JackServer> server;
};

// Messages keep the spacing of their due times: each goes out at the frame of its due time plus
// the output's latency, one period later, whatever the period, and a UI thread held up for 5 ms
// at every event-processing point (less than that latency) moves none of them. A loaded machine makes the dummy server miss a wake-up now
// and then (an xrun); it then counts its frames on from the time it woke, and its estimate of
// time, by which every client maps times to frames, takes a while to catch up: frames there do
// not measure time, whatever a client does. The intervals of a pass with a reported xrun, or over
// which that estimate moved against the frames by more than half the tolerance, are set aside,
// as are those with a message the machine let the window send too late for the output to place
// it; and the
// read-aloud is sung again until both kinds of interval have been judged. Smaller moves of the
// estimate (tens of microseconds on a busy machine) are taken out of the heard interval: they
// alone once made a judged interval miss by 0.104 ms.
TEST_P(JackMidiTiming, AReadAloudKeepsTheSpacingOfItsDueTimesToATenthOfAMillisecond)
{
    constexpr double kToleranceMs = 0.1;
    constexpr int kTries = 5;
    FrameRecorder recorder;
    Program program;
    ASSERT_TRUE(program.connectTo(FrameRecorder::portName()));
    program.stalling.stall = GetParam().stall;
    for (const char* kana : {"Button6", "Button11", "Button39"})  // か さ ら
        program.click(kana);
    int judgedLyrics = 0, judgedNotes = 0, setAside = 0;
    for (int attempt = 0; attempt < kTries && (judgedLyrics == 0 || judgedNotes == 0); ++attempt) {
        const std::size_t first = program.sends.sent().size();
        const int xrunsBefore = recorder.xruns();
        program.click("Button117");  // 読み上げ, back when it has sung
        const std::size_t count = program.sends.sent().size();
        ASSERT_TRUE(recorder.waitFor(count, kDeliveryTimeout)) << recorder.messages().size() << " of " << count;
        std::vector<FrameRecorder::Message> heard = recorder.messages();
        ASSERT_EQ(heard.size(), count);
        ASSERT_TRUE(recorder.waitPastReports(heard.back().frame, kDeliveryTimeout)) << "the server's frames stopped";
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(hexBytes(heard[i].bytes), hexBytes(program.sends.sent()[i].bytes)) << "message " << i;
        // A pass the server had an xrun in is judged by none of its intervals: its estimate of
        // time catches up for a while after one, longer than the report's margin around it.
        const bool disturbed = recorder.xruns() != xrunsBefore;
        for (const Interval& interval : syllableIntervals(program.sends.sent(), heard, first, recorder)) {
            if (disturbed || interval.xrun || std::abs(interval.clockDriftMs) > kToleranceMs / 2 ||
                interval.sentLateMs > kTooLateToPlaceMs) {
                ++setAside;
                continue;
            }
            ++(interval.from == "lyric" ? judgedLyrics : judgedNotes);
            // Placed through the server's estimate, as every client places: where it moved
            // against the frames, the frames between the two moved with it.
            EXPECT_NEAR(interval.heardMs, interval.dueMs - interval.clockDriftMs, kToleranceMs)
                << interval.from << " → " << interval.to << " at " << GetParam().frames << " frames a period, "
                << GetParam().stall.count() << " ms held, sent up to " << interval.sentLateMs << " ms after due, "
                << recorder.xruns() << " xruns so far";
        }
    }
    if (judgedLyrics == 0 || judgedNotes == 0)
        GTEST_SKIP() << "an xrun came near every interval of " << kTries
                     << " read-alouds (" << setAside << " set aside, " << recorder.xruns()
                     << " xruns): nothing could be judged";
}

INSTANTIATE_TEST_SUITE_P(Periods, JackMidiTiming,
                         ::testing::Values(TimingCase{64, 0ms}, TimingCase{256, 0ms}, TimingCase{1024, 0ms},
                                           TimingCase{64, 5ms}, TimingCase{1024, 5ms}),
                         [](const auto& test) {
                             return std::to_string(test.param.frames) + "Frames" +
                                    (test.param.stall > 0ms ? "Held" + std::to_string(test.param.stall.count()) + "Ms"
                                                            : std::string{});
                         });

struct Comeback {
    const char* name;
    bool killed;   // the server dies without a word instead of stopping cleanly
    bool refresh;  // 更新 before 接続; without it the old list's entry is found again by name
    friend void PrintTo(const Comeback& comeback, std::ostream* os) { *os << comeback.name; }
};

class JackServerComesBack : public JackMidi, public ::testing::WithParamInterface<Comeback> {};

TEST_P(JackServerComesBack, ConnectAfterwardsSingsOnTheNewServer)
{
    Program program;
    {
        MidiRecorder before;
        ASSERT_TRUE(program.connectToRecorder());
        ASSERT_TRUE(before.waitFor(3, kDeliveryTimeout)) << "the first connect was not heard";
    }  // the recorder (RtMidi) would crash in libjack if it outlived its server
    if (GetParam().killed) {
        server->kill();
        server->start();
    } else {
        server->restart();
    }

    MidiRecorder after;
    if (GetParam().refresh)
        program.click("Button153");
    ASSERT_TRUE(program.choosePort(kRecorderPort));
    program.click("Button48");
    program.click("Button6");
    ASSERT_TRUE(after.waitFor(kConnectAndKana.size(), kDeliveryTimeout)) << after.messages().size() << " arrived";
    EXPECT_THAT(texts(after.messages()), ElementsAreArray(kConnectAndKana));
    // A refresh may find that the old connection went with its server, and say so once; nothing
    // else may come up.
    EXPECT_LE(program.dialogs.shown.size(), 1);
    for (const QString& shown : program.dialogs.shown)
        EXPECT_EQ(shown, QStringLiteral("message: MIDIポートとの接続が切れました"));
}

INSTANTIATE_TEST_SUITE_P(Servers, JackServerComesBack,
                         ::testing::Values(Comeback{"Restarted", false, true}, Comeback{"KilledAndStarted", true, true},
                                           Comeback{"KilledAndStartedNoRefresh", true, false}),
                         [](const auto& test) { return std::string(test.param.name); });

struct Outage {
    const char* name;
    bool startAgain;
    friend void PrintTo(const Outage& outage, std::ostream* os) { *os << outage.name; }
};

class JackServerGoes : public JackMidi, public ::testing::WithParamInterface<Outage> {};

// libjack 1.9.21 crashes in jack_port_unregister, jack_deactivate and jack_client_close on a
// client whose server has gone once the process has opened another client since, as a refresh
// does: a dead port's client is never touched again, only kept until the program ends.
TEST_P(JackServerGoes, RefreshThenQuitDoesNotCrash)
{
    auto program = std::make_unique<Program>();
    {
        MidiRecorder recorder;
        ASSERT_TRUE(program->connectToRecorder());
        ASSERT_TRUE(recorder.waitFor(3, kDeliveryTimeout));
    }
    server->kill();
    if (GetParam().startAgain)
        server->start();
    HangGuard guard("refreshing and quitting after the server was killed");
    program->click("Button153");
    EXPECT_EQ(program->find<QComboBox>("ComboBox1")->findText(QString::fromStdString(kRecorderPort)), -1);
    program.reset();  // the window resets and closes the port, then the MidiOut goes
}

INSTANTIATE_TEST_SUITE_P(Servers, JackServerGoes,
                         ::testing::Values(Outage{"Killed", false}, Outage{"KilledAndStarted", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(JackMidi, ServerKilledUnderARepeatingPerformanceLeavesTheWindowWorking)
{
    Program program;
    std::optional<MidiRecorder> recorder(std::in_place);
    ASSERT_TRUE(program.connectToRecorder());
    program.click("Button6");                              // か, the score's one syllable
    program.find<QCheckBox>("CheckBox5")->setChecked(true);  // リピート
    const std::size_t beforePerformance = kConnectAndKana.size();
    ASSERT_TRUE(recorder->waitFor(beforePerformance, kDeliveryTimeout));

    std::size_t heardBeforeKill = 0;
    bool sentAll = false;
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (recorder->messages().size() < beforePerformance + 2)
            return;  // not yet the performance's lyric and note
        killer.stop();
        heardBeforeKill = recorder->messages().size();
        recorder.reset();  // RtMidi's client would crash in libjack once its server is gone
        server->kill();
        HangGuard guard("100 000 sends to a port whose server was killed");
        for (int i = 0; i < 100000; ++i)
            program.midi.sendShort(kNote, std::chrono::steady_clock::now());
        sentAll = true;
        program.click("Button152");  // 停止
    });
    killer.start(10ms);
    {
        HangGuard guard("the repeating performance whose server was killed", 30s);
        program.click("Button117");  // 読み上げ: returns when 停止 has ended the loop
    }
    EXPECT_GT(heardBeforeKill, beforePerformance);
    EXPECT_TRUE(sentAll);
    EXPECT_TRUE(program.find<QWidget>("Button117")->isEnabled()) << "the loop's lock was not given back";

    program.find<QCheckBox>("CheckBox5")->setChecked(false);
    {
        HangGuard guard("clicks after the server was killed");
        for (const char* button : {"Button6", "Button117", "Button153", "Button48", "Button139"})
            program.click(button);
    }
    // The refresh finds the connection gone and says so once; the recorder's port, still chosen
    // by its name, has gone with the server, so the connect says it cannot. Nothing else comes up.
    EXPECT_EQ(program.dialogs.shown,
              (QStringList{QStringLiteral("message: MIDIポートとの接続が切れました"), QStringLiteral("message: 接続できません")}));
}

TEST_F(JackMidi, HungServerIsLeftOutUntilItAnswersAgain)
{
    const std::string kUnanswered = "the JACK server does not answer";
    MidiRecorder recorder;
    SystemMidiOut out;
    SystemMidiOut connected;
    const int recorderIndex = indexOf(out.portNames(), kRecorderPort);
    ASSERT_GE(recorderIndex, 0);
    connected.open(indexOf(connected.portNames(), kRecorderPort));
    connected.sendShort(kNote, std::chrono::steady_clock::now());
    ASSERT_TRUE(recorder.waitFor(1, kDeliveryTimeout));

    ::testing::internal::CaptureStderr();
    server->pause();
    {
        HangGuard guard("MIDI calls while the server hangs", 5s);
        for (int i = 0; i < 100000; ++i)  // far more than the queue holds
            connected.sendShort(kNote, std::chrono::steady_clock::now());
        out.open(recorderIndex);
        ASSERT_TRUE(out.openFailure().has_value());
        EXPECT_EQ(out.openFailure()->cause, kRecorderPort + ": the JACK server does not answer");
        EXPECT_THAT(out.portNames(), Not(Contains(kRecorderPort)));
        connected.close();
    }
    out.sendShort(packShort(0x91, 0x01, 0x01), std::chrono::steady_clock::now());  // nothing is open: never heard
    server->resume();
    EXPECT_TRUE(eventually([&] { return indexOf(out.portNames(), kRecorderPort) >= 0; }))
        << "the ports did not come back with the server";
    // The open that came too late closed itself, and the close left behind a stuck call happened.
    EXPECT_TRUE(eventually([] { return !anyPortOfOurs(); })) << "a port of ours was left on the server";
    EXPECT_EQ(linesContaining(::testing::internal::GetCapturedStderr(), kUnanswered), 1);
    EXPECT_THAT(texts(recorder.messages()), Not(Contains("91 01 01")));

    // The server works as before, and hanging again is told again. On a loaded machine the server
    // that has just woken may take longer than the answer time-out to open a client: then the open
    // is silent, as any failed open, and a user's second click opens it.
    const std::size_t heard = recorder.messages().size();
    ASSERT_TRUE(eventually([&] {
        out.open(indexOf(out.portNames(), kRecorderPort));
        out.sendSysEx(kLyric, std::chrono::steady_clock::now());
        return recorder.waitFor(heard + 1, 500ms);
    })) << "no connection to the server once it answered again";
    EXPECT_EQ(texts(recorder.messages()).back(), "F0 43 79 09 11 0A 00 05 F7");

    // Closed, so that the listing asks the server: an open port's client lists without asking.
    out.close();
    ::testing::internal::CaptureStderr();
    server->pause();
    {
        HangGuard guard("listing while the server hangs again", 5s);
        EXPECT_THAT(out.portNames(), Not(Contains(kRecorderPort)));
    }
    server->resume();
    EXPECT_TRUE(eventually([&] { return indexOf(out.portNames(), kRecorderPort) >= 0; }));
    EXPECT_EQ(linesContaining(::testing::internal::GetCapturedStderr(), kUnanswered), 1);
}

TEST_F(JackMidi, QuittingWhileTheServerHangsWaitsForNoStuckCall)
{
    server->pause();
    char* argv[] = {const_cast<char*>(POMELUX_QUIT_PROBE), nullptr};
    pid_t probe = -1;
    ASSERT_EQ(::posix_spawn(&probe, argv[0], nullptr, nullptr, argv, environ), 0) << argv[0];
    int status = 0;
    const bool ended = eventually([&] { return ::waitpid(probe, &status, WNOHANG) == probe; }, 10s);
    if (!ended) {
        ::kill(probe, SIGKILL);
        ::waitpid(probe, &status, 0);
    }
    server->resume();
    ASSERT_TRUE(ended) << "the program did not end while the server hung";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A JACK client whose port could not be made never drains its queue. Sending through a virtual
// port that no backend could open must neither block nor reach anything.
TEST(MidiOutWithoutServer, AConnectSaysNoServerIsRunning)
{
    ScopedEnv server("JACK_DEFAULT_SERVER", "pomelux-test-no-such-server");
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    JackMidiOut out;
    EXPECT_FALSE(out.openVirtual());
    ASSERT_TRUE(out.openFailure().has_value());
    EXPECT_EQ(out.openFailure()->cause, "no JACK server is running");
    EXPECT_FALSE(out.connectionLost());
}

TEST(MidiOutWithoutServer, VirtualPortThatCannotOpenNeverBlocksSending)
{
    ScopedEnv server("JACK_DEFAULT_SERVER", "pomelux-test-no-such-server");
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    SystemMidiOut out;
    HangGuard guard("sending through a virtual port that did not open");
    EXPECT_NO_THROW(out.portNames());
    out.open(-1);
    for (int i = 0; i < 10000; ++i)  // many times what fills the queue
        out.sendShort(kNote, std::chrono::steady_clock::now());
}

// The recorder's port goes between the listing and the connect: the window says it cannot
// connect and nothing else of the program changes (no effect messages, the bars where they were,
// nothing of ours left on the server); the list stays usable and then shows the port as gone.
TEST_F(JackMidi, AConnectThatFailsSaysSoAndLeavesTheProgramAsItWas)
{
    Program program;
    std::optional<MidiRecorder> recorder(std::in_place);
    program.click("Button153");
    ASSERT_TRUE(program.choosePort(kRecorderPort));
    auto* reverb = program.find<QScrollBar>("ScrollBar13");
    reverb->setValue(50);
    const auto sentBefore = program.sends.sent().size();
    recorder.reset();
    ASSERT_TRUE(eventually([] { return indexOf(MidiRecorder::sourceNames(), kRecorderPort) < 0; }));

    program.click("Button48");
    EXPECT_EQ(program.dialogs.shown, QStringList{QStringLiteral("message: 接続できません")});
    EXPECT_EQ(reverb->value(), 50) << "the bars stay where they were";
    EXPECT_EQ(program.sends.sent().size(), sentBefore) << "nothing is sent for a port that did not open";
    EXPECT_TRUE(eventually([] { return !anyPortOfOurs(); })) << "the failed connect left its port on the server";

    program.click("Button153");
    auto* ports = program.find<QComboBox>("ComboBox1");
    EXPECT_TRUE(ports->isEnabled());
    EXPECT_EQ(ports->findText(QString::fromStdString(kRecorderPort)), -1);
    EXPECT_EQ(ports->placeholderText(), QString::fromStdString(kRecorderPort + "（見つかりません）"));
    MidiRecorder again;
    program.click("Button153");
    EXPECT_EQ(ports->currentText(), QString::fromStdString(kRecorderPort)) << "chosen again once it is back";
    program.click("Button48");
    program.click("Button6");
    EXPECT_TRUE(again.waitFor(kConnectAndKana.size(), kDeliveryTimeout));
    EXPECT_EQ(program.dialogs.shown.size(), 1);
}

}  // namespace
}  // namespace pomelux::test
