// Timing of the performances on the real pacer and clock, against the ideal timeline of their
// waits. The ideal timeline is the same performance run on the virtual clock. Timing of the MIDI
// file player on the steady clock, against the times of the file's tempo map.
//
//   performance_bench [read-aloud|continuous|player|player-tempo] [passes] [monitor]
//
// The main window is open (offscreen unless QT_QPA_PLATFORM says otherwise) and repaints
// every 50 ms while the performance runs or the file plays. Each performance runs on the real
// clock with nothing following it on screen, then with the piano roll open and the sung syllable
// marked, and with "monitor" a third time with the MIDI monitor open beside the window, taking in
// every message as the user would watch it; so what each costs the timing shows in one run. A
// thread that only sleeps to deadlines runs beside it and shows how late the machine alone
// makes a wait.

#include "bench_score.h"
#include "bank/phrase_bank.h"
#include "devices/qt_pacer.h"
#include "files/smf_reader.h"
#include "files/smf_writer.h"
#include "machine_lateness.h"
#include "midi/lyric_message.h"
#include "midi/midi_out.h"
#include "score/slot_controls.h"
#include "session/session.h"
#include "support/fake_dialogs.h"
#include "support/fresh_config_home.h"
#include "support/smf_bytes.h"
#include "support/virtual_pacer.h"
#include "tools/midi_file_player.h"
#include "tools/player_clock.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/piano_roll_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::bench {
namespace {

using Clock = std::chrono::steady_clock;

double msOf(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count(); }

double steadyMs() { return msOf(Clock::now()); }

/// Stamps every message with a clock; calls `onMessage` with the count after each.
class StampingOut : public MidiOut {
public:
    explicit StampingOut(std::function<double()> clock) : m_clock(std::move(clock)) {}
    std::vector<std::string> portNames() override { return {"bench"}; }
    void open(int) override {}
    void close() override {}
    void reset() override {}
    void sendShort(std::uint32_t, DueTime) override { stamp(); }
    void sendSysEx(std::span<const std::uint8_t>, DueTime) override { stamp(); }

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


struct Run {
    std::vector<double> times;  // ms of each message after the first
    double wallSeconds = 0;
    double cpuSeconds = 0;
    std::vector<double> machineLateness;  // ms, of each wait of the SleepProbe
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

// What follows the performance on screen.
enum class Watch { Nothing, PianoRoll, Monitor };

void follow(MainWindow& window, Watch watch)
{
    window.setPerformanceShown(watch == Watch::PianoRoll);
    if (watch == Watch::PianoRoll)
        window.pianoRoll().show();
    if (watch == Watch::Monitor)
        window.showMidiMonitor();
}

Run readAloud(StampingOut& out, Pacer& pacer, int passes, bool realClock, Watch watch)
{
    test::FakeDialogs dialogs;
    MainWindow window(out, pacer, dialogs);
    window.show();
    follow(window, watch);
    enterBenchScore(window);
    endAfterPasses(out, window.findChild<QCheckBox*>("CheckBox5"), passes, kMessagesPerPass);
    return measure(window, out, "Button117", realClock);
}

// Ten phrases of ten syllables, the ten lengths and gaps of the read-aloud in each.
void fillBank(PhraseBank& bank)
{
    for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
        for (int r = 0; r < PhraseBank::kSyllables; ++r) {
            phrase& record = bank.entry(k)[std::size_t(r)];
            record.Kana = "あ";
            record.PhonemeCode = std::uint8_t(k * 10 + r);
            record.PitchStep = 14 + r;
            record.Duration = kLengths[r];
            record.Gap = kGaps[r];
        }
        bank.setSyllableCount(k, PhraseBank::kSyllables);
        bank.entry(k)[PhraseBank::kPhraseGapRecord].Gap = k;
    }
}

// A full bank: ten phrases of ten syllables, about 17 s a pass at the start speed.
Run continuousReading(StampingOut& out, Pacer& pacer, int passes, bool realClock, Watch watch)
{
    test::FakeDialogs dialogs;
    MainWindow window(out, pacer, dialogs);
    window.show();
    follow(window, watch);
    fillBank(window.session().bank());
    endAfterPasses(out, window.findChild<QCheckBox*>("CheckBox2"), passes, 10 * kMessagesPerPass);
    return measure(window, out, "Button120", realClock);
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
    printLoad();
    const bool met = p99 <= 1.0 && max <= 3.0 && std::abs(drift) <= 2.0 && cpu <= 3.0;
    std::printf("  targets (p99 <= 1 ms, max <= 3 ms, drift <= 2 ms, CPU <= 3 %%): %s\n", met ? "met" : "NOT met");
    return met ? 0 : 2;
}


/// The steady clock, noting the first time a playback reads it: the origin its deadlines count
/// from, so that the first message's lateness is measured too, not taken as zero.
class OriginNotingClock final : public PlayerClock {
public:
    Clock::time_point now() override
    {
        const auto t = Clock::now();
        if (!m_origin)
            m_origin = t;
        return t;
    }
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   Clock::time_point deadline) override
    {
        m_steady.waitUntil(wake, lock, deadline);
    }
    /// Before each play, which starts the playback's thread and so orders this before its reads.
    void forgetOrigin() { m_origin.reset(); }
    std::optional<Clock::time_point> origin() const { return m_origin; }

private:
    SteadyPlayerClock m_steady;
    std::optional<Clock::time_point> m_origin;
};

// The bank of the continuous reading, exported: 300 messages over about 10 s.
std::vector<std::uint8_t> bankFile()
{
    PhraseBank bank;
    fillBank(bank);
    return writeSmf(bank);
}

/// A track's events, written in tick order with running status wherever the file may use it.
class TrackBuilder {
public:
    void channel(std::uint64_t tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    {
        m_events.push_back({tick, {status, data1, data2}});
    }
    void lyric(std::uint64_t tick, std::uint8_t phonemeCode)
    {
        const auto message = LyricMessage(phonemeCode);
        test::Bytes event{0xF0, std::uint8_t(message.size() - 1)};
        event.insert(event.end(), message.begin() + 1, message.end());
        m_events.push_back({tick, event});
    }
    void tempo(std::uint64_t tick, std::uint32_t microsecondsPerQuarter)
    {
        m_events.push_back({tick, {0xFF, 0x51, 0x03, std::uint8_t(microsecondsPerQuarter >> 16),
                                   std::uint8_t(microsecondsPerQuarter >> 8), std::uint8_t(microsecondsPerQuarter)}});
    }

    test::Bytes bytes(std::uint64_t endTick)
    {
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const Event& a, const Event& b) { return a.tick < b.tick; });
        m_events.push_back({endTick, {0xFF, 0x2F, 0x00}});
        test::Bytes out;
        std::uint64_t last = 0;
        std::uint8_t running = 0;
        for (const Event& event : m_events) {
            variableLength(out, event.tick - last);
            last = event.tick;
            const std::uint8_t status = event.bytes.front();
            const bool repeats = status < 0xF0 && status == running;
            running = status < 0xF0 ? status : 0;  // system exclusive and meta events cancel it
            out.insert(out.end(), event.bytes.begin() + (repeats ? 1 : 0), event.bytes.end());
        }
        return out;
    }

private:
    struct Event {
        std::uint64_t tick;
        test::Bytes bytes;
    };
    static void variableLength(test::Bytes& out, std::uint64_t value)
    {
        test::Bytes groups{std::uint8_t(value & 0x7F)};
        while ((value >>= 7) > 0)
            groups.push_back(std::uint8_t(0x80 | (value & 0x7F)));
        out.insert(out.end(), groups.rbegin(), groups.rend());
    }
    std::vector<Event> m_events;
};

