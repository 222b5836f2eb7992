#include "devices/jack_midi_out.h"

#include "devices/jack_graveyard.h"
#include "devices/timed_worker.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace pomelux {

// Our client and everything its process callback reads. It is freed only after the client has
// been deactivated and closed.
struct JackMidiOut::Client {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* queue = nullptr;  // whole messages, each after its Header
    std::atomic<bool> dead{false};       // the server has shut the client down
    std::atomic<std::uint64_t> cycles{0};
    // JACK's clock less the steady clock, in nanoseconds; only the process callback uses it.
    std::optional<std::int64_t> jackAheadNs;

    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client()
    {
        if (queue)
            jack_ringbuffer_free(queue);
    }
};

namespace {

// What the queue holds before each message's bytes.
struct Header {
    std::int64_t dueNs = 0;  // on the steady clock: the message's due time plus the latency
    std::uint16_t length = 0;
};

std::int64_t nsOf(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

std::int64_t steadyNs() { return nsOf(std::chrono::steady_clock::now()); }

// Two readings of the steady clock further apart than this were interrupted between them.
constexpr std::int64_t kClockReadingSpreadNs = 20'000;

// JACK keeps time on a clock of its own (jack_get_time reads CLOCK_MONOTONIC_RAW, which runs
// apart from the steady clock at the rate NTP corrects), so the two are compared at every cycle.
// A comparison that was interrupted between its readings is not trusted; the last good one stays.
void compareClocks(JackMidiOut::Client& client)
{
    const std::int64_t before = steadyNs();
    const auto jackNs = static_cast<std::int64_t>(jack_get_time()) * 1000 + 500;  // the middle of its microsecond
    const std::int64_t after = steadyNs();
    if (after - before <= kClockReadingSpreadNs || !client.jackAheadNs)
        client.jackAheadNs = jackNs - (before + after) / 2;
}

// The cycle being processed, on the steady clock.
struct Cycle {
    jack_nframes_t frames = 0;
    bool timed = false;  // false while the server's clock is not yet running
    double startNs = 0;  // when its first frame was due
    double frameNs = 0;

    // The frame of this cycle at which a message due at `dueNs` goes: the frame of that time one
    // period later, 0 for one that is late, nothing for one due in a later cycle.
    std::optional<jack_nframes_t> frameOf(std::int64_t dueNs) const
    {
        if (!timed)
            return 0;
        const double frame = std::floor((static_cast<double>(dueNs) - startNs) / frameNs + 0.5) + frames;
        if (frame >= frames)
            return std::nullopt;
        return frame > 0 ? static_cast<jack_nframes_t>(frame) : 0;
    }
};

Cycle thisCycle(JackMidiOut::Client& client, jack_nframes_t frames)
{
    jack_nframes_t firstFrame = 0;
    jack_time_t start = 0, next = 0;
    float periodUsecs = 0;
    if (jack_get_cycle_times(client.client, &firstFrame, &start, &next, &periodUsecs) != 0 || next <= start)
        return {.frames = frames};
    compareClocks(client);
    // jack2's estimate of the cycle's start follows the wake-ups slowly and in whole microseconds:
    // on a loaded machine, after an xrun, it was seen up to a millisecond after the moment its own
    // callback ran, which would leave every message sent in the period before as late. A cycle
    // never begins after its callback has.
    const double reckonedNs = static_cast<double>(start) * 1000 - static_cast<double>(*client.jackAheadNs);
    return {.frames = frames,
            .timed = true,
            .startNs = std::min(reckonedNs, static_cast<double>(steadyNs())),
            .frameNs = static_cast<double>(next - start) * 1000 / frames};
}

// The header of the oldest message, left in the queue; false unless the whole message is there.
bool peekWhole(jack_ringbuffer_t* queue, Header& header)
{
    const std::size_t queued = jack_ringbuffer_read_space(queue);
    if (queued < sizeof header)
        return false;
    jack_ringbuffer_peek(queue, reinterpret_cast<char*>(&header), sizeof header);
    return queued >= sizeof header + header.length;  // else its bytes are still being written
}

}  // namespace

TimedWorker& jackControl()
{
    // Never destroyed: at exit its thread may still be stuck inside libjack.
    static auto* worker = new TimedWorker(JackMidiOut::kAnswerTimeout, JackMidiOut::kCallLimit);
    return *worker;
}

namespace {

TimedWorker& control() { return jackControl(); }

using Client = JackMidiOut::Client;
using Clock = std::chrono::steady_clock;
using Length = std::uint16_t;

int process(jack_nframes_t frames, void* arg)
{
    // The server's real-time thread: reads the clocks and the queue, never waits or allocates.
    // Messages leave in the order they were sent, and a buffer's event times never go back.
    auto& client = *static_cast<Client*>(arg);
    void* buffer = jack_port_get_buffer(client.port, frames);
    jack_midi_clear_buffer(buffer);
    const Cycle cycle = thisCycle(client, frames);
    jack_nframes_t at = 0;
    bool wrote = false;
    Header header;
    while (peekWhole(client.queue, header)) {
        const std::optional<jack_nframes_t> due = cycle.frameOf(header.dueNs);
        if (!due)
            break;  // it and all sent after it belong to a later cycle
        at = std::max(at, *due);
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, at, header.length);
        if (!event && wrote)
            break;  // the port's buffer is full: the rest goes in the next cycle
        jack_ringbuffer_read_advance(client.queue, sizeof header);
        if (event)
            jack_ringbuffer_read(client.queue, reinterpret_cast<char*>(event), header.length);
        else
            jack_ringbuffer_read_advance(client.queue, header.length);  // more than a whole cycle carries
        wrote = true;
    }
    client.cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

void shutDown(void* arg) { static_cast<Client*>(arg)->dead = true; }

struct Opened {
    std::shared_ptr<Client> client;
    std::string failure;  // why there is none
};

// The bits of a client's refusal, by name.
constexpr std::array<std::pair<jack_status_t, const char*>, 13> kStatusBits{{
    // bit               name
    {JackFailure,        "JackFailure"},
    {JackInvalidOption,  "JackInvalidOption"},
    {JackNameNotUnique,  "JackNameNotUnique"},
    {JackServerStarted,  "JackServerStarted"},
    {JackServerFailed,   "JackServerFailed"},
    {JackServerError,    "JackServerError"},
    {JackNoSuchClient,   "JackNoSuchClient"},
    {JackLoadFailure,    "JackLoadFailure"},
    {JackInitFailure,    "JackInitFailure"},
    {JackShmFailure,     "JackShmFailure"},
    {JackVersionError,   "JackVersionError"},
    {JackBackendError,   "JackBackendError"},
    {JackClientZombie,   "JackClientZombie"},
}};

std::string refusal(jack_status_t status)
{
    if (status & JackServerFailed)
        return "no JACK server is running";
    std::string bits;
    for (const auto& [bit, name] : kStatusBits)
        if (status & bit)
            bits += (bits.empty() ? "" : " | ") + std::string(name);
    char number[16];
    std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(status));
    return "the JACK server refused our client (status " + std::string(number) + (bits.empty() ? "" : ": " + bits) +
           ")";
}

jack_client_t* openJackClient(const std::string& name, jack_status_t& status)
{
    return jack_client_open(name.c_str(), JackNoStartServer, &status);
}

// libjack (jack2) has each new client's server call it back on a socket named after the client
// alone, machine-wide: two programs opening clients of one name on different servers at once take
// each other's socket, and one of them is refused (6 % of such opens, measured). The listing
// client, opened every two seconds while nothing is connected, has a name of this process's own.
const std::string& listingClientName()
{
    static const std::string name = std::string(JackMidiOut::kClientName) + "-list-" + std::to_string(::getpid());
    return name;
}

std::vector<std::string> inputPorts(jack_client_t* client)
{
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
        for (const char** port = ports; *port; ++port)
            names.emplace_back(*port);
        jack_free(ports);
    }
    return names;
}

