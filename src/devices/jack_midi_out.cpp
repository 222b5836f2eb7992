#include "devices/jack_midi_out.h"

#include "devices/jack_shared_client.h"
#include "devices/timed_worker.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pomelux {

// The output's side of our client: its port and queue, and everything its part of the process
// cycle reads. It is freed only once that part is no longer called.
struct JackMidiOut::Client : JackClientPart {
    std::shared_ptr<JackSharedClient> shared;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* queue = nullptr;  // whole messages, each after its Header
    std::atomic<std::uint64_t> cycles{0};

    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() override
    {
        if (queue)
            jack_ringbuffer_free(queue);
    }

    void process(jack_nframes_t frames, const JackCycle& cycle) override;
    bool dead() const { return shared->dead; }
};

namespace {

// What the queue holds before each message's bytes.
struct Header {
    std::int64_t dueNs = 0;  // on the steady clock: the message's due time plus the latency
    std::uint16_t length = 0;
};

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

}  // namespace

void JackMidiOut::Client::process(jack_nframes_t frames, const JackCycle& cycle)
{
    // The server's real-time thread: reads the queue, never waits or allocates. Messages leave in
    // the order they were sent, and a buffer's event times never go back.
    void* buffer = jack_port_get_buffer(port, frames);
    jack_midi_clear_buffer(buffer);
    jack_nframes_t at = 0;
    bool wrote = false;
    Header header;
    while (peekWhole(queue, header)) {
        const std::optional<jack_nframes_t> due = cycle.frameOf(header.dueNs);
        if (!due)
            break;  // it and all sent after it belong to a later cycle
        at = std::max(at, *due);
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, at, header.length);
        if (!event && wrote)
            break;  // the port's buffer is full: the rest goes in the next cycle
        jack_ringbuffer_read_advance(queue, sizeof header);
        if (event)
            jack_ringbuffer_read(queue, reinterpret_cast<char*>(event), header.length);
        else
            jack_ringbuffer_read_advance(queue, header.length);  // more than a whole cycle carries
        wrote = true;
    }
    cycles.fetch_add(1, std::memory_order_release);
}

namespace {

struct Opened {
    std::shared_ptr<Client> client;
    std::string failure;  // why there is none
};

std::vector<std::string> listPorts() { return listMidiPortsOfOthers(JackPortIsInput); }

// A patchbay or session manager may have connected our new port before we did: the connection
// then exists already (EEXIST), which is what was asked for.
std::string connectTo(const Client& client, const std::string& target)
{
    jack_client_t* jack = client.shared->client;
    const int result = jack_connect(jack, jack_port_name(client.port), target.c_str());
    if (result == 0 || result == EEXIST)
        return {};
    std::string failure = "jack_connect to " + target + " returned " + std::to_string(result);
    if (!jack_port_by_name(jack, target.c_str()))
        failure += ": the server has no port of that name";
    return failure;
}

// An empty target opens the port unconnected, for others to connect to.
Opened openPort(const std::string& target)
{
    auto client = std::make_shared<Client>();
    client->queue = jack_ringbuffer_create(JackMidiOut::kQueueBytes);
    if (!client->queue)
        return {nullptr, "no memory for the message queue"};
    JackSharedClient::Joined joined = JackSharedClient::join(JackSharedClient::kOutput);
    if (!joined.client)
        return {nullptr, std::move(joined.failure)};
    client->shared = std::move(joined.client);
    client->port = client->shared->registerPort(JackSharedClient::kOutput, JackMidiOut::kClientName, JackPortIsOutput);
    std::string failure = client->port ? std::string{} : "the JACK server refused to register our MIDI port";
    if (failure.empty()) {
        client->shared->attach(JackSharedClient::kOutput, client);
        if (!target.empty())
            failure = connectTo(*client, target);
    }
    if (!failure.empty()) {
        JackSharedClient::leave(client->shared, JackSharedClient::kOutput);
        return {nullptr, failure};
    }
    return {std::move(client), {}};
}

// Ends the output's side of the client, on the JACK worker.
void leave(const std::shared_ptr<Client>& client) { JackSharedClient::leave(client->shared, JackSharedClient::kOutput); }

// A reset sent just before closing must still go out whole: wait, briefly, until the process
// cycle has taken everything queued and a later cycle has handed it on.
void drain(const Client& client)
{
    const auto deadline = Clock::now() + JackMidiOut::kDrainTimeout;
    auto waitUntil = [&](auto done) {
        while (!client.dead() && !done() && Clock::now() < deadline)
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

}  // namespace

JackMidiOut::JackMidiOut() { silenceJackMessages(); }

JackMidiOut::~JackMidiOut() { close(); }

std::vector<std::string> JackMidiOut::portNames() { return listing()(); }

std::function<std::vector<std::string>()> JackMidiOut::listing()
{
    // The open client lists by reading the graph the server shares, asking it nothing: a listing
    // opens no client while connected, so no refusal of one can be taken for the end of ours.
    if (m_client && !m_client->dead())
        return [names = midiPortsOfOthers(m_client->shared->client, JackPortIsInput)] { return names; };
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
                leave(late.client);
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

bool JackMidiOut::connectionLost() const { return m_client && m_client->dead(); }

void JackMidiOut::close()
{
    if (!m_client)
        return;
    std::shared_ptr<Client> client = std::move(m_client);
    drain(*client);
    // Behind a stuck call this waits for nothing: the client goes once the server answers.
    control().finish([client] { leave(client); });
}

void JackMidiOut::send(std::span<const std::uint8_t> bytes, DueTime due)
{
    if (!m_client || m_client->dead() || bytes.empty() || bytes.size() > std::numeric_limits<Length>::max())
        return;
    const Header header{.dueNs = steadyNanoseconds(due + kDeliveryLatency), .length = static_cast<Length>(bytes.size())};
    jack_ringbuffer_t* queue = m_client->queue;
    if (jack_ringbuffer_write_space(queue) < sizeof header + bytes.size())
        return;
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(&header), sizeof header);
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace pomelux
