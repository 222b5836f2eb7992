#include "devices/jack_shared_client.h"

#include "devices/jack_graveyard.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

#include <unistd.h>

namespace pomelux {

namespace {

// The clients open now; a dead one leaves as soon as it is found, kept only by its sides.
std::vector<std::shared_ptr<JackSharedClient>>& openClients()
{
    static auto* clients = new std::vector<std::shared_ptr<JackSharedClient>>;
    return *clients;
}

std::mutex& openClientsMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// How long a detaching side waits for the cycle that runs its part: a cycle takes microseconds,
// and one that takes longer leaves the part kept with the client instead.
constexpr auto kCycleEndTimeout = std::chrono::milliseconds(200);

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

// libjack (jack2) has each new client's server call it back on a socket named after the client
// alone, machine-wide: two programs opening clients of one name on different servers at once take
// each other's socket, and one of them is refused (6 % of such opens, measured). The listing
// client, opened every two seconds while nothing is connected, has a name of this process's own.
const std::string& listingClientName()
{
    static const std::string name = std::string(JackSharedClient::kName) + "-list-" + std::to_string(::getpid());
    return name;
}

// Our clients are "Pomelux", the server's renamings of it ("Pomelux-01"), the listing client and
// the built-in module's "Pomelux-module".
bool isOurs(const std::string& port)
{
    const std::string name = JackSharedClient::kName;
    return port.starts_with(name + ":") || port.starts_with(name + "-");
}

void quiet(const char*) {}

}  // namespace

void silenceJackMessages()
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
}

std::string jackRefusal(jack_status_t status)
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

std::vector<std::string> midiPortsOfOthers(jack_client_t* client, unsigned long flags)
{
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** port = ports; *port; ++port)
            if (!isOurs(*port))
                names.emplace_back(*port);
        jack_free(ports);
    }
    return names;
}

std::vector<std::string> listMidiPortsOfOthers(unsigned long flags)
{
    jack_status_t status{};
    jack_client_t* client = openJackClient(listingClientName(), status);
    if (!client)
        return {};
    std::vector<std::string> names = midiPortsOfOthers(client, flags);
    jack_client_close(client);
    return names;
}

int JackSharedClient::process(jack_nframes_t frames, void* self)
{
    // The server's real-time thread: atomics and the sides' own work, no lock, no allocation.
    auto& client = *static_cast<JackSharedClient*>(self);
    client.m_cycleMark.fetch_add(1);
    const JackCycle cycle = client.m_clock.cycle(client.client, frames);
    for (Place& place : client.m_places)
        if (JackClientPart* part = place.running.load())
            part->process(frames, cycle);
    client.m_cycleMark.fetch_add(1);
    return 0;
}

void JackSharedClient::shutDown(void* self) { static_cast<JackSharedClient*>(self)->dead = true; }

namespace {

// Whether a port of ours is among those that feed `input`, as the server's graph says now.
bool fedByOurs(jack_port_t* input)
{
    const char** sources = jack_port_get_connections(input);
    if (!sources)
        return false;
    bool ours = false;
    for (const char** source = sources; *source; ++source)
        ours = ours || isOurs(*source);
    jack_free(sources);
    return ours;
}

}  // namespace

// On the client's notification thread: the state is read again from the graph at every change,
// so no notification missed or doubled can leave it wrong.
void JackSharedClient::portConnected(jack_port_id_t a, jack_port_id_t b, int, void* self)
{
    auto& shared = *static_cast<JackSharedClient*>(self);
    for (const jack_port_id_t id : {a, b}) {
        jack_port_t* input = jack_port_by_id(shared.client, id);
        if (!input || !jack_port_is_mine(shared.client, input) || !(jack_port_flags(input) & JackPortIsInput))
            continue;
        const bool fed = fedByOurs(input);
        if (fed && !shared.hearsItself.exchange(true))
            std::fprintf(stderr, "Pomelux: a port of ours is connected to %s: what comes in there is ignored until that "
                                 "connection goes\n",
                         jack_port_name(input));
        shared.hearsItself = fed;
    }
}

JackSharedClient::Joined JackSharedClient::open()
{
    auto shared = std::make_shared<JackSharedClient>();
    jack_status_t status{};
    shared->client = openJackClient(kName, status);
    if (!shared->client)
        return {nullptr, jackRefusal(status)};
    jack_on_shutdown(shared->client, shutDown, shared.get());
    std::string failure;
    if (const int result = jack_set_process_callback(shared->client, process, shared.get()); result != 0)
        failure = "jack_set_process_callback returned " + std::to_string(result);
    else if (const int watched = jack_set_port_connect_callback(shared->client, portConnected, shared.get()); watched != 0)
        failure = "jack_set_port_connect_callback returned " + std::to_string(watched);
    else if (const int activated = jack_activate(shared->client); activated != 0)
        failure = "jack_activate returned " + std::to_string(activated);
    if (!failure.empty()) {
        dispose(std::move(shared));
        return {nullptr, failure};
    }
    return {std::move(shared), {}};
}

JackSharedClient::Joined JackSharedClient::join(Side side)
{
    std::lock_guard lock(openClientsMutex());
    auto& clients = openClients();
    std::erase_if(clients, [](const auto& client) { return client->dead.load(); });
    const auto free = std::ranges::find_if(clients, [side](const auto& client) { return !client->m_places[side].taken; });
    Joined joined{free == clients.end() ? nullptr : *free, {}};
    if (!joined.client) {
        joined = open();
        if (!joined.client)
            return joined;
        clients.push_back(joined.client);
    }
    joined.client->m_places[side].taken = true;
    return joined;
}

jack_port_t* JackSharedClient::registerPort(Side side, const char* name, unsigned long flags)
{
    m_places[side].port = jack_port_register(client, name, JACK_DEFAULT_MIDI_TYPE, flags, 0);
    return m_places[side].port;
}

void JackSharedClient::attach(Side side, std::shared_ptr<JackClientPart> part)
{
    m_places[side].part = std::move(part);
    m_places[side].running.store(m_places[side].part.get());
}

bool JackSharedClient::detach(Side side)
{
    if (!m_places[side].running.exchange(nullptr))
        return !m_places[side].mayRun;
    // A cycle that began after the exchange cannot see the part; one under way may still run it.
    const std::uint64_t mark = m_cycleMark.load();
    const auto deadline = std::chrono::steady_clock::now() + kCycleEndTimeout;
    while (mark % 2 == 1 && m_cycleMark.load() == mark && !dead) {
        if (std::chrono::steady_clock::now() > deadline) {
            m_places[side].mayRun = true;
            return false;
        }
        std::this_thread::yield();
    }
    return !dead;
}

bool JackSharedClient::empty() const
{
    return std::ranges::none_of(m_places, [](const Place& place) { return place.taken; });
}

void JackSharedClient::leave(const std::shared_ptr<JackSharedClient>& shared, Side side)
{
    Place& place = shared->m_places[side];
    const bool out = shared->detach(side) && !shared->dead;
    if (out) {
        if (place.port)
            jack_port_unregister(shared->client, place.port);
        place.part.reset();
    } else if (place.part) {
        shared->m_retired.push_back(std::move(place.part));
    }
    place.port = nullptr;
    place.mayRun = false;
    std::lock_guard lock(openClientsMutex());
    place.taken = false;
    if (!shared->empty())
        return;
    std::erase(openClients(), shared);
    dispose(shared);
}

}  // namespace pomelux
