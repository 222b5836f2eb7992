#pragma once

#include "devices/audio_output.h"

#include <chrono>
#include <memory>

namespace pomelux {

/// The built-in module's sound on a JACK server through a client of the program's own: two
/// audio outputs, connected to the system's playback ports, filled from the server's process
/// cycle at the server's rate. Every call to the server that can block goes through
/// jackControl(), and a client whose server has gone is never touched again: it is buried.
class JackAudioStream : public AudioStream {
public:
    /// How long a close waits for a process cycle, the sign that the server still runs; a
    /// client without one is taken for dead (a server killed a moment ago may not have said so).
    static constexpr std::chrono::milliseconds kAliveTimeout{500};

    /// The stream, playing `feed`, on the server that clients reach now (none is ever
    /// started); nothing when none runs or it does not answer within the JACK calls' time-out.
    static std::unique_ptr<JackAudioStream> open(const char* clientName, std::shared_ptr<AudioFeed> feed);
    ~JackAudioStream() override;
    JackAudioStream(const JackAudioStream&) = delete;
    JackAudioStream& operator=(const JackAudioStream&) = delete;

    double sampleRate() const override;
    bool lost() const override;

    /// Our client and what its process callback reads.
    struct Client;

private:
    explicit JackAudioStream(std::shared_ptr<Client> client);

    std::shared_ptr<Client> m_client;
};

}  // namespace pomelux
