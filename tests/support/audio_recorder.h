#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace pomelux::test {

/// A JACK client of the tests' own with one audio input that hears every output port of another
/// client, summed, and keeps it in a buffer made up front with the steady-clock time each
/// process cycle began, so that a test can tell when a sound started.
class AudioRecorder {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* kClientName = "PomeluxAudioRecorder";

    struct Recording {
        std::vector<float> samples;
        double sampleRate = 0;
        /// The sample heard at `at` (clamped to what was recorded).
        std::size_t frameAt(Clock::time_point at) const;
        /// When sample `frame` was heard.
        Clock::time_point timeOf(std::size_t frame) const;

        struct Cycle {
            std::size_t frame;
            Clock::time_point start;
        };
        std::vector<Cycle> cycles;
    };

    /// Opens the client on the default server, recording up to `capacity`; throws when it cannot.
    explicit AudioRecorder(std::chrono::seconds capacity = std::chrono::seconds(20));
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    /// Connects to every audio output of `client` and returns once the connections carry sound;
    /// the number of ports it connected.
    int listenTo(const std::string& client);
    /// Waits until what is heard at `at` has been recorded; false if the server runs no cycle
    /// for so long that something has gone wrong.
    bool waitUntilHeard(Clock::time_point at) const;
    /// The ports `port` is connected to.
    std::vector<std::string> connectionsOf(const std::string& port) const;
    /// What has been heard so far.
    Recording recording() const;

private:
    static int process(unsigned frames, void* self);
    // Waits for `cycles` more process cycles; false when they do not come within the guard.
    bool waitForCycles(std::size_t cycles, std::chrono::milliseconds guard) const;

    jack_client_t* m_client = nullptr;
    jack_port_t* m_in = nullptr;
    std::unique_ptr<float[]> m_samples;
    std::size_t m_capacity;
    std::unique_ptr<Recording::Cycle[]> m_cycles;
    std::size_t m_cycleCapacity;
    std::atomic<std::size_t> m_frames{0};
    std::atomic<std::size_t> m_cycleCount{0};  // recorded
    std::atomic<std::size_t> m_cyclesRun{0};   // also once the buffer is full
    std::atomic<bool> m_serverGone{false};
    double m_rate = 0;
};

}  // namespace pomelux::test