std::vector<std::string> listPorts()
{
    jack_status_t status{};
    jack_client_t* client = openJackClient(listingClientName(), status);
    if (!client)
        return {};
    std::vector<std::string> names = inputPorts(client);
    jack_client_close(client);
    return names;
}

// A patchbay or session manager may have connected our new port before we did: the connection
// then exists already (EEXIST), which is what was asked for.
std::string connectTo(const Client& client, const std::string& target)
{
    const int result = jack_connect(client.client, jack_port_name(client.port), target.c_str());
    if (result == 0 || result == EEXIST)
        return {};
    std::string failure = "jack_connect to " + target + " returned " + std::to_string(result);
    if (!jack_port_by_name(client.client, target.c_str()))
        failure += ": the server has no port of that name";
    return failure;
}

// Registers, activates and connects the port; what went wrong, or nothing.
std::string startPort(Client& client, const std::string& target)
{
    client.port = jack_port_register(client.client, JackMidiOut::kClientName, JACK_DEFAULT_MIDI_TYPE,
                                     JackPortIsOutput, 0);
    if (!client.port)
        return "the JACK server refused to register our MIDI port";
    if (const int result = jack_set_process_callback(client.client, process, &client); result != 0)
        return "jack_set_process_callback returned " + std::to_string(result);
    if (const int result = jack_activate(client.client); result != 0)
        return "jack_activate returned " + std::to_string(result);
    return target.empty() ? std::string{} : connectTo(client, target);
}

