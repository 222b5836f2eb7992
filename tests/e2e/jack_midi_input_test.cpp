// The system's MIDI input on a JACK server with the dummy driver: our port "Pomelux:入力" on the
// client the output shares, the sources listed, and what a test client sends arriving with the
// times of its frames.
#include "devices/jack_midi_input.h"
#include "devices/jack_midi_out.h"
#include "devices/system_midi_input.h"
#include "devices/timed_worker.h"
#include "support/jack_midi_source.h"
#include "support/jack_server.h"
#include "support/scoped_env.h"
#include "support/midi_recorder.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gmock/gmock.h>

#include <jack/jack.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kInputPort = std::string(JackMidiOut::kClientName) + ":" + JackMidiInput::kPortName;
const std::string kOutputPort = std::string(JackMidiOut::kClientName) + ":" + JackMidiOut::kClientName;
const std::string kRecorderPort = std::string(MidiRecorder::kClientName) + ":" + MidiRecorder::kPortName;
// Only bounds a test that went wrong; what the tests wait for comes within a few cycles.
constexpr auto kGuard = 10s;

// Runs the event loop until `done`, or gives up after the guard.
bool eventually(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct Arrival {
    std::vector<std::uint8_t> bytes;
    DueTime at;
};

// Drains `input` until `count` pieces have arrived, or the guard.
std::vector<Arrival> receive(SystemMidiInput& input, std::size_t count)
{
    std::vector<Arrival> arrivals;
    eventually([&] {
        input.drain([&](std::span<const std::uint8_t> bytes, DueTime at) {
            arrivals.push_back({{bytes.begin(), bytes.end()}, at});
        });
        return arrivals.size() >= count;
    });
    return arrivals;
}

std::vector<std::uint8_t> noteOn(int number) { return {0x90, static_cast<std::uint8_t>(number & 0x7F), 0x40}; }

// The sources as the asking thread gets them, with the thread they came on.
struct Listing {
    std::optional<std::vector<std::string>> names;
    std::thread::id thread;
};

std::vector<std::string> listed(SystemMidiInput& input)
{
    Listing listing;
    input.list([&](std::vector<std::string> names) { listing.names = std::move(names); });
    EXPECT_TRUE(eventually([&] { return listing.names.has_value(); }));
    return listing.names.value_or(std::vector<std::string>{});
}

class JackMidiInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed (scripts/setup.sh --test installs jackd2)";
        server.emplace(periodFrames());
        source.emplace();
    }
    virtual int periodFrames() const { return 64; }

    // The source sends a note; true when `input` hands over exactly it.
    bool delivers(SystemMidiInput& input, int number)
    {
        source->send({{.cycle = 0, .offset = 0, .bytes = noteOn(number)}});
        const std::vector<Arrival> got = receive(input, 1);
        return got.size() == 1 && got[0].bytes == noteOn(number);
    }

    std::optional<JackServer> server;
    std::optional<JackMidiSource> source;
};

TEST_F(JackMidiInputTest, OurOwnPortAloneIsPomeluxInputForOthersToConnect)
{
    SystemMidiInput input;
    ASSERT_TRUE(input.open(MidiInput::kOwnPortOnly)) << input.openFailure()->cause;
    EXPECT_TRUE(source->hasPort(kInputPort));
    EXPECT_FALSE(source->hasPort(kOutputPort));
    EXPECT_FALSE(input.connectionLost());
    input.close();
    EXPECT_TRUE(eventually([&] { return !source->hasPort(kInputPort); }));
}

TEST_F(JackMidiInputTest, AListedSourceOpensConnectedToPomeluxInput)
{
    SystemMidiInput input;
    ASSERT_THAT(listed(input), Contains(JackMidiSource::portName()));
    ASSERT_TRUE(input.open(JackMidiSource::portName())) << input.openFailure()->cause;
    EXPECT_TRUE(source->connected(kInputPort, JackMidiSource::portName()));
    EXPECT_TRUE(delivers(input, 60));
}

