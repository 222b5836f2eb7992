// The MIDI monitor's cost as its view grows: what a refresh takes and what the process holds after
// every thousand lines, fed as a read-aloud feeds it (a lyric, a note-on and a note-off, a
// refresh's worth at a time), for twice as many lines as the monitor's record keeps.
//
//   monitor_bench [LINES]
//
// The window is offscreen unless QT_QPA_PLATFORM says otherwise.

#include "bench_score.h"
#include "midi/lyric_message.h"
#include "midi/short_message.h"
#include "monitor/monitor_buffer.h"
#include "monitor/monitoring_midi_out.h"
#include "monitor/side_work_pacer.h"
#include "support/recording_midi_out.h"
#include "support/virtual_pacer.h"
#include "ui/application.h"
#include "ui/midi_monitor_window.h"

#include <QFont>
#include <QPlainTextEdit>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace pomelux::bench {
namespace {

using Clock = std::chrono::steady_clock;

double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return 1e3 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A read-aloud sends some eight messages between two refreshes of the monitor: three syllables'
// lyric, note-on and note-off come near it.
constexpr int kSyllablesPerRefresh = 3;
constexpr int kMessagesPerRefresh = 3 * kSyllablesPerRefresh;

void sendSyllableMessages(MidiOut& out, int n)
{
    const auto code = static_cast<std::uint8_t>(n % 0x70);
    const auto lyric = LyricMessage(code);
    const auto note = static_cast<std::uint8_t>(48 + n % 24);
    out.sendSysEx(lyric, std::chrono::steady_clock::now());
    out.sendShort(packShort(0x90, note, 100), std::chrono::steady_clock::now());
    out.sendShort(packShort(0x80, note, 0), std::chrono::steady_clock::now());
}

int run(std::size_t lines)
{
    test::VirtualPacer virtualPacer;
    SideWorkPacer pacer(virtualPacer);
    test::RecordingMidiOut device([&] { return virtualPacer.now(); });
    MonitorBuffer buffer;
    MonitoringMidiOut out(device, buffer);
    MidiMonitorWindow monitor(buffer, pacer, nullptr);
    monitor.show();
    auto* view = monitor.findChild<QPlainTextEdit*>("MonitorLog");

    std::printf("the monitor fed %d messages a refresh; its record keeps %zu\n", kMessagesPerRefresh,
                buffer.capacity());
    std::printf("%8s %8s %12s %12s %12s %9s\n", "sent", "view", "refresh/ms", "p99/ms", "CPU/ms", "RSS/MB");
    std::vector<double> times;
    double cpuBefore = threadCpuMs();
    int syllable = 0;
    for (std::size_t sent = 0; sent < lines;) {
        for (int i = 0; i < kSyllablesPerRefresh; ++i)
            sendSyllableMessages(out, syllable++);
        sent += kMessagesPerRefresh;
        device.messages.clear();
        const auto before = Clock::now();
        monitor.refresh();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        if (sent % 1000 < kMessagesPerRefresh && times.size() > 1) {
            const double cpu = threadCpuMs();
            std::vector<double> sorted = times;
            std::sort(sorted.begin(), sorted.end());
            double sum = 0;
            for (double t : times)
                sum += t;
            std::printf("%8zu %8d %12.3f %12.3f %12.3f %9.1f\n", sent, view->blockCount(), sum / double(times.size()),
                        sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)],
                        (cpu - cpuBefore) / double(times.size()), rssMegabytes());
            std::fflush(stdout);
            times.clear();
            cpuBefore = cpu;
        }
    }
    return 0;
}

}  // namespace
}  // namespace pomelux::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pomelux::Application app(argc, argv);
    QFont font = app.font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), font.family()});
    app.setFont(font);
    const long lines = argc > 1 ? std::atol(argv[1]) : long(2 * pomelux::MonitorBuffer::kDefaultCapacity);
    return pomelux::bench::run(static_cast<std::size_t>(std::max(1000L, lines)));
}
