#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <sys/types.h>

namespace pomelux::test {

/// A JACK server with the dummy driver (no sound hardware needed) in synchronous mode, running
/// for as long as the object lives. Clients of this process reach it by default: the constructor points
/// JACK_DEFAULT_SERVER at it and forbids starting any other server.
///
/// Its name comes from a small pool ("pomelux-test-0" …), each name held by one test process at
/// a time through a lock file. Names are reused on purpose: libjack keeps a machine-wide table of
/// eight servers and frees the slot of a server that died uncleanly only when a server of the
/// same name starts again, so ever-new names would fill it for good.
class JackServer {
public:
    static constexpr int kNames = 4;
    static constexpr std::chrono::seconds kStartTimeout{10};

    /// Starts jackd with periods of `periodFrames` at 48 kHz and returns once it accepts clients;
    /// throws std::runtime_error otherwise. Audio tests take longer periods than the MIDI tests'
    /// 32 frames, which leave a loaded machine too little time to render a buffer.
    explicit JackServer(int periodFrames = 32);
    /// Stops the server (SIGTERM, then SIGKILL if it lingers) and restores the environment.
    ~JackServer();

    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& name() const { return m_name; }

    /// True when a jackd can be started at all (it is in PATH).
    static bool installed();

    /// Stops the server cleanly and starts it again under the same name.
    void restart();
    /// Kills the server (SIGKILL): it dies without a word to its clients.
    void kill();
    /// Starts the server again after kill().
    void start();
    /// Stops the server's process (SIGSTOP): it hangs until resume().
    void pause();
    void resume();

private:
    void spawn();
    bool waitUntilReady();
    void stop();
    void releaseName();
    std::string log() const;

    int m_periodFrames;
    std::string m_jackd;
    std::string m_name;
    int m_nameLock = -1;
    std::string m_logPath;
    pid_t m_pid = -1;
    std::optional<std::string> m_previousServer;
    std::optional<std::string> m_previousNoStart;
};

}  // namespace pomelux::test
