// A long run: a repeating read-aloud through the real window, pacer and outputs on a JACK server
// with the dummy driver, the MIDI monitor open, with the process's resident memory, threads, file
// descriptors and CPU sampled as it goes. Whatever grows with the passes shows as a slope.
//
//   soak_bench SECONDS [module|jack] [every=S] [roll] [nomonitor] [idle]
//
// module (the default) plays "Pomelux 内蔵音源", whose audio goes to the server's playback
// ports; jack plays a JACK MIDI input of the bench's own that counts what arrives. every= sets
// the sampling interval (default 30 s). The sung syllable is marked, as in the program; roll
// also opens the piano roll; idle leaves the window connected and still, with its port poll
// running as between performances. The window is offscreen unless QT_QPA_PLATFORM says otherwise (xcb
// on an Xvfb paints as a desktop does). At the end it prints which threads and descriptors came
// or went, by name and kind, for finding what grew.
//
// The server is the one JACK_DEFAULT_SERVER names, when set, so that a long run holds none of the
// tests' names: `JACK_NO_AUDIO_RESERVATION=1 jackd -S -n soak -d dummy -r 48000 -p 256` first.
// Otherwise the run starts one from the tests' pool.

#include "bench_score.h"
#include "devices/builtin_module.h"
#include "devices/qt_pacer.h"
#include "devices/system_midi_out.h"
#include "devices/voice_bank_loader.h"
#include "monitor/monitor_buffer.h"
#include "support/fake_dialogs.h"
#include "support/fresh_config_home.h"
#include "support/jack_server.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/piano_roll_window.h"
#include "ui/slots_panel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFont>
#include <QPlainTextEdit>
#include <QTimer>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pomelux::bench {
namespace {

using Clock = std::chrono::steady_clock;


// The threads by name, and how many of each.
std::map<std::string, int> threadNames()
{
    std::map<std::string, int> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        ++names[name];
    }
    return names;
}

// A descriptor's target without its number: "socket:[4711]" is a "socket:[]".
std::string kindOf(std::string target)
{
    const auto open = target.find('[');
    const auto close = target.find(']', open);
    if (open != std::string::npos && close != std::string::npos &&
        target.find_first_not_of("0123456789", open + 1) == close)
        target.erase(open + 1, close - open - 1);
    return target;
}

// The open descriptors by kind (a socket, a pipe, an eventfd, a file's path), and how many of each.
std::map<std::string, int> descriptorKinds()
{
    std::map<std::string, int> kinds;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        const auto target = std::filesystem::read_symlink(fd.path(), error);
        if (!error)
            ++kinds[kindOf(target.string())];
    }
    --kinds["/proc/" + std::to_string(getpid()) + "/fd"];  // the listing's own
    return kinds;
}

int total(const std::map<std::string, int>& counts)
{
    int sum = 0;
    for (const auto& [name, count] : counts)
        sum += count;
    return sum;
}

struct Sample {
    double seconds = 0;
    double rssMb = 0;
    int threads = 0;
    int fds = 0;
    double cpuPercent = 0;  // of one core, since the previous sample
    std::uint64_t messages = 0;
    int viewLines = 0;
};

/// A JACK MIDI input of the bench's own that only counts what arrives, so that it keeps nothing
/// that would grow.
class CountingInput {
public:
    static constexpr const char* kClientName = "SoakRecorder";

    CountingInput()
    {
        m_client = jack_client_open(kClientName, JackNoStartServer, nullptr);
        if (!m_client)
            throw std::runtime_error("no JACK client for the recorder");
        m_port = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &CountingInput::process, this);
        jack_activate(m_client);
    }
    ~CountingInput() { jack_client_close(m_client); }
    CountingInput(const CountingInput&) = delete;
    CountingInput& operator=(const CountingInput&) = delete;

    std::string portName() const { return std::string(kClientName) + ":in"; }
    std::uint64_t count() const { return m_count.load(std::memory_order_relaxed); }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* input = static_cast<CountingInput*>(self);
        void* buffer = jack_port_get_buffer(input->m_port, frames);
        input->m_count.fetch_add(jack_midi_get_event_count(buffer), std::memory_order_relaxed);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::atomic<std::uint64_t> m_count{0};
};

struct Options {
    double seconds = 600;
    bool module = true;
    double everySeconds = 30;
    bool roll = false;
    bool monitor = true;
    bool idle = false;
};

