// Start-up: how long the program takes from fork to its window mapped, against a bare Qt window of
// 300 push buttons (bare_window, built beside this), started in turns, without and with a JACK
// dummy server running; the resident memory of each 2 s after its start; and the program's
// memory once connected to the built-in module with its voice ready.
//
//   startup_bench [RUNS]     RUNS starts of each, per server setting (default 10)
//
// The window counts as mapped at the MapNotify the X server reports on its root window
// (SubstructureNotify): with no window manager, as on an Xvfb, that is the toplevel's map. The
// settings are a temporary folder's; the voice's cache is the user's, as on a second start.
#include "devices/builtin_module.h"
#include "devices/qt_pacer.h"
#include "devices/system_midi_out.h"
#include "devices/system_port_lister.h"
#include "devices/voice_bank_loader.h"
#include "support/fake_dialogs.h"
#include "support/fresh_config_home.h"
#include "support/jack_server.h"
#include "midi/short_message.h"
#include "session/session.h"
#include "ui/application.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRssAfter = std::chrono::seconds(2);
constexpr auto kMapTimeout = std::chrono::seconds(30);
constexpr const char* kConnectedChild = "--connected";

// The machine's own load beside the figures: other work on it slows every start alike.
std::string loadText()
{
    double load[3] = {};
    getloadavg(load, 3);
    char text[96];
    std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f on %ld processors", load[0], load[1], load[2],
                  sysconf(_SC_NPROCESSORS_ONLN));
    return text;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::filesystem::path besideMe(const std::string& relative)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / relative;
}

// The resident memory, and the part of it that is shared memory: a JACK client maps the server's
// segment (its size set by the server's port count and buffer sizes, ~100 MB for jackd's
// defaults) and libjack locks it, so it is resident in every client, counted once by the system.
struct Resident {
    double rssMb = 0;
    double shmemMb = 0;
    double ownMb() const { return rssMb - shmemMb; }
};

Resident residentOf(pid_t pid)
{
    Resident resident;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            resident.rssMb = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("RssShmem:", 0) == 0)
            resident.shmemMb = std::stod(line.substr(9)) / 1024.0;
    }
    return resident;
}

struct Start {
    std::optional<double> mapMs;  // none: not mapped within the time-out
    Resident resident;
};

pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments, int out)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(out >= 0 ? out : quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// From fork to the first MapNotify on the root, then the memory 2 s after the fork.
Start timeStart(xcb_connection_t* x, const std::filesystem::path& program)
{
    const auto forked = Clock::now();
    const pid_t pid = spawn(program, {}, -1);
    Start start;
    pollfd watched{xcb_get_file_descriptor(x), POLLIN, 0};
    while (!start.mapMs && Clock::now() - forked < kMapTimeout) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && !start.mapMs)
                start.mapMs = ms(Clock::now() - forked);
            std::free(event);
        }
        if (!start.mapMs)
            poll(&watched, 1, 100);
    }
    std::this_thread::sleep_until(forked + kRssAfter);
    start.resident = residentOf(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // What the dying window leaves on the root is not the next start's.
    xcb_flush(x);
    while (xcb_generic_event_t* event = xcb_poll_for_event(x))
        std::free(event);
    return start;
}

struct Figures {
    double median = 0, min = 0, max = 0;
};

Figures figures(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::ranges::sort(values);
    return {values[values.size() / 2], values.front(), values.back()};
}

void compare(xcb_connection_t* x, int runs, const char* setting)
{
    const std::filesystem::path program = besideMe("../src/app/pomelux");
    const std::filesystem::path bare = besideMe("bare_window");
    std::vector<double> programMs, bareMs, programRss, bareRss, programOwn;
    int missed = 0;
    timeStart(x, program);  // the first start of each reads its files from the disk
    timeStart(x, bare);
    for (int k = 0; k < runs; ++k) {
        // In turns, each first in every other pair, so that neither always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            const bool ours = (turn == 0) == (k % 2 == 0);
            const Start start = timeStart(x, ours ? program : bare);
            if (!start.mapMs) {
                ++missed;
                continue;
            }
            (ours ? programMs : bareMs).push_back(*start.mapMs);
            (ours ? programRss : bareRss).push_back(start.resident.rssMb);
            if (ours)
                programOwn.push_back(start.resident.ownMb());
        }
    }
    const Figures p = figures(programMs), b = figures(bareMs), pr = figures(programRss), br = figures(bareRss);
    std::printf("\n%s, %d starts of each, in turns\n", setting, runs);
    std::printf("  %-26s %8s %15s %16s\n", "", "map ms", "min-max", "RSS at 2 s MiB");
    std::printf("  %-26s %8.0f %7.0f-%-7.0f %16.1f\n", "pomelux", p.median, p.min, p.max, pr.median);
    std::printf("  %-26s %8.0f %7.0f-%-7.0f %16.1f\n", "bare Qt, 300 buttons", b.median, b.min, b.max, br.median);
    std::printf("  ratio of the medians %.2f (aim: at most 1.30%s); RSS max %.1f MiB (aim: at most 50%s)\n",
                b.median > 0 ? p.median / b.median : 0, p.median <= 1.3 * b.median ? "" : ", MISSED", pr.max,
                pr.max <= 50 ? "" : ", MISSED");
    const Figures own = figures(programOwn);
    std::printf("  pomelux's RSS less shared memory: median %.1f, max %.1f MiB\n", own.median, own.max);
    if (missed)
        std::printf("  %d starts never mapped a window within %lld s\n", missed,
                    static_cast<long long>(kMapTimeout.count()));
}

