// Timing of the performances on the real pacer and clock, against the ideal timeline of their
// waits. The ideal timeline is the same performance run on the virtual clock.
//
//   performance_bench [read-aloud|continuous] [passes] [monitor]
//
// The main window is open (offscreen unless QT_QPA_PLATFORM says otherwise) and repaints
// every 50 ms while the performance runs; with "monitor", the MIDI monitor is open beside it
// and takes in every message as the user would watch it. A thread that only sleeps to deadlines runs beside it and
// shows how late the machine alone makes a wait.

#include "bank/phrase_bank.h"
#include "devices/qt_pacer.h"
#include "midi/midi_out.h"
#include "score/slot_controls.h"
#include "session/session.h"
#include "support/fake_dialogs.h"
#include "support/virtual_pacer.h"
#include "ui/application.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::bench {
namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double steadyMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

/// Stamps every message with a clock; calls `onMessage` with the count after each.
class StampingOut : public MidiOut {
public:
    explicit StampingOut(std::function<double()> clock) : m_clock(std::move(clock)) {}
    std::vector<std::string> portNames() override { return {"bench"}; }
    void open(int) override {}
    void close() override {}
    void reset() override {}
    void sendShort(std::uint32_t) override { stamp(); }
    void sendSysEx(std::span<const std::uint8_t>) override { stamp(); }

    std::vector<double> times;
    bool recording = false;
    std::function<void(std::size_t)> onMessage;

private:
    void stamp()
    {
        if (!recording)
            return;
        times.push_back(m_clock());
        if (onMessage)
            onMessage(times.size());
    }
    std::function<double()> m_clock;
};

// Ten syllables of varied lengths and gaps, about 1.7 s a pass.
constexpr int kLengths[10] = {8, 26, 12, 20, 16, 10, 24, 14, 18, 22};
constexpr int kGaps[10] = {0, 4, 2, 0, 3, 1, 0, 2, 4, 0};
constexpr const char* kKana[10] = {"Button6", "Button11", "Button39", "Button1", "Button16",
                                   "Button31", "Button21", "Button26", "Button36", "Button44"};
constexpr std::size_t kMessagesPerPass = 10 * 7;

struct Run {
    std::vector<double> times;  // ms of each message after the first
    double wallSeconds = 0;
    double cpuSeconds = 0;
    std::vector<double> machineLateness;  // ms, of each wait of the SleepProbe
};

/// Sleeps to chained steady-clock deadlines in a thread of its own while a performance runs,
/// doing nothing else. Its lateness is what the machine alone (scheduler, a virtual machine's
/// host) adds to any wait: a performance cannot do better.
class SleepProbe {
public:
    SleepProbe() : m_thread([this] { run(); }) {}
    ~SleepProbe() { stop(); }

    /// Ends the probe; returns each wait's lateness in ms.
    std::vector<double> stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_lateness;
    }
    /// CPU seconds the probe's thread used, to take out of the process's figure.
    double cpuSeconds() const { return m_cpuSeconds; }

private:
    void run()
    {
        constexpr int kWaitsMs[] = {100, 40, 10, 130, 20, 65};
        auto deadline = Clock::now();
        for (std::size_t i = 0; !m_stop; ++i) {
            deadline += std::chrono::milliseconds(kWaitsMs[i % std::size(kWaitsMs)]);
            std::this_thread::sleep_until(deadline);
            m_lateness.push_back(std::chrono::duration<double, std::milli>(Clock::now() - deadline).count());
        }
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        m_cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }

    std::atomic<bool> m_stop{false};
    std::vector<double> m_lateness;
    double m_cpuSeconds = 0;
    std::thread m_thread;
};

// Ticks a repeat box and clears it during the last pass, which ends the performance after it.
void endAfterPasses(StampingOut& out, QCheckBox* repeat, int passes, std::size_t messagesPerPass)
{
    repeat->setChecked(true);
    const std::size_t lastPassStart = (std::size_t(passes) - 1) * messagesPerPass + 1;
    out.onMessage = [=](std::size_t count) {
        if (count == lastPassStart)
            repeat->setChecked(false);
    };
}

// Presses `button` and times the performance it runs; on the real clock the window repaints every
// 50 ms meanwhile.
Run measure(MainWindow& window, StampingOut& out, const char* button, bool realClock)
{
    QTimer repaints;
    int tick = 0;
    QObject::connect(&repaints, &QTimer::timeout, [&] {
        window.setWindowTitle(QStringLiteral("Pomelux %1").arg(++tick));
        window.centralWidget()->update();
    });
    if (realClock)
        repaints.start(50);

    // A user's click comes long after the set-up's last wait: the performance's timeline starts
    // afresh, as it does in use.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    Run run;
    out.recording = true;
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = Clock::now();
    std::optional<SleepProbe> probe;
    if (realClock)  // the ideal run on the virtual clock takes no time
        probe.emplace();
    window.findChild<QAbstractButton*>(button)->click();
    if (probe)
        run.machineLateness = probe->stop();
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    run.cpuSeconds = cpuSeconds() - cpuBefore - (probe ? probe->cpuSeconds() : 0.0);
    out.recording = false;
    for (double t : out.times)
        run.times.push_back(t - out.times.front());
    return run;
}