// Listed through the open client, which asks the server nothing, and through a listing client.
TEST_F(JackMidiInputTest, OtherProgramsOutputsAreListedAndNoneOfOurs)
{
    SystemMidiInput input;
    JackMidiOut out;
    ASSERT_TRUE(out.openVirtual());
    for (const bool inputOpen : {false, true}) {
        SCOPED_TRACE(inputOpen ? "with our input open" : "with our input closed");
        if (inputOpen) {
            ASSERT_TRUE(input.open(MidiInput::kOwnPortOnly));
        }
        const std::vector<std::string> names = listed(input);
        EXPECT_THAT(names, Contains(JackMidiSource::portName()));
        EXPECT_THAT(names, Each(Not(StartsWith(std::string(JackMidiOut::kClientName) + ":"))));
        EXPECT_THAT(names, Each(Not(StartsWith(std::string(JackMidiOut::kClientName) + "-"))));
    }
}

TEST_F(JackMidiInputTest, TheOutputsListLeavesOutOurInput)
{
    SystemMidiInput input;
    ASSERT_TRUE(input.open(MidiInput::kOwnPortOnly));
    MidiRecorder recorder;
    JackMidiOut out;
    const std::vector<std::string> ports = out.portNames();
    EXPECT_THAT(ports, Contains(kRecorderPort));
    EXPECT_THAT(ports, Not(Contains(kInputPort)));
}

TEST_F(JackMidiInputTest, AnUnknownSourceFailsWithItsCauseAndLeavesNothingOpen)
{
    SystemMidiInput input;
    EXPECT_FALSE(input.open("NoSuchClient:out"));
    ASSERT_TRUE(input.openFailure().has_value());
    EXPECT_THAT(input.openFailure()->cause, HasSubstr("no port of that name"));
    EXPECT_TRUE(eventually([&] { return !source->hasPort(kInputPort); }));
    EXPECT_TRUE(input.open(MidiInput::kOwnPortOnly)) << "a failure leaves the input usable";
}

// The listing waits for a server that does not answer on its own thread: the asking thread's
// event loop keeps running, and the names come later, on it.
TEST_F(JackMidiInputTest, AListingWhileTheServerHangsNeverHoldsTheAskingThread)
{
    SystemMidiInput input;
    server->pause();
    Listing listing;
    input.list([&](std::vector<std::string> names) {
        listing.names = std::move(names);
        listing.thread = std::this_thread::get_id();
    });
    EXPECT_FALSE(listing.names.has_value()) << "answered before the asking thread's event loop ran";
    int loopsMeanwhile = 0;
    EXPECT_TRUE(eventually([&] {
        ++loopsMeanwhile;
        return listing.names.has_value();
    }));
    EXPECT_GT(loopsMeanwhile, 10);
    EXPECT_EQ(listing.thread, std::this_thread::get_id());
    EXPECT_THAT(listing.names.value_or(std::vector<std::string>{}), Not(Contains(JackMidiSource::portName())));
    server->resume();
    EXPECT_TRUE(eventually([] { return !jackControl().stuck(); }));
    EXPECT_THAT(listed(input), Contains(JackMidiSource::portName()));
}

// Both sides on one client, opened and closed in every order: after each step our ports are
// those of the sides open, on the client "Pomelux", and each open side works.
struct Step {
    enum Kind { OpenOutput, OpenInput, CloseOutput, CloseInput } kind;
};
using Order = std::vector<Step::Kind>;

class SharedClientOrders : public JackMidiInputTest, public ::testing::WithParamInterface<Order> {};

