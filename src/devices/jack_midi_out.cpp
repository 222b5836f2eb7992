#include "devices/jack_midi_out.h"

#include "devices/timed_worker.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pomelux {

// Our client and everything its process callback reads. It is freed only after the client has
// been deactivated and closed.
struct JackMidiOut::Client {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* queue = nullptr;  // whole messages, each after its length
    std::atomic<bool> dead{false};       // the server has shut the client down
    std::atomic<std::uint64_t> cycles{0};

    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client()
    {
        if (queue)
            jack_ringbuffer_free(queue);
    }
};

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

// libjack (jack2 1.9.21, tried under ASan) only fails jack_deactivate, jack_port_unregister and
// jack_client_close on a client whose server has gone, as long as no other client was opened
// since; once one was, or failed to open, each of them crashes. Refreshing the port list opens
// a client, so a dead client is never touched again: it stays here, queue and all, for the rest
// of the run.
void bury(std::shared_ptr<Client> client)
{
    static auto* mutex = new std::mutex;
    static auto* graveyard = new std::vector<std::shared_ptr<Client>>;
    std::lock_guard lock(*mutex);
    graveyard->push_back(std::move(client));
}

// Runs on the worker. Deactivation ends the process cycles before what they read is freed.
void dispose(std::shared_ptr<Client> client)
{
    if (!client->dead)
        jack_deactivate(client->client);
    if (client->dead)
        bury(std::move(client));
    else
        jack_client_close(client->client);
}

int process(jack_nframes_t frames, void* arg)
{
    auto& client = *static_cast<Client*>(arg);
    void* buffer = jack_port_get_buffer(client.port, frames);
    jack_midi_clear_buffer(buffer);
    bool wrote = false;
    while (true) {
        Length length = 0;
        const std::size_t queued = jack_ringbuffer_read_space(client.queue);
        if (queued < sizeof length)
            break;
        jack_ringbuffer_peek(client.queue, reinterpret_cast<char*>(&length), sizeof length);
        if (queued < sizeof length + length)
            break;  // its bytes are still being written
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
        if (!event && wrote)
            break;  // the port's buffer is full: the rest goes in the next cycle
        jack_ringbuffer_read_advance(client.queue, sizeof length);
        if (event)
            jack_ringbuffer_read(client.queue, reinterpret_cast<char*>(event), length);
        else
            jack_ringbuffer_read_advance(client.queue, length);  // more than a whole cycle carries
        wrote = true;
    }
    client.cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

void shutDown(void* arg) { static_cast<Client*>(arg)->dead = true; }

struct Listing {
    std::vector<std::string> names;
    bool serverFailed = false;
};

struct Opened {
    std::shared_ptr<Client> client;
    bool serverFailed = false;
};

jack_client_t* openJackClient(bool& serverFailed)
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open(JackMidiOut::kClientName, JackNoStartServer, &status);
    serverFailed = !client && (status & JackServerFailed) != 0;
    return client;
}

Listing listPorts()
{
    Listing listing;
    jack_client_t* client = openJackClient(listing.serverFailed);
    if (!client)
        return listing;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
        for (const char** port = ports; *port; ++port)
            listing.names.emplace_back(*port);
        jack_free(ports);
    }
    jack_client_close(client);
    return listing;
}

// An empty target opens the port unconnected, for others to connect to.
Opened openPort(const std::string& target)
{
    Opened opened;
    auto client = std::make_shared<Client>();
    client->queue = jack_ringbuffer_create(JackMidiOut::kQueueBytes);
    if (!client->queue)
        return opened;
    client->client = openJackClient(opened.serverFailed);
    if (!client->client)
        return opened;
    jack_on_shutdown(client->client, shutDown, client.get());
    client->port = jack_port_register(client->client, JackMidiOut::kClientName, JACK_DEFAULT_MIDI_TYPE,
                                      JackPortIsOutput, 0);
    const bool ready =
        client->port && jack_set_process_callback(client->client, process, client.get()) == 0 &&
        jack_activate(client->client) == 0 &&
        (target.empty() || jack_connect(client->client, jack_port_name(client->port), target.c_str()) == 0);
    if (!ready) {
        dispose(std::move(client));
        return opened;
    }
    opened.client = std::move(client);
    return opened;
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

std::vector<std::string> JackMidiOut::portNames()
{
    std::optional<Listing> listing = control().call<Listing>(listPorts);
    noteAnswer(listing.has_value());
    if (!listing)
        return {};
    // A server that refuses clients has gone, even if its shutdown has not reached our open
    // client yet; after that refusal any call on the client would crash in libjack.
    if (listing->serverFailed && m_client)
        m_client->dead = true;
    return std::move(listing->names);
}

bool JackMidiOut::open(const std::string& name)
{
    close();
    return !name.empty() && openClient(name);
}

bool JackMidiOut::openVirtual()
{
    close();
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
    if (opened)
        m_client = std::move(opened->client);
    return m_client != nullptr;
}

void JackMidiOut::close()
{
    if (!m_client)
        return;
    std::shared_ptr<Client> client = std::move(m_client);
    drain(*client);
    // Behind a stuck call this waits for nothing: the client goes once the server answers.
    control().finish([client] { dispose(client); });
}

void JackMidiOut::send(std::span<const std::uint8_t> bytes)
{
    if (!m_client || m_client->dead || bytes.empty() || bytes.size() > std::numeric_limits<Length>::max())
        return;
    jack_ringbuffer_t* queue = m_client->queue;
    const auto length = static_cast<Length>(bytes.size());
    if (jack_ringbuffer_write_space(queue) < sizeof length + length)
        return;
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(&length), sizeof length);
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(bytes.data()), length);
}

}  // namespace pomelux
