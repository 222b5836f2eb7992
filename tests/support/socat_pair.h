#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace pomelux::test {

/// Two pseudo-terminals joined by socat, for as long as the object lives: the program opens one
/// end by its path, the test writes to and reads from the other.
class SocatPair {
public:
    static constexpr std::chrono::seconds kStartTimeout{10};

    /// The socat program in PATH, or empty when it is not installed.
    static std::string findSocat();

    /// Starts socat and returns once both ends exist; throws std::runtime_error otherwise.
    SocatPair();
    /// Stops socat if it still runs and removes the ends.
    ~SocatPair();

    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    /// The path of the end the program opens.
    const std::string& programEnd() const { return m_programEnd; }

    /// Writes `bytes` at the far end.
    void send(std::string_view bytes);
    /// Reads at the far end until `count` bytes have come or `timeout` has passed.
    std::string receive(std::size_t count, std::chrono::milliseconds timeout);
    /// Reads at the far end until nothing more has come for `quiet`.
    std::string receiveUntilQuiet(std::chrono::milliseconds quiet);

    /// Ends socat, as a cable pulled out would: the program's end hangs up.
    void stop();

private:
    void spawn(const std::string& socat);
    std::string log() const;

    std::string m_dir;
    std::string m_programEnd;
    std::string m_farEnd;
    std::string m_logPath;
    int m_far = -1;
    pid_t m_pid = -1;
};

}  // namespace pomelux::test
