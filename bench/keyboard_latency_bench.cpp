// A MIDI keyboard's latency through the program. Another JACK program plays keys into
// "Pomelux:入力" at known frames; the real window, session, SystemMidiInput and SystemMidiOut sing
// them in turn to a recorder that stamps each message with its frame; once for each period and
// each load. Two figures stand side by side:
// - at the port, from the key's frame to the frame its lyric and note-on were heard at. The aim
//   is one period, which no client that hands a key on after the cycle it came in can beat: the
//   key goes out at its own frame of the next cycle when the window has sent it before that cycle
//   begins, at the first frame of a later one otherwise;
// - the machine alone: a thread that only sleeps to chained deadlines.
//
//   keyboard_latency_bench [keys] [quiet|busy] [period ...]   (200 keys at 32, 64, 256 and 1024
//                                                             frames, quiet and every core busy)

#include "machine_lateness.h"
#include "support/fresh_config_home.h"
#include "support/jack_server.h"
#include "support/keyboard_desk.h"
#include "ui/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace pomelux::bench {
namespace {

constexpr std::size_t kKeysPerBatch = 40;

void printSpread(const char* what, const std::vector<double>& values)
{
    std::printf("  %-48s p50 %.3f ms   p99 %.3f ms   max %.3f ms   (%zu)\n", what, percentile(values, 0.5),
                percentile(values, 0.99), values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()),
                values.size());
}

// Keys one cycle long with a cycle's rest, each at another place in its cycle.
std::vector<test::JackMidiSource::Event> batch(std::uint32_t period)
{
    std::vector<test::JackMidiSource::Event> events;
    for (std::size_t k = 0; k < kKeysPerBatch; ++k) {
        const auto note = static_cast<std::uint8_t>(60 + k % 12);
        const auto offset = static_cast<std::uint32_t>((k * 37) % period);
        events.push_back({.cycle = 1 + 3 * k, .offset = offset, .bytes = {0x90, note, 0x64}});
        events.push_back({.cycle = 2 + 3 * k, .offset = offset, .bytes = {0x80, note, 0x40}});
    }
    return events;
}

// True when every key arrived.
bool measure(int period, std::size_t keys, Load load)
{
    test::JackServer server(period);
    test::KeyboardDesk desk;
    if (!desk.connect()) {
        std::printf("%d frames: the desk could not be connected\n", period);
        return false;
    }
    std::optional<BusyCores> busy;
    if (load == Load::Busy)
        busy.emplace();
    SleepProbe probe;
    const std::uint32_t frames = desk.source.periodFrames();
    const double periodMs = desk.recorder.msBetween(0, frames);
    std::vector<double> atThePort, beyondAPeriod;
    std::size_t played = 0, sameFrame = 0;
    bool complete = true;
    while (played < keys && complete) {
        const std::vector<test::KeyboardDesk::Key> heard = desk.play(batch(frames), 3 * kKeysPerBatch);
        complete = heard.size() == kKeysPerBatch;
        for (const test::KeyboardDesk::Key& key : heard) {
            const double ms = desk.recorder.msBetween(key.sourceFrame, key.noteFrame);
            atThePort.push_back(ms);
            beyondAPeriod.push_back(ms - periodMs);
            sameFrame += key.lyricFrame == key.noteFrame;
        }
        played += heard.size();
    }
    const std::vector<double> machine = probe.stop();
    busy.reset();

    const std::size_t onTime = static_cast<std::size_t>(
        std::count_if(beyondAPeriod.begin(), beyondAPeriod.end(), [&](double ms) { return ms <= desk.recorder.msBetween(0, 1); }));
    std::printf("%d frames a period (%.2f ms at %.0f Hz), %s: %zu keys\n", period, periodMs, desk.recorder.sampleRate(),
                nameOf(load), played);
    printSpread("key to its note at the port", atThePort);
    printSpread("beyond one period", beyondAPeriod);
    printSpread("the machine alone (lateness of a sleeper)", machine);
    std::printf("  lyric and note-on at one frame: %zu of %zu; %d xruns reported by the server\n", sameFrame, played,
                desk.recorder.xruns());
    printLoad();
    std::printf("  aim (every key one period after it came in, to the frame): %s, %zu of %zu on time\n",
                onTime == played && complete ? "met" : "NOT met", onTime, played);
    return complete;
}

}  // namespace
}  // namespace pomelux::bench

int main(int argc, char** argv)
{
    using namespace pomelux;
    test::useFreshConfigHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QtPacer::tightenTimerSlack();
    Application app(argc, argv);
    const bench::JackRuns runs(argc, argv, 200, {32, 64, 256, 1024});
    if (!test::JackServer::installed()) {
        std::fprintf(stderr, "jackd is not installed (scripts/setup.sh --test installs jackd2)\n");
        return 77;
    }
    bool complete = true;
    for (const bench::Load load : runs.loads)
        for (const int period : runs.periods)
            complete = bench::measure(period, static_cast<std::size_t>(runs.count), load) && complete;
    return complete ? 0 : 1;
}
