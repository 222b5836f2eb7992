#pragma once

#include "devices/midi_backend.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace pomelux {

class TimedWorker;

/// The one worker that every call to the JACK server goes through, for the whole process: when
/// the server hangs, every client of ours hangs with it, and a later call should not wait its
/// turn behind a stuck one.
TimedWorker& jackControl();

/// The JACK server's MIDI input ports, reached by our output port "Pomelux:Pomelux" on the client
/// it shares with the MIDI input (JackSharedClient).
/// Sending never waits: each message goes into a queue with its due time plus kDeliveryLatency,
/// and the server's process cycle places it in the port at the frame of that time one period
/// later, so messages keep their spacing at any period however late they were sent; one later
/// than that goes at once, never before one sent earlier. What does not fit is dropped. Every call to the
/// server that can block runs on the timed worker, so a hung server costs a caller about a
/// second; a server that has gone leaves a dead port that swallows what is sent.
class JackMidiOut : public MidiBackend {
public:
    static constexpr const char* kClientName = "Pomelux";
    /// How long a call may wait for an answer from the server before the caller gives up on it.
    static constexpr std::chrono::milliseconds kAnswerTimeout{1000};
    /// The longest a caller waits for a call that keeps getting answers, from a busy server.
    static constexpr std::chrono::milliseconds kCallLimit{10000};
    /// How long close lets the process cycle hand over what is still queued: a reset sent at
    /// close goes out kDeliveryLatency and a period later, then two cycles pass, 74 ms at
    /// 1024 frames and 48 kHz.
    static constexpr std::chrono::milliseconds kDrainTimeout{200};
    static constexpr std::size_t kQueueBytes = 16 * 1024;

    JackMidiOut();
    ~JackMidiOut() override;

    JackMidiOut(const JackMidiOut&) = delete;
    JackMidiOut& operator=(const JackMidiOut&) = delete;

    /// The MIDI input ports of the server, less ours; none when it is not running or does not answer.
    /// While a port is open they come through its client, which a listing never endangers.
    std::vector<std::string> portNames() override;
    /// While a port is open, the ports its client reads now; otherwise a listing through the
    /// timed worker, which may run on any thread.
    std::function<std::vector<std::string>()> listing() override;
    bool open(const std::string& name) override;
    bool openVirtual() override;
    void close() override;
    void send(std::span<const std::uint8_t> bytes, DueTime due) override;
    std::optional<OpenFailure> openFailure() const override { return m_failure; }
    /// True once the server has shut the open port's client down.
    bool connectionLost() const override;

    /// Our side of the JACK client and what its part of the process cycle reads.
    struct Client;

private:
    bool openClient(const std::string& target);

    std::shared_ptr<Client> m_client;
    std::optional<OpenFailure> m_failure;
};

}  // namespace pomelux
