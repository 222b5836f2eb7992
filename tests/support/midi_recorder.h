#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiIn;

namespace pomelux::test {

/// A JACK MIDI input of the tests' own that keeps every message it receives, system exclusive
/// included, with the steady-clock time it arrived.
class MidiRecorder {
public:
    using Clock = std::chrono::steady_clock;
    struct Message {
        std::vector<std::uint8_t> bytes;
        Clock::time_point at;
    };

    static constexpr const char* kClientName = "PomeluxRecorder";
    static constexpr const char* kPortName = "in";
    /// How long connecting and closing wait for JACK to finish with a change of connections.
    static constexpr std::chrono::milliseconds kSettle{50};

    /// Opens the input port kClientName:kPortName that other programs send to.
    MidiRecorder();
    /// Listens to the output port named `source` ("client:port") instead, once connected.
    explicit MidiRecorder(const std::string& source);
    ~MidiRecorder();

    /// The JACK output ports a recorder could listen to.
    static std::vector<std::string> sourceNames();

    /// Waits until `count` messages have arrived or `timeout` has passed; true in the first case.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout);
    /// What has arrived so far, in order.
    std::vector<Message> messages() const;

private:
    static void received(double, std::vector<unsigned char>* bytes, void* self);
    void start();

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Message> m_messages;
    std::string m_error;  // RtMidi's last error, set by its error callback
    std::unique_ptr<RtMidiIn> m_in;  // last: closed before what its callback writes to
};

}  // namespace pomelux::test
