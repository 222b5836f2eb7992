#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace pomelux::test {

/// A JACK MIDI output of the tests' own, on libjack, that sends events at chosen frames: each in
/// the n-th cycle after the batch is taken up, at a chosen frame of that cycle. It keeps each of
/// those cycles' first frame and the server's estimate of when it began, so that a test can tell
/// the frame every event went at and how far the server's clock moved against its frames.
class JackMidiSource {
public:
    static constexpr const char* kPortName = "out";

    struct Event {
        std::size_t cycle = 0;       // after the first cycle of the batch
        std::uint32_t offset = 0;    // the frame within that cycle
        std::vector<std::uint8_t> bytes;
    };
    struct Cycle {
        std::uint32_t firstFrame = 0;
        std::uint64_t startUsecs = 0;  // the server's estimate, on its own clock
    };

    /// Opens clientName():kPortName on the default server; throws when it cannot.
    JackMidiSource();
    ~JackMidiSource();
    JackMidiSource(const JackMidiSource&) = delete;
    JackMidiSource& operator=(const JackMidiSource&) = delete;

    /// "PomeluxSource-" and the process id (see FrameRecorder::clientName).
    static std::string clientName();
    static std::string portName();
    double sampleRate() const;
    std::uint32_t periodFrames() const;

    /// Sends the events, sorted by cycle and offset, from the next cycle on.
    void send(std::vector<Event> events);
    /// True once every event of the last batch has gone.
    bool sent() const { return m_sent.load(); }
    /// The batch's cycles so far, from its first.
    std::vector<Cycle> cycles() const;

    /// Whether the server has a port of this name, and whether it is connected to `other`.
    bool hasPort(const std::string& name) const;
    bool connected(const std::string& port, const std::string& other) const;

private:
    static int process(std::uint32_t frames, void* self);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_out = nullptr;
    mutable std::mutex m_mutex;  // the callback only tries it: a test's lock delays a batch a cycle
    std::vector<Event> m_events;
    std::size_t m_next = 0;
    std::vector<Cycle> m_cycles;
    std::atomic<bool> m_sent{true};
};

}  // namespace pomelux::test