// The program as main() builds it, connected to the built-in module once listed, its voice ready.
int connectedChild(int argc, char** argv)
{
    using namespace pomelux;
    Application app(argc, argv);
    preferJapaneseFont(app);
    SystemMidiOut out;
    SystemPortLister lister(out);
    QtPacer pacer;
    test::FakeDialogs dialogs;
    MainWindow window(out, lister, pacer, dialogs);
    window.show();
    auto* ports = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    const QString module = QString::fromUtf8(BuiltinModule::kName);
    auto moduleItem = [&] {
        for (int k = 0; k < ports->count(); ++k)
            if (ports->itemText(k).startsWith(module))
                return k;
        return -1;
    };
    if (!QTest::qWaitFor([&] { return moduleItem() >= 0; }, 30'000))
        return 1;
    ports->setCurrentIndex(moduleItem());
    emit ports->activated(moduleItem());
    window.findChild<QAbstractButton*>(QStringLiteral("Button48"))->click();
    if (!dialogs.shown.isEmpty())
        return 2;
    VoiceBankLoader::shared()->wait();
    // A note hands the module its voice, as the first one played after it is ready does.
    window.session().link().sendShort(packShort(0x90, 0x3C, 0x40));
    window.session().link().sendShort(packShort(0x80, 0x3C, 0x00));
    QEventLoop settle;
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kRssAfter), &settle, &QEventLoop::quit);
    settle.exec();
    const auto soundFont = std::filesystem::canonical(BuiltinModule::kSoundFont);
    const Resident resident = residentOf(getpid());
    std::printf("%.1f %.1f %s\n", resident.rssMb, resident.shmemMb, soundFont.c_str());
    std::fflush(stdout);
    return 0;
}

void connected()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    const pid_t pid = spawn(std::filesystem::canonical("/proc/self/exe"), {kConnectedChild}, pipeEnds[1]);
    close(pipeEnds[1]);
    char text[4096] = {};
    std::size_t got = 0;
    while (got < sizeof text - 1) {
        const ssize_t n = read(pipeEnds[0], text + got, sizeof text - 1 - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double rss = 0, shmem = 0;
    char soundFont[4000] = {};
    if (std::sscanf(text, "%lf %lf %3999s", &rss, &shmem, soundFont) != 3) {
        std::printf("\nconnected to the built-in module: FAILED (exit %d)\n", WEXITSTATUS(status));
        return;
    }
    std::printf("\nconnected to the built-in module (SoundFont %s), voice ready, 2 s after: RSS %.1f MiB "
                "(aim: at most 120%s), of which shared memory %.1f MiB (the JACK server's segment): %.1f MiB "
                "without it\n",
                soundFont, rss, rss <= 120 ? "" : ", MISSED", shmem, rss - shmem);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kConnectedChild) == 0)
        return connectedChild(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // Settings of a folder of the bench's own; the voice's cache stays the user's, as at a second start.
    const char* userCache = std::getenv("XDG_CACHE_HOME");
    const std::string cacheHome = userCache ? userCache : std::string(std::getenv("HOME")) + "/.cache";
    pomelux::test::useFreshConfigHome();
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    unsetenv("JACK_DEFAULT_SERVER");
    setenv("JACK_NO_START_SERVER", "1", 1);

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startup_bench: no X display (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::printf("start-up to a mapped window on DISPLAY=%s (%dx%d); %s\n", std::getenv("DISPLAY"),
                screen->width_in_pixels, screen->height_in_pixels, loadText().c_str());
    if (!pomelux::test::JackServer::installed()) {
        std::printf("\nno jackd: the runs with a JACK server are left out\n");
    } else {
        // Connected first: its wait for the voice leaves the bank in the cache for the starts.
        std::optional<pomelux::test::JackServer> server(std::in_place, 256);
        connected();
        compare(x, runs, ("a JACK dummy server (" + server->name() + ", 256 frames at 48 kHz)").c_str());
        server.reset();
    }
    compare(x, runs, "no JACK server");
    std::printf("\nafter: %s\n", loadText().c_str());
    xcb_disconnect(x);
    return 0;
}
