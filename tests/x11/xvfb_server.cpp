/*
 * Starts an Xvfb child in the constructor, blocks until it has written its display number into a
 * pipe, and terminates it in the destructor. A failed start leaves m_display empty and the reason
 * in m_error. m_pid stays positive when only the wait for the number fails, so the destructor
 * still stops that child.
 */
#include "x11/xvfb_server.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pomelux::test {

namespace {

constexpr int kStartTimeoutMs = 20000;

}  // namespace

XvfbServer::XvfbServer(const char* screen)
{
    int ready[2];
    if (pipe(ready) != 0) {
        m_error = std::strerror(errno);
        return;
    }
    // -displayfd: the server takes the first free display and writes its number once it listens,
    // so tests running side by side never race for a display.
    std::string fd = std::to_string(ready[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read() returns 0 if the child exits early, rather than
    // poll() waiting out the timeout.
    close(ready[1]);
    if (spawned != 0) {
        m_pid = -1;
        // Only ENOENT counts as not installed; other spawn errors leave m_installed true.
        m_installed = spawned != ENOENT;
        m_error = std::string("Xvfb: ") + std::strerror(spawned);
        close(ready[0]);
        return;
    }

    std::string number;
    pollfd reader{ready[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on up to the newline: "12\n" becomes ":12".
    // The timeout restarts with each poll().
    while (number.find('\n') == std::string::npos && poll(&reader, 1, kStartTimeoutMs) > 0) {
        char buffer[16];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        m_error = "Xvfb did not report a display";
        return;
    }
    m_display = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // Reaps the child so that no zombie remains.
    waitpid(m_pid, nullptr, 0);
}

}  // namespace pomelux::test
