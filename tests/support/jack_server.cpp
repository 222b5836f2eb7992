/*
 * Runs a jackd of the tests' own. The constructor walks the pool of names: it locks one, spawns
 * the server, polls it with a probe client and, once that gets in, points this process's
 * environment at it; if jackd exits by itself, the next name is tried. m_pid is -1 whenever no
 * child is known to run, and the methods that signal it rely on that. The name stays locked across
 * kill(), start() and restart(), until the destructor.
 */
#include "support/jack_server.h"

#include "support/child_process.h"

#include <jack/jack.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pomelux::test {

namespace {

using Clock = std::chrono::steady_clock;

// An empty PATH entry means the current directory, as in a shell. The result is empty when no
// entry has the program.
std::string findInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Keeps an unset variable distinct from an empty one, so that restoreEnv() can unset it again.
std::optional<std::string> getEnv(const char* name)
{
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

void restoreEnv(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

std::string tempPath(const std::string& file) { return (std::filesystem::temp_directory_path() / file).string(); }

void quiet(const char*) {}
void toStderr(const char* message) { std::fprintf(stderr, "%s\n", message); }

}  // namespace

bool JackServer::installed() { return !findInPath("jackd").empty(); }

JackServer::JackServer(int periodFrames) : m_periodFrames(periodFrames)
{
    m_jackd = findInPath("jackd");
    if (m_jackd.empty())
        throw std::runtime_error("jackd was not found in PATH: the end-to-end tests need a JACK server "
                                 "(scripts/setup.sh --test installs jackd2)");

    m_logPath = tempPath("pomelux-jackd-" + std::to_string(::getpid()) + ".log");
    std::string refusals;
    for (int slot = 0; slot < kNames; ++slot) {
        const std::string name = "pomelux-test-" + std::to_string(slot);
        // The lock goes when its process does, also when a test crashes: no name stays taken.
        m_nameLock = ::open(tempPath(name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Non-blocking: a name held by another run is skipped at once. It adds nothing to
        // refusals, which therefore stays empty when no server was even tried.
        if (m_nameLock < 0 || ::flock(m_nameLock, LOCK_EX | LOCK_NB) != 0) {
            releaseName();
            continue;
        }
        m_name = name;
        try {
            spawn();
            if (waitUntilReady()) {
                // Saved and changed only once the server is ready, so every failing way out leaves
                // the environment untouched.
                m_previousServer = getEnv("JACK_DEFAULT_SERVER");
                m_previousNoStart = getEnv("JACK_NO_START_SERVER");
                ::setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
                ::setenv("JACK_NO_START_SERVER", "1", 1);
                return;
            }
        } catch (...) {
            // No destructor runs after a throwing constructor, so child and lock are given up
            // here. A time-out's message already holds the log that stop() deletes.
            stop();
            releaseName();
            throw;
        }
        // Most likely a server of that name that no test of ours started: try the next name.
        refusals += "--- " + m_name + ":\n" + log();
        releaseName();
    }
    std::error_code ignored;
    std::filesystem::remove(m_logPath, ignored);
    std::string hint;
    if (refusals.find("Too many servers") != std::string::npos)
        hint = "\nlibjack's table of servers (/dev/shm/jack-shm-registry) is full of servers that have "
               "gone; with no jackd running it can be removed.";
    throw std::runtime_error("no JACK server could start as pomelux-test-0.." + std::to_string(kNames - 1) +
                             (refusals.empty() ? ": every name is held by another test run" : ":\n" + refusals) +
                             hint);
}

JackServer::~JackServer()
{
    // The server goes before its name; otherwise another run could take the name while this jackd
    // still uses it.
    stop();
    releaseName();
    restoreEnv("JACK_DEFAULT_SERVER", m_previousServer);
    restoreEnv("JACK_NO_START_SERVER", m_previousNoStart);
}

void JackServer::restart()
{
    stop();
    start();
}

void JackServer::kill()
{
    // Also keeps -1 from ::kill, which would take it as every process this user may signal.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void JackServer::start()
{
    if (m_pid > 0)
        return;
    spawn();
    if (!waitUntilReady())
        throw std::runtime_error("jackd " + m_name + " did not start again:\n" + log());
}

void JackServer::pause()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}

void JackServer::resume()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
}

void JackServer::spawn()
{
    // Synchronous mode: a client that is late on a loaded machine delays the cycle instead of
    // losing what it sent in it (measured: a few messages in 2000 under load without -S).
    std::vector<std::string> environment{"JACK_NO_AUDIO_RESERVATION=1"};
    // Drops an inherited value so that the one above is the only one. The 26 characters include
    // the equals sign, so variables with longer names are kept.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "JACK_NO_AUDIO_RESERVATION=", 26) != 0)
            environment.emplace_back(*entry);
    // What follows "-d dummy" goes to the driver: 32 frames at 48000 Hz make a cycle of about 0.67
    // ms.
    m_pid = startChild({m_jackd, "-S", "-n", m_name, "-d", "dummy", "-r", "48000", "-p", std::to_string(m_periodFrames)},
                       m_logPath, std::move(environment));
}

bool JackServer::waitUntilReady()
{
    // libjack reports each refused connection on stderr, several lines per attempt.
    struct QuietWhilePolling {
        QuietWhilePolling() { jack_set_error_function(quiet); }
        ~QuietWhilePolling() { jack_set_error_function(toStderr); }
    } quietWhilePolling;
    jack_set_info_function(quiet);

    const auto deadline = Clock::now() + kStartTimeout;
    while (true) {
        // A match means jackd has exited and is now reaped. Its pid may be reused, so it must not
        // be signalled any more.
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        jack_status_t status{};
        const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
        // The name is passed explicitly, which JackServerName enables, because on the first start
        // the environment does not point at this server yet.
        if (jack_client_t* probe = jack_client_open("pomelux-probe", options, &status, m_name.c_str())) {
            jack_client_close(probe);
            return true;
        }
        if (Clock::now() > deadline)
            throw std::runtime_error("jackd " + m_name + " accepted no client within " +
                                     std::to_string(kStartTimeout.count()) + " s:\n" + log());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void JackServer::stop()
{
    stopChild(m_pid);
    m_pid = -1;
    std::error_code ignored;
    std::filesystem::remove(m_logPath, ignored);
}

void JackServer::releaseName()
{
    // Closing the descriptor drops the lock. The file stays, since deleting it could let two runs
    // lock different files under one name.
    if (m_nameLock >= 0)
        ::close(m_nameLock);
    m_nameLock = -1;
}

// A missing or empty log gives an empty string, so error messages can include it regardless.
std::string JackServer::log() const
{
    std::ifstream in(m_logPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace pomelux::test
