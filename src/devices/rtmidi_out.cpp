#include "devices/rtmidi_out.h"

#include "midi/short_message.h"

#include <RtMidi.h>

#include <exception>
#include <thread>

namespace pomelux {

namespace {

const std::vector<RtMidi::Api>& backends()
{
    static const std::vector<RtMidi::Api> apis = [] {
        std::vector<RtMidi::Api> compiled;
        RtMidi::getCompiledApi(compiled);
        std::vector<RtMidi::Api> wanted;
        for (RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK})
            for (RtMidi::Api have : compiled)
                if (have == api)
                    wanted.push_back(api);
        return wanted;
    }();
    return apis;
}

// Once an error callback is set, RtMidi reports its errors there instead of throwing them (a
// failed openVirtualPort or a JACK server that is not running leaves no other trace), so the
// callback is the only way to learn that an open failed. Warnings are not failures.
void noteError(RtMidiError::Type type, const std::string&, void* failed)
{
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        *static_cast<bool*>(failed) = true;
}

// Constructing the ALSA client throws when there is no sequencer device: the callback can only
// be set on a client that exists.
std::unique_ptr<RtMidiOut> makeClient(RtMidi::Api api, bool& failed)
{
    auto client = std::make_unique<RtMidiOut>(api, RtMidiOutput::kClientName);
    client->setErrorCallback(noteError, &failed);
    return client;
}

}  // namespace

RtMidiOutput::RtMidiOutput() = default;
RtMidiOutput::~RtMidiOutput() { close(); }

std::vector<std::string> RtMidiOutput::portNames()
{
    m_ports.clear();
    for (RtMidi::Api api : backends()) {
        try {
            bool failed = false;
            auto client = makeClient(api, failed);
            const unsigned count = client->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                std::string name = client->getPortName(i);
                // A port that went away between counting and naming reads as "".
                if (!name.empty())
                    m_ports.push_back({static_cast<int>(api), std::move(name)});
            }
        } catch (const std::exception&) {
            // This backend did not start (no sequencer device, no JACK server): no ports.
        }
    }
    std::vector<std::string> names;
    for (const Port& port : m_ports)
        names.push_back(port.name);
    return names;
}

void RtMidiOutput::open(int index)
{
    close();
    try {
        if (index == -1) {
            for (RtMidi::Api api : backends()) {
                try {
                    m_deviceFailed = false;
                    auto client = makeClient(api, m_deviceFailed);
                    client->openVirtualPort(kClientName);
                    // A client without its port would never drain its queue: RtMidi's JACK
                    // send then spins for ever once the queue is full.
                    if (!m_deviceFailed) {
                        m_device = std::move(client);
                        return;
                    }
                } catch (const std::exception&) {
                }
            }
            return;
        }
        if (index < 0 || static_cast<std::size_t>(index) >= m_ports.size())
            return;
        // Ports are found again by name: another program may have come or gone since the list
        // was made, and the numbering of the backend moves with it.
        const Port& wanted = m_ports[static_cast<std::size_t>(index)];
        m_deviceFailed = false;
        auto client = makeClient(static_cast<RtMidi::Api>(wanted.api), m_deviceFailed);
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (client->getPortName(i) == wanted.name) {
                client->openPort(i, kClientName);
                if (client->isPortOpen() && !m_deviceFailed)
                    m_device = std::move(client);
                return;
            }
        }
    } catch (const std::exception&) {
        m_device.reset();
    }
}

void RtMidiOutput::close()
{
    if (!m_device)
        return;
    try {
        // Closing waits for the backend to hand over what is still queued, so a reset sent just
        // before is not lost.
        m_device->closePort();
        // RtMidi 5.0 frees its JACK client's queue before it closes the client, and a process
        // cycle still under way then reads freed memory: a crash about one close in fifty on a
        // 32-frame server. Such a cycle is over long before this.
        if (m_device->getCurrentApi() == RtMidi::UNIX_JACK)
            std::this_thread::sleep_for(kJackCloseGrace);
    } catch (const std::exception&) {
    }
    m_device.reset();
}

void RtMidiOutput::reset()
{
    if (!m_device)
        return;
    for (int channel = 1; channel <= 16; ++channel) {
        const auto status = static_cast<unsigned char>(0xB0 + channel - 1);
        send({status, 0x78, 0x00});  // All Sound Off
        send({status, 0x7B, 0x00});  // All Notes Off
    }
}

void RtMidiOutput::sendShort(std::uint32_t packed)
{
    const auto bytes = shortMessageBytes(packed);
    if (!bytes.empty())
        send({bytes.begin(), bytes.end()});
}

void RtMidiOutput::sendSysEx(std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty())
        send({bytes.begin(), bytes.end()});
}

void RtMidiOutput::send(const std::vector<unsigned char>& bytes)
{
    if (!m_device)
        return;
    try {
        m_device->sendMessage(&bytes);
    } catch (const std::exception&) {
    }
}

}  // namespace pomelux
