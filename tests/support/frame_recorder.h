#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace pomelux::test {

/// A JACK MIDI input of the tests' own, on libjack, that stamps every event with its frame on the
/// server's clock: the cycle's first frame plus the event's place in the cycle (RtMidi stamps
/// only the cycle, and cannot see where in it an event lies). As a patchbay does, it can connect
/// every new MIDI output to itself at once, from its own JACK callbacks. It keeps the server's
/// estimate of when each cycle began, which an xrun throws off for a while (so that frames there
/// stop measuring time), and counts the clients that come while it runs.
class FrameRecorder {
public:
    static constexpr const char* kPortName = "in";
    static constexpr std::size_t kCapacity = 16384;
    /// Cycles whose clock is kept: 11 minutes at 64 frames a period.
    static constexpr std::size_t kCycleCapacity = std::size_t(1) << 19;
    /// What is kept of each message; longer ones keep their length and their first bytes.
    static constexpr std::size_t kKeptBytes = 32;

    enum class Connects { Nothing, EveryNewOutput };

    struct Message {
        std::vector<std::uint8_t> bytes;
        std::uint32_t frame = 0;
        std::size_t length = 0;
    };

    /// Opens clientName():kPortName on the default server; throws when it cannot.
    explicit FrameRecorder(Connects connects = Connects::Nothing);
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    /// "PomeluxFrameRecorder-" and the process id: libjack names the socket on which a server
    /// calls a new client back after the client alone, machine-wide, so clients of one name
    /// opening on the servers of two test runs at once would take each other's.
    static std::string clientName();
    static std::string portName();
    double sampleRate() const { return m_rate; }

    /// Waits until `count` messages have arrived or `timeout` has passed; true in the first case.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    /// What has arrived so far, in order.
    std::vector<Message> messages() const;
    /// The time from frame `from` to frame `to` at the sample rate, in milliseconds.
    double msBetween(std::uint32_t from, std::uint32_t to) const;
    /// How far the server's estimate of time moved against its frames from the cycle of frame
    /// `from` to the cycle of frame `to`, in milliseconds: nearly nothing while its wake-ups keep
    /// time, about the lateness of an xrun while it catches up after one. It is what any client
    /// that maps times to frames by the server's clock is off by between the two.
    double clockDriftMs(std::uint32_t from, std::uint32_t to) const;
    /// Whether the server reported an xrun from shortly before frame `from` to shortly after
    /// frame `to` (its report comes a little after the cycle it concerns).
    bool xrunAround(std::uint32_t from, std::uint32_t to) const;
    /// Waits until the server's frames have passed `frame` by the time an xrun's report takes;
    /// true when they have within `timeout`.
    bool waitPastReports(std::uint32_t frame, std::chrono::milliseconds timeout) const;
    /// The xruns the server reported.
    int xruns() const { return m_xruns; }
    /// Clients other than this one that registered with the server since it opened.
    int clientsRegistered() const { return m_clientsRegistered; }
    /// Connections it made to itself as a patchbay.
    int patchbayConnections() const { return m_patchbayConnections; }

private:
    struct Slot {
        std::uint32_t frame;
        std::uint32_t length;
        std::uint8_t bytes[kKeptBytes];
    };
    struct Cycle {
        std::uint32_t firstFrame;
        std::uint64_t startUsecs;  // when the server reckons it began, on its own clock
        int xruns;                 // reported by then
    };
    // How long an xrun's report is given to arrive, in frames.
    std::uint32_t reportFrames() const;
    const Cycle& cycleOf(std::uint32_t frame) const;

    static int process(std::uint32_t frames, void* self);
    void noteClock(std::uint32_t frames);
    void noteNewPort(std::uint32_t port);
    void connectNewPorts();

    jack_client_t* m_client = nullptr;
    jack_port_t* m_in = nullptr;
    double m_rate = 0;
    bool m_patchbay = false;
    std::unique_ptr<Slot[]> m_slots = std::make_unique<Slot[]>(kCapacity);
    std::atomic<std::size_t> m_count{0};
    std::unique_ptr<Cycle[]> m_cycles = std::make_unique<Cycle[]>(kCycleCapacity);
    std::atomic<std::size_t> m_cycleCount{0};
    std::atomic<int> m_xruns{0};
    std::atomic<int> m_clientsRegistered{0};
    std::atomic<int> m_patchbayConnections{0};
    std::atomic<bool> m_serverGone{false};
    std::atomic<bool> m_closing{false};
    // The patchbay's: new output ports from the callbacks, and the thread that connects them.
    std::mutex m_mutex;
    std::condition_variable m_portsCame;
    std::deque<std::string> m_newPorts;
    std::thread m_connector;
};

}  // namespace pomelux::test
