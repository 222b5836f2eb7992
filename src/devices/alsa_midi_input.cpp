#include "devices/alsa_midi_input.h"

#include "devices/midi_arrivals.h"

#include <RtMidi.h>

#include <chrono>
#include <exception>
#include <stdexcept>

#include <unistd.h>

namespace pomelux {

namespace {

// With an error callback set, RtMidi reports its errors there instead of throwing them.
// Warnings are not failures.
void noteError(RtMidiError::Type type, const std::string&, void* failed)
{
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        *static_cast<bool*>(failed) = true;
}

constexpr const char* kSequencerDevice = "/dev/snd/seq";

// Without the device alsa-lib and RtMidi would print their failure at every listing.
std::unique_ptr<RtMidiIn> makeClient(bool& failed)
{
    if (::access(kSequencerDevice, R_OK | W_OK) != 0)
        throw std::runtime_error("no ALSA sequencer");
    auto client = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, AlsaMidiInput::kClientName);
    client->setErrorCallback(noteError, &failed);
    return client;
}

// RtMidi names a port "client:port client-number:port-number". Ours are the clients "Pomelux"
// (our output, input and listing clients) and RtMidi's defaults.
bool isOurs(const std::string& port)
{
    return port.starts_with(std::string(AlsaMidiInput::kClientName) + ":") || port.starts_with("RtMidi");
}

void received(double, std::vector<unsigned char>* message, void* arrivals)
{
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
    std::vector<std::string> names;
    try {
        bool failed = false;
        auto client = makeClient(failed);
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = client->getPortName(i);
            // A port that went away between counting and naming reads as "".
            if (!name.empty() && !isOurs(name))
                names.push_back(std::move(name));
        }
    } catch (const std::exception&) {
        // No sequencer device: no sources.
    }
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
        client->setCallback(received, m_arrivals.get());
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count && !m_device; ++i) {
            if (client->getPortName(i) != source)
                continue;
            client->openPort(i, kPortName);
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

void AlsaMidiInput::close()
{
    if (!m_device)
        return;
    try {
        m_device->closePort();
    } catch (const std::exception&) {
    }
    m_device.reset();
}

}  // namespace pomelux
