/*
 * Opens one ALSA source by name and passes its messages to the shared arrivals queue. open() hooks
 * up the callback, searches the ports and keeps the client only once it is connected; otherwise it
 * leaves a cause in m_failure. RtMidi's thread holds the queue as a raw pointer, so the client
 * must be closed before m_arrivals is released.
 */
#include "devices/alsa_midi_input.h"

#include "devices/midi_arrivals.h"
#include "devices/rtmidi_client.h"

#include <RtMidi.h>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace pomelux {

namespace {

std::unique_ptr<RtMidiIn> makeClient(bool& failed) { return makeAlsaClient<RtMidiIn>(AlsaMidiInput::kClientName, failed); }

// RtMidi names a port "client:port client-number:port-number". Ours are the clients "Pomelux"
// (our output, input and listing clients) and RtMidi's defaults.
bool isOurs(const std::string& port)
{
    // The colon keeps a client such as "Pomelux2" in the list; the RtMidi test has none, so every
    // name with that prefix is dropped.
    return port.starts_with(std::string(AlsaMidiInput::kClientName) + ":") || port.starts_with("RtMidi");
}

void received(double, std::vector<unsigned char>* message, void* arrivals)
{
    // Taken before the queue is touched, so time spent in push does not shift the stamp.
    const DueTime now = std::chrono::steady_clock::now();
    auto& queue = *static_cast<MidiArrivals*>(arrivals);
    if (message && !message->empty()) {
        queue.push(*message, now);
        queue.signal();
    }
}

}  // namespace

AlsaMidiInput::AlsaMidiInput(std::shared_ptr<MidiArrivals> arrivals) : m_arrivals(std::move(arrivals)) {}

AlsaMidiInput::~AlsaMidiInput() { close(); }

std::vector<std::string> AlsaMidiInput::sources()
{
    std::vector<std::string> names = alsaPortNames<RtMidiIn>(kClientName);
    std::erase_if(names, isOurs);
    return names;
}

bool AlsaMidiInput::open(const std::string& source)
{
    close();
    m_failure.reset();
    try {
        m_deviceFailed = false;
        auto client = makeClient(m_deviceFailed);
        // The keyboard's system exclusive, timing and sensing are dropped by the parser anyway.
        client->ignoreTypes(true, true, true);
        // Set before the port opens, so that the first message already finds the callback.
        client->setCallback(received, m_arrivals.get());
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count && !m_device; ++i) {
            if (client->getPortName(i) != source)
                continue;
            client->openPort(i, kPortName);
            // The move leaves client null, and the loop's !m_device test then ends the search
            // before client is used again.
            if (client->isPortOpen() && !m_deviceFailed)
                m_device = std::move(client);
        }
        if (!m_device)
            m_failure = OpenFailure{.cause = m_deviceFailed ? "the ALSA sequencer refused the connection"
                                                            : "the ALSA sequencer has no source of that name"};
    } catch (const std::exception& error) {
        m_failure = OpenFailure{.cause = error.what()};
    }
    return m_device != nullptr;
}

void AlsaMidiInput::close() { closeAlsaClient(m_device); }

}  // namespace pomelux
