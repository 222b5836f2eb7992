/*
 * Sends MIDI through one ALSA port, either connected to a named destination or virtual, for others
 * to connect to. Both ways of opening close the current port first and keep the new client only if
 * no error was flagged, so a non-null m_device means the open succeeded.
 */
#include "devices/alsa_midi_out.h"

#include "devices/rtmidi_client.h"

#include <RtMidi.h>

#include <exception>
#include <stdexcept>

namespace pomelux {

namespace {

std::unique_ptr<RtMidiOut> makeClient(bool& failed) { return makeAlsaClient<RtMidiOut>(AlsaMidiOut::kClientName, failed); }

std::vector<std::string> listPorts() { return alsaPortNames<RtMidiOut>(AlsaMidiOut::kClientName); }

}  // namespace

AlsaMidiOut::AlsaMidiOut() = default;
AlsaMidiOut::~AlsaMidiOut() { close(); }

std::vector<std::string> AlsaMidiOut::portNames() { return listPorts(); }

// The returned function uses nothing of this object, so it may still run after the object is gone.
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
                // Only the first port of that name is tried; leaving here also avoids using client
                // after the move.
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
        // isPortOpen() is not asked here, since RtMidi reports only openPort() connections through
        // it.
        if (!m_deviceFailed)
            m_device = std::move(client);
    } catch (const std::exception&) {
        m_device.reset();
    }
    return m_device != nullptr;
}

void AlsaMidiOut::close() { closeAlsaClient(m_device); }

// The due time is ignored: bytes go out when this is called.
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