Run readAloud(StampingOut& out, Pacer& pacer, int passes, bool realClock, bool monitor)
{
    test::FakeDialogs dialogs;
    MainWindow window(out, pacer, dialogs);
    window.show();
    if (monitor)
        window.showMidiMonitor();
    for (const char* kana : kKana)
        window.findChild<QAbstractButton*>(kana)->click();
    for (int k = 1; k <= 10; ++k) {
        window.slotControls().setLength(k, kLengths[k - 1]);
        window.slotControls().setGap(k, kGaps[k - 1]);
        window.slotControls().setPitch(k, 14 + k);
    }
    endAfterPasses(out, window.findChild<QCheckBox*>("CheckBox5"), passes, kMessagesPerPass);
    return measure(window, out, "Button117", realClock);
}

// A full bank: ten phrases of ten syllables, about 17 s a pass at the start speed.
Run continuousReading(StampingOut& out, Pacer& pacer, int passes, bool realClock, bool monitor)
{
    test::FakeDialogs dialogs;
    MainWindow window(out, pacer, dialogs);
    window.show();
    if (monitor)
        window.showMidiMonitor();
    for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
        for (int r = 0; r < PhraseBank::kSyllables; ++r) {
            phrase& record = window.session().bank().entry(k)[std::size_t(r)];
            record.Kana = "あ";
            record.PhonemeCode = std::uint8_t(k * 10 + r);
            record.PitchStep = 14 + r;
            record.Duration = kLengths[r];
            record.Gap = kGaps[r];
        }
        window.session().bank().setSyllableCount(k, PhraseBank::kSyllables);
        window.session().bank().entry(k)[PhraseBank::kPhraseGapRecord].Gap = k;
    }
    endAfterPasses(out, window.findChild<QCheckBox*>("CheckBox2"), passes, 10 * kMessagesPerPass);
    return measure(window, out, "Button120", realClock);
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

int report(const char* name, const Run& ideal, const Run& real)
{
    if (ideal.times.size() != real.times.size() || ideal.times.empty()) {
        std::printf("%s: %zu messages sent, %zu expected\n", name, real.times.size(), ideal.times.size());
        return 1;
    }
    std::vector<double> lateness;
    for (std::size_t i = 0; i < real.times.size(); ++i)
        lateness.push_back(real.times[i] - ideal.times[i]);
    const double median = percentile(lateness, 0.5);
    const double p99 = percentile(lateness, 0.99);
    const double max = *std::max_element(lateness.begin(), lateness.end());
    const double drift = lateness.back();
    const double cpu = 100.0 * real.cpuSeconds / real.wallSeconds;
    std::printf("%s: %zu messages over %.1f s\n", name, real.times.size(), real.wallSeconds);
    std::printf("  lateness  median %.3f ms   p99 %.3f ms   max %.3f ms\n", median, p99, max);
    std::printf("  drift of the last message %.3f ms\n", drift);
    std::printf("  CPU %.2f %% of one core\n", cpu);
    std::vector<std::size_t> order(lateness.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::partial_sort(order.begin(), order.begin() + 5, order.end(),
                      [&](std::size_t a, std::size_t b) { return lateness[a] > lateness[b]; });
    std::printf("  latest messages (index: place in its syllable, lateness):");
    for (std::size_t i = 0; i < 5; ++i)
        std::printf("  #%zu:%zu %.2f ms", order[i], order[i] % 7, lateness[order[i]]);
    std::printf("\n");
    if (!real.machineLateness.empty())
        std::printf("  the machine alone (a thread that only sleeps to chained deadlines meanwhile):\n"
                    "  lateness  median %.3f ms   p99 %.3f ms   max %.3f ms\n",
                    percentile(real.machineLateness, 0.5), percentile(real.machineLateness, 0.99),
                    *std::max_element(real.machineLateness.begin(), real.machineLateness.end()));
    const bool met = p99 <= 1.0 && max <= 3.0 && std::abs(drift) <= 2.0 && cpu <= 3.0;
    std::printf("  targets (p99 <= 1 ms, max <= 3 ms, drift <= 2 ms, CPU <= 3 %%): %s\n", met ? "met" : "NOT met");
    return met ? 0 : 2;
}

}  // namespace
}  // namespace pomelux::bench

int main(int argc, char** argv)
{
    using namespace pomelux;
    using namespace pomelux::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QtPacer::tightenTimerSlack();
    Application app(argc, argv);
    const std::string which = argc > 1 ? argv[1] : "read-aloud";
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const bool monitor = argc > 3 && std::string(argv[3]) == "monitor";

    test::VirtualPacer virtualPacer;
    StampingOut idealOut([&] { return virtualPacer.now(); });
    QtPacer realPacer;
    StampingOut realOut(steadyMs);

    if (which == "read-aloud") {
        const Run ideal = readAloud(idealOut, virtualPacer, passes, false, false);
        const Run real = readAloud(realOut, realPacer, passes, true, monitor);
        return report(monitor ? "read-aloud, monitor open" : "read-aloud", ideal, real);
    }
    if (which == "continuous") {
        const int bankPasses = argc > 2 ? passes : 10;
        const Run ideal = continuousReading(idealOut, virtualPacer, bankPasses, false, false);
        const Run real = continuousReading(realOut, realPacer, bankPasses, true, monitor);
        return report(monitor ? "continuous reading, monitor open" : "continuous reading", ideal, real);
    }
    std::fprintf(stderr, "usage: %s [read-aloud|continuous] [passes] [monitor]\n", argv[0]);
    return 64;
}