std::optional<Options> readOptions(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    Options options;
    options.seconds = std::atof(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "module" || arg == "jack")
            options.module = arg == "module";
        else if (arg.rfind("every=", 0) == 0)
            options.everySeconds = std::max(1.0, std::atof(arg.c_str() + 6));
        else if (arg == "roll")
            options.roll = true;
        else if (arg == "nomonitor")
            options.monitor = false;
        else if (arg == "idle")
            options.idle = true;
        else
            return std::nullopt;
    }
    if (options.seconds <= 0)
        return std::nullopt;
    return options;
}

// Least squares: the change per hour of what `value` reads, over the samples from `first` on.
template <typename Value>
double slopePerHour(const std::vector<Sample>& samples, std::size_t first, Value value)
{
    double n = 0, st = 0, sv = 0, stt = 0, stv = 0;
    for (std::size_t i = first; i < samples.size(); ++i) {
        const double t = samples[i].seconds / 3600.0;
        const double v = double(samples[i].*value);
        n += 1, st += t, sv += v, stt += t * t, stv += t * v;
    }
    const double denominator = n * stt - st * st;
    return n < 2 || denominator == 0 ? 0 : (n * stv - st * sv) / denominator;
}

void printChanges(const char* what, const std::map<std::string, int>& before, const std::map<std::string, int>& after)
{
    std::map<std::string, int> change;
    for (const auto& [name, count] : after)
        change[name] += count;
    for (const auto& [name, count] : before)
        change[name] -= count;
    std::printf("%s at the start %d, at the end %d\n", what, total(before), total(after));
    for (const auto& [name, delta] : change)
        if (delta != 0)
            std::printf("  %+d  %s\n", delta, name.c_str());
}

void printSlopes(const char* span, const std::vector<Sample>& samples, std::size_t first)
{
    std::printf("slope per hour, %s (%zu samples):  RSS %+.2f MB  threads %+.2f  fds %+.2f  CPU %+.2f %%\n", span,
                samples.size() - first, slopePerHour(samples, first, &Sample::rssMb),
                slopePerHour(samples, first, &Sample::threads), slopePerHour(samples, first, &Sample::fds),
                slopePerHour(samples, first, &Sample::cpuPercent));
}

