#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <sys/types.h>

namespace pomelux::test {

/// A JACK server with the dummy driver (no sound hardware needed), running under a name of its
/// own for as long as the object lives. Clients of this process reach it by default: the
/// constructor points JACK_DEFAULT_SERVER at it and forbids starting any other server.
class JackServer {
public:
    static constexpr std::chrono::seconds kStartTimeout{10};

    /// Starts jackd and returns once it accepts clients; throws std::runtime_error otherwise.
    JackServer();
    /// Stops the server (SIGTERM, then SIGKILL if it lingers) and restores the environment.
    ~JackServer();

    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& name() const { return m_name; }

private:
    void waitUntilReady();
    void stop();
    std::string log() const;

    std::string m_name;
    std::string m_logPath;
    pid_t m_pid = -1;
    std::optional<std::string> m_previousServer;
    std::optional<std::string> m_previousNoStart;
};

}  // namespace pomelux::test
