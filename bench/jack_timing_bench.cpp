// Timing of the JACK MIDI output inside a cycle. A repeating read-aloud of ten syllables runs
// through the real window, session and SystemMidiOut on a JACK dummy server of its own, with the
// piano roll following it and the MIDI monitor open, once for each period and each load, and a
// recorder on the server stamps each message with its frame. Three figures stand side by side:
// - at the port, the error of an interval between two messages, |interval heard − interval due|,
//   the due times being those the window handed the output;
// - on the sending side, how late each message left the window after it was due (the output
//   absorbs up to MidiBackend::kDeliveryLatency of it);
// - the machine alone: a thread that only sleeps to chained deadlines shows how late the machine
//   makes a wait.
//
//   jack_timing_bench [passes] [quiet|busy] [period ...]   (5 passes at 64, 256 and 1024 frames,
//                                                           quiet and with every core busy)
//
// "busy" runs one busy loop per core in threads of the bench's own beside the performance.
// When the dummy server misses its wake-up by more than a period (an xrun), it starts counting
// its frames from the time it woke, and its estimate of time (the clock every client maps times
// to frames by) takes a while to catch up: frames there do not measure time. Intervals around a
// reported xrun, or over which that estimate moved against the frames by more than half the aim,
// are counted apart, and the aim (worst ≤ 0.1 ms) is judged on the others; every message must
// also have been sent within the output's latency of its due time.

#include "bench_score.h"
#include "devices/midi_backend.h"
#include "devices/qt_pacer.h"
#include "devices/system_midi_out.h"
#include "machine_lateness.h"
#include "score/slot_controls.h"
#include "support/fake_dialogs.h"
#include "support/fresh_config_home.h"
#include "support/frame_recorder.h"
#include "support/jack_server.h"
#include "support/stamping_midi_out.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/piano_roll_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kAimMs = 0.1;
constexpr double kSteadyClockMs = kAimMs / 2;
constexpr auto kDeliveryTimeout = std::chrono::seconds(10);


double worstOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void printSpread(const char* what, const std::vector<double>& values)
{
    std::printf("  %-44s p50 %.3f ms   p99 %.3f ms   max %.3f ms   (%zu)\n", what, percentile(values, 0.5),
                percentile(values, 0.99), worstOf(values), values.size());
}

