#include "devices/alsa_midi_out.h"

#include <RtMidi.h>

#include <exception>
#include <stdexcept>

#include <unistd.h>

namespace pomelux {

namespace {

// Once an error callback is set, RtMidi reports its errors there instead of throwing them (a
// failed openVirtualPort leaves no other trace), so the callback is the only way to learn that
// an open failed. Warnings are not failures.
void noteError(RtMidiError::Type type, const std::string&, void* failed)
{
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        *static_cast<bool*>(failed) = true;
}

constexpr const char* kSequencerDevice = "/dev/snd/seq";

// Constructing the client throws when there is no sequencer device: the callback can only be
// set on a client that exists. Without the device alsa-lib and RtMidi would print their failure
// to stderr at every listing, so the client is not even tried.
std::unique_ptr<RtMidiOut> makeClient(bool& failed)
{
    if (::access(kSequencerDevice, R_OK | W_OK) != 0)
        throw std::runtime_error("no ALSA sequencer");
    auto client = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, AlsaMidiOut::kClientName);
    client->setErrorCallback(noteError, &failed);
    return client;
}

std::vector<std::string> listPorts()
{
    std::vector<std::string> names;
    try {
        bool failed = false;
        auto client = makeClient(failed);
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = client->getPortName(i);
            // A port that went away between counting and naming reads as "".
            if (!name.empty())
                names.push_back(std::move(name));
        }
    } catch (const std::exception&) {
        // No sequencer device: no ports.
    }
    return names;
}

}  // namespace

AlsaMidiOut::AlsaMidiOut() = default;
AlsaMidiOut::~AlsaMidiOut() { close(); }

std::vector<std::string> AlsaMidiOut::portNames() { return listPorts(); }

std::function<std::vector<std::string>()> AlsaMidiOut::listing() { return listPorts; }

bool AlsaMidiOut::open(const std::string& name)
{
    close();
    try {
        m_deviceFailed = false;
        auto client = makeClient(m_deviceFailed);
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (client->getPortName(i) == name) {
                client->openPort(i, kClientName);
                if (client->isPortOpen() && !m_deviceFailed)
                    m_device = std::move(client);
                break;
            }
        }
    } catch (const std::exception&) {
        m_device.reset();
    }
    return m_device != nullptr;
}

bool AlsaMidiOut::openVirtual()
{
    close();
    try {
        m_deviceFailed = false;
        auto client = makeClient(m_deviceFailed);
        client->openVirtualPort(kClientName);
        if (!m_deviceFailed)
            m_device = std::move(client);
    } catch (const std::exception&) {
        m_device.reset();
    }
    return m_device != nullptr;
}

void AlsaMidiOut::close()
{
    if (!m_device)
        return;
    try {
        m_device->closePort();
    } catch (const std::exception&) {
    }
    m_device.reset();
}

void AlsaMidiOut::send(std::span<const std::uint8_t> bytes, DueTime)
{
    if (!m_device || bytes.empty())
        return;
    try {
        m_device->sendMessage(bytes.data(), bytes.size());
    } catch (const std::exception&) {
    }
}

}  // namespace pomelux