TEST_P(SharedClientOrders, EachSideKeepsItsPortAndWorksWhateverTheOtherDoes)
{
    MidiRecorder recorder;
    SystemMidiInput input;
    JackMidiOut out;
    bool outputOpen = false, inputOpen = false;
    int note = 40;
    for (const Step::Kind step : GetParam()) {
        switch (step) {
        case Step::OpenOutput:
            ASSERT_TRUE(out.open(kRecorderPort)) << out.openFailure()->cause;
            outputOpen = true;
            break;
        case Step::OpenInput:
            ASSERT_TRUE(input.open(JackMidiSource::portName())) << input.openFailure()->cause;
            inputOpen = true;
            break;
        case Step::CloseOutput:
            out.close();
            outputOpen = false;
            break;
        case Step::CloseInput:
            input.close();
            inputOpen = false;
            break;
        }
        SCOPED_TRACE("after step " + std::to_string(static_cast<int>(step)));
        EXPECT_TRUE(eventually([&] {
            return source->hasPort(kOutputPort) == outputOpen && source->hasPort(kInputPort) == inputOpen;
        }));
        EXPECT_FALSE(source->hasPort(std::string(JackMidiOut::kClientName) + "-01:" + JackMidiOut::kClientName));
        if (outputOpen) {
            const std::size_t before = recorder.messages().size();
            const std::vector<std::uint8_t> bytes = noteOn(note++);
            out.send(bytes, std::chrono::steady_clock::now());
            ASSERT_TRUE(recorder.waitFor(before + 1, kGuard));
            EXPECT_EQ(recorder.messages().back().bytes, bytes);
        }
        if (inputOpen) {
            EXPECT_TRUE(delivers(input, note++));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SharedClientOrders,
                         ::testing::Values(
                             // first opened, first closed, and each the other way round
                             Order{Step::OpenOutput, Step::OpenInput, Step::CloseOutput, Step::CloseInput},
                             Order{Step::OpenOutput, Step::OpenInput, Step::CloseInput, Step::CloseOutput},
                             Order{Step::OpenInput, Step::OpenOutput, Step::CloseInput, Step::CloseOutput},
                             Order{Step::OpenInput, Step::OpenOutput, Step::CloseOutput, Step::CloseInput},
                             // one side comes back while the other stays
                             Order{Step::OpenInput, Step::OpenOutput, Step::CloseOutput, Step::OpenOutput,
                                   Step::CloseInput, Step::OpenInput, Step::CloseOutput, Step::CloseInput}));

// A patchbay (or a hand) that joins our output to our input would have every key sung sent back
// in and sung again, a period later, for ever: while that connection stands, the input hears
// nothing, and once it goes the input hears the source again.
TEST_F(JackMidiInputTest, OurOwnOutputJoinedToOurInputIsNotHeard)
{
    MidiRecorder recorder;
    JackMidiOut out;
    ASSERT_TRUE(out.open(kRecorderPort)) << out.openFailure()->cause;
    SystemMidiInput input;
    ASSERT_TRUE(input.open(JackMidiSource::portName())) << input.openFailure()->cause;
    jack_client_t* patchbay = jack_client_open("PomeluxPatchbay", JackNoStartServer, nullptr);
    ASSERT_NE(patchbay, nullptr);
    ASSERT_EQ(jack_connect(patchbay, kOutputPort.c_str(), kInputPort.c_str()), 0);
    ASSERT_TRUE(eventually([&] { return source->connected(kOutputPort, kInputPort); }));

    // Our client hears of the connection a little after the patchbay has made it: what came back
    // before is let through, and from then on nothing. In each round the second message goes out
    // cycles after the first, so once it is heard the input has had the cycle in which the first
    // came back.
    int note = 40;
    std::size_t cameBack = 0;
    EXPECT_TRUE(eventually([&] {
        for (int k = 0; k < 2; ++k) {
            const std::size_t before = recorder.messages().size();
            out.send(noteOn(note++), std::chrono::steady_clock::now());
            if (!recorder.waitFor(before + 1, kGuard))
                return false;
        }
        cameBack = 0;
        input.drain([&](std::span<const std::uint8_t>, DueTime) { ++cameBack; });
        return cameBack == 0;
    })) << cameBack << " pieces came back in, round after round";

    ASSERT_EQ(jack_disconnect(patchbay, kOutputPort.c_str(), kInputPort.c_str()), 0);
    bool delivered = false;
    EXPECT_TRUE(eventually([&] {
        // Our client hears of the change a little after the patchbay: a note it dropped is sent again.
        if (source->sent())
            source->send({{.cycle = 0, .offset = 0, .bytes = noteOn(60)}});
        input.drain([&](std::span<const std::uint8_t> bytes, DueTime) { delivered = delivered || bytes[0] == 0x90; });
        return delivered;
    }));
    jack_client_close(patchbay);
}

// What the source sends at known frames arrives whole and in order, each at the time of its frame.
class ArrivalTimes : public JackMidiInputTest, public ::testing::WithParamInterface<int> {
protected:
    int periodFrames() const override { return GetParam(); }
};

TEST_P(ArrivalTimes, DifferEvenlyWithTheirFramesToWithinOneFrame)
{
    SystemMidiInput input;
    ASSERT_TRUE(input.open(JackMidiSource::portName()));
    const auto last = static_cast<std::uint32_t>(GetParam() - 1);
    std::vector<JackMidiSource::Event> events;
    int number = 0;
    for (const std::size_t cycle : {0u, 1u, 3u, 4u})
        for (const std::uint32_t offset : {0u, last / 3, last})
            events.push_back({.cycle = cycle, .offset = offset, .bytes = noteOn(number++)});
    events.push_back({.cycle = 4, .offset = last, .bytes = {0xF0, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x05, 0xF7}});
    source->send(events);
    const std::vector<Arrival> got = receive(input, events.size());
    ASSERT_EQ(got.size(), events.size());
    ASSERT_TRUE(source->sent());
    const std::vector<JackMidiSource::Cycle> cycles = source->cycles();
    const double frameNs = 1e9 / source->sampleRate();
    auto frameOf = [&](const JackMidiSource::Event& event) {
        return static_cast<double>(cycles.at(event.cycle).firstFrame) + event.offset;
    };
    // Between cycles, the server's own estimate of their start may move against its frames.
    auto driftNs = [&](const JackMidiSource::Event& a, const JackMidiSource::Event& b) {
        const JackMidiSource::Cycle& from = cycles.at(a.cycle);
        const JackMidiSource::Cycle& to = cycles.at(b.cycle);
        return std::abs(static_cast<double>(to.startUsecs - from.startUsecs) * 1000 -
                        static_cast<double>(to.firstFrame - from.firstFrame) * frameNs);
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(got[i].bytes, events[i].bytes);
        const double arrivedNs = std::chrono::duration<double, std::nano>(got[i].at - got[0].at).count();
        const double framesNs = (frameOf(events[i]) - frameOf(events[0])) * frameNs;
        EXPECT_NEAR(arrivedNs, framesNs, frameNs + driftNs(events[0], events[i]));
    }
}

// More at once than a period's worth of frames, and than the port's events of one cycle carry
// on a MIDI cable many times over: nothing is dropped.
TEST_P(ArrivalTimes, ABurstBiggerThanAPeriodArrivesComplete)
{
    SystemMidiInput input;
    ASSERT_TRUE(input.open(JackMidiSource::portName()));
    std::vector<JackMidiSource::Event> events;
    const auto frames = static_cast<std::uint32_t>(GetParam());
    for (std::uint32_t i = 0; i < 600; ++i)
        events.push_back({.cycle = 0, .offset = i * frames / 600, .bytes = noteOn(static_cast<int>(i))});
    source->send(events);
    const std::vector<Arrival> got = receive(input, events.size());
    ASSERT_EQ(got.size(), events.size()) << "dropped " << input.dropped() << ", all sent " << source->sent();
    for (std::size_t i = 0; i < events.size(); ++i)
        ASSERT_EQ(got[i].bytes, events[i].bytes) << "piece " << i;
    EXPECT_EQ(input.dropped(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Periods, ArrivalTimes, ::testing::Values(64, 1024),
                         [](const auto& period) { return std::to_string(period.param) + "Frames"; });

TEST(MidiInputWithoutServer, OurPortCannotOpenAndSaysNoServerIsRunning)
{
    ScopedEnv server("JACK_DEFAULT_SERVER", "pomelux-test-no-such-server");
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    SystemMidiInput input;
    for (const std::string& source : {std::string(MidiInput::kOwnPortOnly), std::string("Somebody:out")}) {
        SCOPED_TRACE("source \"" + source + "\"");
        EXPECT_FALSE(input.open(source));
        ASSERT_TRUE(input.openFailure().has_value());
        EXPECT_EQ(input.openFailure()->cause, "no JACK server is running");
        EXPECT_FALSE(input.connectionLost());
    }
    EXPECT_EQ(listed(input), std::vector<std::string>{}) << "no ALSA sequencer here, and no JACK server";
}

TEST_F(JackMidiInputTest, AServerThatStopsLosesTheInputAndSaysSo)
{
    SystemMidiInput input;
    ASSERT_TRUE(input.open(JackMidiSource::portName()));
    source.reset();
    server->kill();
    EXPECT_TRUE(eventually([&] { return input.connectionLost(); }));
    input.close();
    EXPECT_FALSE(input.connectionLost());
}

}  // namespace
}  // namespace pomelux::test