struct Result {
    bool complete = false;
    bool portMet = false;  // worst interval error at the port within the aim
    bool sendsMet = false;  // every message sent within the output's latency of its due time
};

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// One repeating read-aloud of `passes` passes on a server of `period` frames.
Result measure(int period, int passes, Load load)
{
    test::JackServer server(period);
    test::FrameRecorder recorder;
    SystemMidiOut midi;
    test::StampingMidiOut sends(midi);
    QtPacer pacer;
    test::FakeDialogs dialogs;
    Result result;
    {
        MainWindow window(sends, pacer, dialogs);
        window.show();
        window.setPerformanceShown(true);
        window.pianoRoll().show();
        window.showMidiMonitor();
        auto click = [&](const char* name) { window.findChild<QAbstractButton*>(name)->click(); };
        click("Button153");  // 更新
        auto* ports = window.findChild<QComboBox*>("ComboBox1");
        const int index = ports->findText(QString::fromStdString(test::FrameRecorder::portName()));
        ports->setCurrentIndex(index);
        emit ports->activated(index);
        click("Button48");  // 接続
        enterBenchScore(window);
        // A user's click comes long after the set-up's last wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

        const std::size_t first = sends.sent().size();
        auto* repeat = window.findChild<QCheckBox*>("CheckBox5");
        repeat->setChecked(true);
        QTimer lastPass;  // clears リピート during the last pass, which ends the performance after it
        QObject::connect(&lastPass, &QTimer::timeout, [&] {
            if (sends.sent().size() > first + (std::size_t(passes) - 1) * kMessagesPerPass)
                repeat->setChecked(false);
        });
        lastPass.start(20);
        std::optional<BusyCores> busy;
        if (load == Load::Busy)
            busy.emplace();
        SleepProbe probe;
        click("Button117");  // 読み上げ
        const std::vector<double> machine = probe.stop();
        busy.reset();

        const std::size_t count = sends.sent().size();
        if (!recorder.waitFor(count, kDeliveryTimeout)) {
            std::printf("%d frames: %zu of %zu messages arrived\n", period, recorder.messages().size(), count);
            return result;
        }
        const auto heard = recorder.messages();
        recorder.waitPastReports(heard.back().frame, kDeliveryTimeout);
        const auto& sent = sends.sent();
        std::vector<double> clean, disturbed, all, sendLateness;
        for (std::size_t i = first; i < count; ++i)
            sendLateness.push_back(msBetween(sent[i].due, sent[i].at));
        for (std::size_t i = first + 1; i < count; ++i) {
            const double dueMs = msBetween(sent[i - 1].due, sent[i].due);
            const double heardMs = recorder.msBetween(heard[i - 1].frame, heard[i].frame);
            const bool held = !recorder.xrunAround(heard[i - 1].frame, heard[i].frame) &&
                              std::abs(recorder.clockDriftMs(heard[i - 1].frame, heard[i].frame)) <= kSteadyClockMs;
            const double error = std::abs(heardMs - dueMs);
            (held ? clean : disturbed).push_back(error);
            all.push_back(error);
        }
        const double latencyMs = std::chrono::duration<double, std::milli>(MidiBackend::kDeliveryLatency).count();
        result = {true, !clean.empty() && worstOf(clean) <= kAimMs, worstOf(sendLateness) < latencyMs};

        std::printf("%d frames a period (%.2f ms at %.0f Hz), %s: %zu messages, %d passes\n", period,
                    1000.0 * period / recorder.sampleRate(), recorder.sampleRate(), nameOf(load), count - first,
                    passes);
        std::printf("  at the port, |interval heard - interval due| of consecutive messages:\n");
        printSpread("intervals while the server's clock held", clean);
        printSpread("intervals around an xrun or a drift", disturbed);
        printSpread("all intervals", all);
        std::printf("  %d xruns reported by the server\n", recorder.xruns());
        printSpread("sent after due (the output absorbs < latency)", sendLateness);
        printSpread("the machine alone (lateness of a sleeper)", machine);
        printLoad();
        std::printf("  aim at the port (worst <= %.1f ms while the server's clock held): %s\n", kAimMs,
                    result.portMet ? "met" : "NOT met");
        std::printf("  aim on the sending side (every message within the %.0f ms latency): %s\n", latencyMs,
                    result.sendsMet ? "met" : "NOT met");
    }
    return result;
}

}  // namespace
}  // namespace pomelux::bench

int main(int argc, char** argv)
{
    using namespace pomelux;
    test::useFreshConfigHome();  // the developer's own port choice must not change what is measured
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QtPacer::tightenTimerSlack();
    Application app(argc, argv);
    const bench::JackRuns runs(argc, argv, 5, {64, 256, 1024});
    const int passes = runs.count;
    if (!test::JackServer::installed()) {
        std::fprintf(stderr, "jackd is not installed (scripts/setup.sh --test installs jackd2)\n");
        return 77;
    }
    int exitCode = 0;
    std::vector<std::string> missed;
    for (bench::Load load : runs.loads) {
        for (int period : runs.periods) {
            const bench::Result result = bench::measure(period, passes, load);
            const std::string run = std::to_string(period) + " frames, " + bench::nameOf(load);
            if (!result.complete)
                missed.push_back(run + ": incomplete");
            else if (!result.portMet || !result.sendsMet)
                missed.push_back(run + (!result.portMet ? ": the port's aim" : "") +
                                 (!result.sendsMet ? ": the sending side's aim" : ""));
            exitCode = std::max(exitCode, !result.complete ? 1 : !result.portMet || !result.sendsMet ? 2 : 0);
        }
    }
    std::printf("runs that missed an aim: %s\n", missed.empty() ? "none" : "");
    for (const std::string& run : missed)
        std::printf("  %s\n", run.c_str());
    return exitCode;
}
