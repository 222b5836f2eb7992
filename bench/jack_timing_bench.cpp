// Timing of the JACK MIDI output inside a cycle. A repeating read-aloud of ten syllables runs
// through the real window, session and SystemMidiOut on a JACK dummy server of its own, once for
// each period, and a recorder on the server stamps each message with its frame. The error of an
// interval between two messages is |interval heard − interval sent|, the sends stamped on the
// steady clock as they leave the window. A thread that only sleeps to chained deadlines runs
// beside it and shows how late the machine alone makes a wait.
//
//   jack_timing_bench [passes] [period ...]      (10 passes at 64, 256 and 1024 frames)
//
// When the dummy server misses its wake-up by more than a period (an xrun), it starts counting
// its frames from the time it woke, and its estimate of time (the clock every client maps times
// to frames by) takes a while to catch up: frames there do not measure time. Intervals around a
// reported xrun, or over which that estimate moved against the frames by more than half the aim,
// are counted apart, and the aim (worst ≤ 0.1 ms) is judged on the others.

#include "bench_score.h"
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

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kAimMs = 0.1;
constexpr double kSteadyClockMs = kAimMs / 2;
constexpr auto kDeliveryTimeout = std::chrono::seconds(10);


void printSpread(const char* what, const std::vector<double>& values)
{
    std::printf("  %-42s worst %.3f ms   p99 %.3f ms   median %.3f ms   (%zu)\n", what,
                values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()), percentile(values, 0.99),
                percentile(values, 0.5), values.size());
}

struct Result {
    bool complete = false;
    bool met = false;
};

// One repeating read-aloud of `passes` passes on a server of `period` frames.
Result measure(int period, int passes)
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
        SleepProbe probe;
        click("Button117");  // 読み上げ
        const std::vector<double> machine = probe.stop();

        const std::size_t count = sends.sent().size();
        if (!recorder.waitFor(count, kDeliveryTimeout)) {
            std::printf("%d frames: %zu of %zu messages arrived\n", period, recorder.messages().size(), count);
            return result;
        }
        const auto heard = recorder.messages();
        recorder.waitPastReports(heard.back().frame, kDeliveryTimeout);
        std::vector<double> clean, disturbed, all;
        for (std::size_t i = first + 1; i < count; ++i) {
            const double sentMs =
                std::chrono::duration<double, std::milli>(sends.sent()[i].at - sends.sent()[i - 1].at).count();
            const double heardMs = recorder.msBetween(heard[i - 1].frame, heard[i].frame);
            const bool held = !recorder.xrunAround(heard[i - 1].frame, heard[i].frame) &&
                              std::abs(recorder.clockDriftMs(heard[i - 1].frame, heard[i].frame)) <= kSteadyClockMs;
            const double error = std::abs(heardMs - sentMs);
            (held ? clean : disturbed).push_back(error);
            all.push_back(error);
        }
        const double worst = clean.empty() ? 0.0 : *std::max_element(clean.begin(), clean.end());
        result = {true, !clean.empty() && worst <= kAimMs};

        std::printf("%d frames a period (%.2f ms at %.0f Hz): %zu messages, %d passes\n", period,
                    1000.0 * period / recorder.sampleRate(), recorder.sampleRate(), count - first, passes);
        std::printf("  error |interval heard - interval sent| of consecutive messages:\n");
        printSpread("intervals while the server's clock held", clean);
        printSpread("intervals around an xrun or a drift", disturbed);
        printSpread("all intervals", all);
        std::printf("  %d xruns reported by the server\n", recorder.xruns());
        printSpread("the machine alone (lateness of a sleeper)", machine);
        printLoad();
        std::printf("  aim (worst <= %.1f ms while the server's clock held): %s\n", kAimMs,
                    result.met ? "met" : "NOT met");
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
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<int> periods;
    for (int i = 2; i < argc; ++i)
        periods.push_back(std::atoi(argv[i]));
    if (periods.empty())
        periods = {64, 256, 1024};
    if (!test::JackServer::installed()) {
        std::fprintf(stderr, "jackd is not installed (scripts/setup.sh --test installs jackd2)\n");
        return 77;
    }
    int exitCode = 0;
    for (int period : periods) {
        const bench::Result result = bench::measure(period, passes);
        exitCode = std::max(exitCode, !result.complete ? 1 : !result.met ? 2 : 0);
    }
    return exitCode;
}