int run(const Options& options)
{
    // A server the caller runs, named by JACK_DEFAULT_SERVER, keeps a long run from holding one of
    // the tests' names for its whole length.
    std::optional<test::JackServer> server;
    if (qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER"))
        server.emplace(256);
    qputenv("JACK_NO_START_SERVER", "1");
    std::optional<CountingInput> input;
    if (!options.module)
        input.emplace();

    SystemMidiOut out;
    QtPacer pacer;
    test::FakeDialogs dialogs;
    MainWindow window(out, pacer, dialogs);
    window.show();
    if (options.monitor)
        window.showMidiMonitor();
    if (options.roll)
        window.pianoRoll().show();

    // The module's port has its plain name once its voice is ready.
    if (options.module)
        VoiceBankLoader::shared()->wait();
    const QString portName = options.module ? QString::fromUtf8(BuiltinModule::kName)
                                            : QString::fromStdString(input->portName());
    window.findChild<QAbstractButton*>("Button153")->click();
    auto* ports = window.findChild<QComboBox*>("ComboBox1");
    const int index = ports->findText(portName);
    if (index < 0) {
        std::fprintf(stderr, "soak_bench: no port \"%s\" among the %d listed\n", qPrintable(portName), ports->count());
        return 1;
    }
    ports->setCurrentIndex(index);
    emit ports->activated(index);
    window.findChild<QAbstractButton*>("Button48")->click();
    if (!dialogs.shown.isEmpty()) {
        std::fprintf(stderr, "soak_bench: the connect said: %s\n", qPrintable(dialogs.shown.join(u'\n')));
        return 1;
    }

    enterBenchScore(window);
    // Let the voice bank finish rendering and the window settle before the first sample.
    // The first sample's CPU figure is that of the window standing still.
    double lastCpu = cpuSeconds();
    auto lastAt = Clock::now();
    QEventLoop settle;
    QTimer::singleShot(3000, &settle, &QEventLoop::quit);
    settle.exec();

    auto* view = window.findChild<QPlainTextEdit*>("MonitorLog");
    std::vector<Sample> samples;
    const auto start = Clock::now();
    auto sample = [&] {
        const auto now = Clock::now();
        const double cpu = cpuSeconds();
        const double interval = std::chrono::duration<double>(now - lastAt).count();
        Sample s;
        s.seconds = std::chrono::duration<double>(now - start).count();
        s.rssMb = rssMegabytes();
        s.threads = total(threadNames());
        s.fds = total(descriptorKinds());
        s.cpuPercent = interval > 0 ? 100.0 * (cpu - lastCpu) / interval : 0;
        s.messages = window.monitorBuffer().next();
        s.viewLines = view ? view->blockCount() : 0;
        lastCpu = cpu;
        lastAt = now;
        samples.push_back(s);
        // The machine's load beside the CPU figure: a busy machine makes the same work cost more.
        double load = 0;
        getloadavg(&load, 1);
        std::printf("%8.0f %9.1f %8d %5d %7.2f %6.1f %10llu %8d", s.seconds, s.rssMb, s.threads, s.fds, s.cpuPercent,
                    load, static_cast<unsigned long long>(s.messages), s.viewLines);
        if (input)
            std::printf(" %10llu", static_cast<unsigned long long>(input->count()));
        std::printf("\n");
        std::fflush(stdout);
    };

    std::printf("soak: %.0f s of %s through \"%s\"%s%s, a sample every %.0f s\n", options.seconds,
                options.idle ? "a window standing still" : "a repeating read-aloud", qPrintable(portName),
                options.monitor ? ", the MIDI monitor open" : "", options.roll ? ", the piano roll open" : "",
                options.everySeconds);
    std::printf("%8s %9s %8s %5s %7s %6s %10s %8s%s\n", "t/s", "RSS/MB", "threads", "fds", "CPU%", "load",
                "messages", "view", input ? "   received" : "");
    const auto threadsBefore = threadNames();
    const auto fdsBefore = descriptorKinds();
    sample();

    auto* repeat = window.findChild<QCheckBox*>("CheckBox5");
    QEventLoop idle;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        sample();
        if (samples.back().seconds < options.seconds)
            return;
        repeat->setChecked(false);
        idle.quit();
    });
    sampler.start(static_cast<int>(options.everySeconds * 1000));
    if (options.idle) {
        idle.exec();
    } else {
        repeat->setChecked(true);
        window.findChild<QAbstractButton*>("Button117")->click();  // returns when the repeat is cleared
    }
    sampler.stop();

    printChanges("threads", threadsBefore, threadNames());
    printChanges("descriptors", fdsBefore, descriptorKinds());
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    const double passes = double(last.messages - first.messages) / 70.0;
    std::printf("over %.0f s, %.0f passes: RSS %+.1f MB (%+.1f kB a pass), threads %+d, fds %+d, CPU %.2f %% -> %.2f %%\n",
                last.seconds, passes, last.rssMb - first.rssMb,
                passes > 0 ? 1024.0 * (last.rssMb - first.rssMb) / passes : 0.0, last.threads - first.threads,
                last.fds - first.fds, samples.size() > 1 ? samples[1].cpuPercent : 0.0, last.cpuPercent);
    printSlopes("the whole run", samples, 1);
    printSlopes("its second half", samples, samples.size() / 2);
    if (input)
        std::printf("the recorder received %llu messages (the monitor records a reset's 32 as one entry)\n",
                    static_cast<unsigned long long>(input->count()));
    if (!dialogs.shown.isEmpty())
        std::printf("the window said: %s\n", qPrintable(dialogs.shown.join(QStringLiteral("; "))));
    return 0;
}

}  // namespace
}  // namespace pomelux::bench

int main(int argc, char** argv)
{
    using namespace pomelux;
    test::useFreshConfigHome();  // the developer's own port choice must not change what is measured
    const auto options = bench::readOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s SECONDS [module|jack] [every=S] [roll] [nomonitor] [idle]\n", argv[0]);
        return 64;
    }
    if (!test::JackServer::installed()) {
        std::fprintf(stderr, "soak_bench: jackd is not installed (scripts/setup.sh --test installs jackd2)\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QtPacer::tightenTimerSlack();
    Application app(argc, argv);
    // The program's own face, as main() chooses it: the kana are painted with it.
    QFont font = app.font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), font.family()});
    app.setFont(font);
    return bench::run(*options);
}
