/*
 * Runs socat as a child process that joins two pseudo-terminals, so that a test can play the
 * device at the far end of a serial line. The constructor makes a temporary folder, starts the
 * child, waits for both links and opens the far one. Sending and receiving then work on that
 * non-blocking descriptor against deadlines. stop() serves both the destructor and a constructor
 * that fails.
 */
#include "support/socat_pair.h"

#include "support/child_process.h"

#include <cerrno>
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
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pomelux::test {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Reads errno, so it must run before another call overwrites it.
std::string error(const std::string& what) { return what + ": " + std::strerror(errno); }

int remainingMs(Clock::time_point deadline)
{
    // Rounding up makes 0.4 ms left a wait of 1 ms, not a busy 0. The floor of 0 matters because
    // poll waits forever on a negative timeout.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

}  // namespace

std::string SocatPair::findSocat()
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty entry in PATH stands for the current directory.
        const std::string candidate = (dir.empty() ? "." : dir) + "/socat";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

SocatPair::SocatPair()
{
    const std::string socat = findSocat();
    if (socat.empty())
        throw std::runtime_error("socat was not found in PATH (scripts/setup.sh --test installs it)");
    std::string dir = (std::filesystem::temp_directory_path() / "pomelux-serial-XXXXXX").string();
    // mkdtemp replaces the X's in place, so dir holds the real name only after this call.
    if (!::mkdtemp(dir.data()))
        throw std::runtime_error(error("mkdtemp"));
    m_dir = dir;
    // Qt SerialPort locks a port with a file named after its path in a machine-wide folder: a
    // folder of its own keeps test processes side by side apart.
    m_programEnd = m_dir + "/program";
    m_farEnd = m_dir + "/far";
    m_logPath = m_dir + "/socat.log";
    try {
        spawn(socat);
        const auto deadline = Clock::now() + kStartTimeout;
        while (!std::filesystem::exists(m_programEnd) || !std::filesystem::exists(m_farEnd)) {
            // A match means the child has been reaped, so m_pid is cleared before stop() can use
            // an id that no longer names it.
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                throw std::runtime_error("socat ended before its pseudo-terminals existed:\n" + log());
            }
            if (Clock::now() > deadline)
                throw std::runtime_error("socat made no pseudo-terminals within 10 s:\n" + log());
            std::this_thread::sleep_for(5ms);
        }
        m_far = ::open(m_farEnd.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_far < 0)
            throw std::runtime_error(error("open " + m_farEnd));
    } catch (...) {
        // The destructor does not run when the constructor throws, so the child and the folder are
        // cleaned up here.
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        throw;
    }
}

SocatPair::~SocatPair()
{
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

void SocatPair::spawn(const std::string& socat)
{
    // Raw, without echo: what one end writes arrives byte for byte at the other, and nothing
    // comes back.
    m_pid = startChild({socat, "-d", "-d", "pty,raw,echo=0,link=" + m_programEnd, "pty,raw,echo=0,link=" + m_farEnd},
                       m_logPath);
}

void SocatPair::send(std::string_view bytes)
{
    const auto deadline = Clock::now() + 10s;
    while (!bytes.empty()) {
        const auto written = ::write(m_far, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        // A full buffer or an interrupted call is no failure: the loop polls for at most 10 ms,
        // then tries again.
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error(error("write to " + m_farEnd));
        if (Clock::now() > deadline)
            throw std::runtime_error("the far end took nothing for 10 s");
        pollfd out{m_far, POLLOUT, 0};
        ::poll(&out, 1, 10);
    }
}

// Returns fewer than count bytes when the time runs out or the line ends, so callers must check
// the size.
std::string SocatPair::receive(std::size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    std::string received;
    char buffer[256];
    while (received.size() < count) {
        pollfd in{m_far, POLLIN, 0};
        if (::poll(&in, 1, remainingMs(deadline)) <= 0)
            break;
        // Never reads past count, so later bytes wait for the next call. For a count of 300 the
        // first read takes at most 256.
        const auto got = ::read(m_far, buffer, std::min(sizeof buffer, count - received.size()));
        if (got > 0)
            received.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return received;
}

// Each byte restarts the wait: with quiet at 50 ms and bytes at 0, 40 and 80 ms, it returns at
// about 130 ms.
std::string SocatPair::receiveUntilQuiet(std::chrono::milliseconds quiet)
{
    std::string received;
    for (std::string more = receive(1, quiet); !more.empty(); more = receive(1, quiet))
        received += more;
    return received;
}

void SocatPair::stop()
{
    stopChild(m_pid);
    m_pid = -1;
    if (m_far >= 0)
        ::close(m_far);
    // Back to -1, so a second stop() does not close a descriptor number that may have been reused.
    m_far = -1;
}

std::string SocatPair::log() const
{
    std::ifstream in(m_logPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace pomelux::test