// Busier than an export, so that up to six messages fall on one tick, and timed through a tempo
// map whose changes do not all fall on a sixteenth: eight bars at 480 ticks a quarter, 120 then
// 160 then 80 beats a minute, 480 messages over 15 s. A lyric and a note on every sixteenth
// (note-offs as note-ons of velocity 0, some at the next note's tick, for running status),
// three-note chords every half bar on a second channel.
std::vector<std::uint8_t> tempoFile()
{
    constexpr std::uint64_t kBar = 4 * 480;
    constexpr std::uint64_t kSixteenth = 120;
    constexpr std::uint64_t kEnd = 8 * kBar;
    TrackBuilder tempo;
    tempo.tempo(0, 500'000);
    tempo.tempo(3 * kBar + 60, 375'000);
    tempo.tempo(7 * kBar, 750'000);
    TrackBuilder lyrics;
    TrackBuilder melody;
    TrackBuilder chords;
    for (std::uint64_t n = 0; n < kEnd / kSixteenth; ++n) {
        const std::uint64_t at = n * kSixteenth;
        const auto note = std::uint8_t(60 + (n * 5) % 24);
        lyrics.lyric(at, std::uint8_t(n % 0x70));
        melody.channel(at, 0x90, note, 0x64);
        melody.channel(at + 60 + (n % 3) * 30, 0x90, note, 0x00);
    }
    for (std::uint64_t at = 0; at < kEnd; at += kBar / 2)
        for (int root : {48, 52, 55}) {
            const auto note = std::uint8_t(root + int(at / kBar));
            chords.channel(at, 0x91, note, 0x50);
            chords.channel(at + 900, 0x81, note, 0x40);
        }
    return test::smfFile(1, 480, {tempo.bytes(kEnd), lyrics.bytes(kEnd), melody.bytes(kEnd), chords.bytes(kEnd)});
}

struct PlayerPass {
    double originMs = 0;    // the steady clock when the playback began
    std::size_t end = 0;    // the number of messages stamped by the pass's end
    bool successful = false;
};

// Plays `file` `passes` times through the engine on the steady clock, each pass started from the
// main thread's event loop when the previous one reports its end, as the dialog's repeat does;
// the main window repaints every 50 ms meanwhile.
int player(const char* name, const std::vector<std::uint8_t>& file, int passes, Pacer& pacer)
{
    const MidiSchedule schedule = tempoMapped(SmfReader::read(file));
    std::vector<double> ideal;
    for (const TimedMessage& message : schedule.messages)
        ideal.push_back(double(message.microseconds()) / 1000.0);
    const double endMs = double(schedule.endMicroseconds) / 1000.0;

    StampingOut windowOut(steadyMs);
    test::FakeDialogs dialogs;
    MainWindow window(windowOut, pacer, dialogs);
    window.show();
    QTimer repaints;
    int tick = 0;
    QObject::connect(&repaints, &QTimer::timeout, [&] {
        window.setWindowTitle(QStringLiteral("Pomelux %1").arg(++tick));
        window.centralWidget()->update();
    });
    repaints.start(50);

    StampingOut out(steadyMs);
    OriginNotingClock clock;
    MidiFilePlayer engine(out, clock);
    engine.open(schedule);
    QEventLoop loop;
    std::vector<PlayerPass> done;  // written on the player's thread, read once it has ended
    double playerCpuSeconds = 0;
    int remaining = passes;
    auto playNext = [&] {
        clock.forgetOrigin();
        engine.play();
    };
    engine.onEnd([&](MidiFilePlayer::Outcome outcome, std::uint64_t) {
        done.push_back({msOf(*clock.origin()), out.times.size(), outcome == MidiFilePlayer::Outcome::Successful});
        playerCpuSeconds += threadCpuSeconds();  // a thread of its own for each playback
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                if (--remaining > 0)
                    playNext();
                else
                    loop.quit();
            },
            Qt::QueuedConnection);
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    out.recording = true;
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = Clock::now();
    SleepProbe probe;
    playNext();
    loop.exec();
    const std::vector<double> machine = probe.stop();
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double processCpuSeconds = cpuSeconds() - cpuBefore - probe.cpuSeconds();
    engine.close();

    struct Late {
        double ms;
        std::size_t pass, index;
    };
    std::vector<Late> late;
    std::vector<double> lateness;
    std::vector<double> drifts;  // the last message's lateness in each pass
    std::size_t first = 0;
    for (std::size_t p = 0; p < done.size(); ++p) {
        const PlayerPass& pass = done[p];
        if (!pass.successful || pass.end - first < ideal.size()) {
            std::printf("%s: pass %zu sent %zu messages, %zu expected\n", name, p + 1, pass.end - first, ideal.size());
            return 1;
        }
        for (std::size_t i = first; i < pass.end; ++i) {
            const std::size_t index = i - first;
            // What the engine sends beyond the file, silencing notes left sounding, is due at its end.
            const double due = index < ideal.size() ? ideal[index] : endMs;
            const double ms = out.times[i] - pass.originMs - due;
            lateness.push_back(ms);
            late.push_back({ms, p, index});
        }
        drifts.push_back(lateness[lateness.size() - (pass.end - first) + ideal.size() - 1]);
        first = pass.end;
    }
    const double median = percentile(lateness, 0.5);
    const double p99 = percentile(lateness, 0.99);
    const double max = *std::max_element(lateness.begin(), lateness.end());
    const double drift = *std::max_element(drifts.begin(), drifts.end(),
                                           [](double a, double b) { return std::abs(a) < std::abs(b); });
    const double cpu = 100.0 * processCpuSeconds / wallSeconds;
    std::printf("%s: %zu passes of %zu messages over %.1f s (%.3f s a pass in the file)\n", name, done.size(),
                ideal.size(), wallSeconds, endMs / 1000.0);
    std::printf("  lateness against the file's times  median %.3f ms   p99 %.3f ms   max %.3f ms\n", median, p99, max);
    std::printf("  drift of a pass's last message, the largest of the passes %.3f ms\n", drift);
    std::printf("  CPU %.2f %% of one core (the player's threads alone %.3f %%)\n", cpu,
                100.0 * playerCpuSeconds / wallSeconds);
    const std::size_t shown = std::min<std::size_t>(5, late.size());
    std::partial_sort(late.begin(), late.begin() + std::ptrdiff_t(shown), late.end(),
                      [](const Late& a, const Late& b) { return a.ms > b.ms; });
    std::printf("  latest messages (pass:index in the file, lateness):");
    for (std::size_t i = 0; i < shown; ++i)
        std::printf("  %zu:%zu %.2f ms", late[i].pass + 1, late[i].index, late[i].ms);
    std::printf("\n");
    std::printf("  the machine alone (a thread that only sleeps to chained deadlines meanwhile):\n"
                "  lateness  median %.3f ms   p99 %.3f ms   max %.3f ms\n",
                percentile(machine, 0.5), percentile(machine, 0.99), *std::max_element(machine.begin(), machine.end()));
    printLoad();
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
    test::useFreshConfigHome();  // the developer's own port choice must not change what is measured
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
    StampingOut plainOut(steadyMs);
    StampingOut followedOut(steadyMs);
    StampingOut monitorOut(steadyMs);

    if (which == "read-aloud") {
        const Run ideal = readAloud(idealOut, virtualPacer, passes, false, Watch::Nothing);
        const Run plain = readAloud(plainOut, realPacer, passes, true, Watch::Nothing);
        const Run followed = readAloud(followedOut, realPacer, passes, true, Watch::PianoRoll);
        int result = report("read-aloud, nothing followed on screen", ideal, plain);
        result = std::max(result, report("read-aloud, piano roll open and the sung syllable marked", ideal, followed));
        if (monitor) {
            const Run watched = readAloud(monitorOut, realPacer, passes, true, Watch::Monitor);
            result = std::max(result, report("read-aloud, MIDI monitor open", ideal, watched));
        }
        return result;
    }
    if (which == "continuous") {
        const int bankPasses = argc > 2 ? passes : 10;
        const Run ideal = continuousReading(idealOut, virtualPacer, bankPasses, false, Watch::Nothing);
        const Run plain = continuousReading(plainOut, realPacer, bankPasses, true, Watch::Nothing);
        const Run followed = continuousReading(followedOut, realPacer, bankPasses, true, Watch::PianoRoll);
        int result = report("continuous reading, nothing followed on screen", ideal, plain);
        result = std::max(result,
                          report("continuous reading, piano roll open and the sung phrase marked", ideal, followed));
        if (monitor) {
            const Run watched = continuousReading(monitorOut, realPacer, bankPasses, true, Watch::Monitor);
            result = std::max(result, report("continuous reading, MIDI monitor open", ideal, watched));
        }
        return result;
    }
    if (which == "player")
        return player("player, the full bank exported", bankFile(), argc > 2 ? passes : 10, realPacer);
    if (which == "player-tempo")
        return player("player, a denser file with tempo changes", tempoFile(), argc > 2 ? passes : 10, realPacer);
    std::fprintf(stderr, "usage: %s [read-aloud|continuous|player|player-tempo] [passes] [monitor]\n", argv[0]);
    return 64;
}
