#include "devices/jack_audio_stream.h"

#include "devices/jack_graveyard.h"
#include "devices/jack_midi_out.h"
#include "devices/timed_worker.h"

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

namespace pomelux {

// Our client and everything its process callback reads. It is freed only after the client has
// been deactivated and closed; a buried one lives on.
struct JackAudioStream::Client {
    jack_client_t* client = nullptr;
    std::array<jack_port_t*, 2> ports{};  // left, right
    std::shared_ptr<AudioFeed> feed;
    double rate = 0;
    std::atomic<bool> dead{false};  // the server has shut the client down
    std::atomic<std::uint64_t> cycles{0};
};

namespace {

using Client = JackAudioStream::Client;
using Clock = std::chrono::steady_clock;

constexpr std::array<const char*, 2> kPortNames{"left", "right"};

// When the cycle began, on the steady clock: the audio rendered in it is what was due in the
// period before, so every message sounds one period after its time, wherever the callback
// fell in its cycle. JACK's own clock may have another origin than the steady clock.
Clock::time_point cycleStart(jack_client_t* client)
{
    const auto now = Clock::now();
    const jack_time_t jackNow = jack_get_time();
    const jack_time_t start = jack_frames_to_time(client, jack_last_frame_time(client));
    return now - std::chrono::microseconds(jackNow > start ? jackNow - start : 0);
}

int process(jack_nframes_t frames, void* arg)
{
    auto& client = *static_cast<Client*>(arg);
    auto* left = static_cast<float*>(jack_port_get_buffer(client.ports[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(client.ports[1], frames));
    std::fill_n(left, frames, 0.0F);
    std::fill_n(right, frames, 0.0F);
    client.feed->render(left, right, frames, cycleStart(client.client));
    client.cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

void shutDown(void* arg) { static_cast<Client*>(arg)->dead = true; }

// Each output to the system's playback port of its side; a mono system gets both. A port that
// cannot be connected leaves the stream to a patchbay.
void connectToPlayback(const Client& client)
{
    const char** playback =
        jack_get_ports(client.client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (!playback)
        return;
    std::size_t count = 0;
    while (playback[count])
        ++count;
    for (std::size_t k = 0; k < client.ports.size() && count > 0; ++k)
        jack_connect(client.client, jack_port_name(client.ports[k]), playback[std::min(k, count - 1)]);
    jack_free(playback);
}

// Runs on the worker.
std::shared_ptr<Client> openClient(const char* name, std::shared_ptr<AudioFeed> feed)
{
    auto client = std::make_shared<Client>();
    client->feed = std::move(feed);
    jack_status_t status{};
    client->client = jack_client_open(name, JackNoStartServer, &status);
    if (!client->client)
        return nullptr;
    jack_on_shutdown(client->client, shutDown, client.get());
    client->rate = jack_get_sample_rate(client->client);
    bool ready = true;
    for (std::size_t k = 0; k < client->ports.size(); ++k) {
        client->ports[k] = jack_port_register(client->client, kPortNames[k], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        ready = ready && client->ports[k];
    }
    ready = ready && jack_set_process_callback(client->client, process, client.get()) == 0 &&
            jack_activate(client->client) == 0;
    if (!ready) {
        dispose(std::move(client));
        return nullptr;
    }
    connectToPlayback(*client);
    return client;
}

// Whether the server still runs the client's cycles: a shutdown that has not arrived yet
// leaves a dead client looking alive, and touching it would crash.
bool stillRuns(const Client& client)
{
    const auto deadline = Clock::now() + JackAudioStream::kAliveTimeout;
    const std::uint64_t before = client.cycles.load(std::memory_order_acquire);
    while (!client.dead && Clock::now() < deadline) {
        if (client.cycles.load(std::memory_order_acquire) >= before + 2)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void quiet(const char*) {}

}  // namespace

JackAudioStream::JackAudioStream(std::shared_ptr<Client> client) : m_client(std::move(client)) {}

std::unique_ptr<JackAudioStream> JackAudioStream::open(const char* clientName, std::shared_ptr<AudioFeed> feed)
{
    // No server running is normal; libjack would say so on stderr.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    std::optional<std::shared_ptr<Client>> opened = jackControl().call<std::shared_ptr<Client>>(
        [clientName, feed = std::move(feed)] { return openClient(clientName, feed); },
        [](std::shared_ptr<Client>& late) {
            if (late)
                dispose(std::move(late));
        });
    if (!opened || !*opened)
        return nullptr;
    return std::unique_ptr<JackAudioStream>(new JackAudioStream(std::move(*opened)));
}

JackAudioStream::~JackAudioStream()
{
    if (!stillRuns(*m_client)) {
        m_client->dead = true;
        bury(std::move(m_client));
        return;
    }
    // Behind a stuck call this waits for nothing: the client goes once the server answers.
    jackControl().finish([client = m_client] { dispose(client); });
}

double JackAudioStream::sampleRate() const { return m_client->rate; }

bool JackAudioStream::lost() const { return m_client->dead; }

}  // namespace pomelux