// An empty target opens the port unconnected, for others to connect to.
Opened openPort(const std::string& target)
{
    auto client = std::make_shared<Client>();
    client->queue = jack_ringbuffer_create(JackMidiOut::kQueueBytes);
    if (!client->queue)
        return {nullptr, "no memory for the message queue"};
    jack_status_t status{};
    client->client = openJackClient(JackMidiOut::kClientName, status);
    if (!client->client)
        return {nullptr, refusal(status)};
    jack_on_shutdown(client->client, shutDown, client.get());
    const std::string failure = startPort(*client, target);
    if (!failure.empty()) {
        dispose(std::move(client));
        return {nullptr, failure};
    }
    return {std::move(client), {}};
}

// A reset sent just before closing must still go out whole: wait, briefly, until the process
// cycle has taken everything queued and a later cycle has handed it on.
void drain(const Client& client)
{
    const auto deadline = Clock::now() + JackMidiOut::kDrainTimeout;
    auto waitUntil = [&](auto done) {
        while (!client.dead && !done() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitUntil([&] { return jack_ringbuffer_read_space(client.queue) == 0; });
    const std::uint64_t taken = client.cycles.load(std::memory_order_acquire);
    waitUntil([&] { return client.cycles.load(std::memory_order_acquire) >= taken + 2; });
}

std::atomic<bool> g_toldUnanswered{false};

// A hung server is told once on stderr, and again only after it has answered in between.
void noteAnswer(bool answered)
{
    if (answered)
        g_toldUnanswered = false;
    else if (!g_toldUnanswered.exchange(true))
        std::fprintf(stderr, "pomelux: the JACK server does not answer; its MIDI ports are left out\n");
}

void quiet(const char*) {}

}  // namespace

JackMidiOut::JackMidiOut()
{
    // No server running is normal; libjack would say so on stderr at every listing.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
}

JackMidiOut::~JackMidiOut() { close(); }

std::vector<std::string> JackMidiOut::portNames() { return listing()(); }

std::function<std::vector<std::string>()> JackMidiOut::listing()
{
    // The open client lists by reading the graph the server shares, asking it nothing: a listing
    // opens no client while connected, so no refusal of one can be taken for the end of ours.
    if (m_client && !m_client->dead)
        return [names = inputPorts(m_client->client)] { return names; };
    return [] {
        std::optional<std::vector<std::string>> names = control().call<std::vector<std::string>>(listPorts);
        noteAnswer(names.has_value());
        return names ? std::move(*names) : std::vector<std::string>{};
    };
}

bool JackMidiOut::open(const std::string& name)
{
    close();
    m_failure.reset();
    if (name.empty()) {
        m_failure = OpenFailure{.cause = "no port name was given"};
        return false;
    }
    return openClient(name);
}

bool JackMidiOut::openVirtual()
{
    close();
    m_failure.reset();
    return openClient({});
}

bool JackMidiOut::openClient(const std::string& target)
{
    std::optional<Opened> opened = control().call<Opened>(
        [target] { return openPort(target); },
        [](Opened& late) {
            if (late.client)
                dispose(std::move(late.client));
        });
    noteAnswer(opened.has_value());
    if (!opened)
        m_failure = OpenFailure{.cause = "the JACK server does not answer"};
    else if (!opened->client)
        m_failure = OpenFailure{.cause = std::move(opened->failure)};
    else
        m_client = std::move(opened->client);
    return m_client != nullptr;
}

bool JackMidiOut::connectionLost() const { return m_client && m_client->dead; }

void JackMidiOut::close()
{
    if (!m_client)
        return;
    std::shared_ptr<Client> client = std::move(m_client);
    drain(*client);
    // Behind a stuck call this waits for nothing: the client goes once the server answers.
    control().finish([client] { dispose(client); });
}

void JackMidiOut::send(std::span<const std::uint8_t> bytes, DueTime due)
{
    if (!m_client || m_client->dead || bytes.empty() || bytes.size() > std::numeric_limits<Length>::max())
        return;
    const Header header{.dueNs = nsOf(due + kDeliveryLatency), .length = static_cast<Length>(bytes.size())};
    jack_ringbuffer_t* queue = m_client->queue;
    if (jack_ringbuffer_write_space(queue) < sizeof header + bytes.size())
        return;
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(&header), sizeof header);
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace pomelux
