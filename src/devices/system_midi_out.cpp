/*
 * Sends MIDI to one port at a time, found among several backends. portNames() stores each name
 * with its backend in m_ports, and open() takes an index into that stored list, or -1 for a port
 * of our own. m_open points to the backend in use, which m_backends owns; while it is null, the
 * sending methods do nothing. show() also checks a new list for the open port, which is one way
 * connectionLost() becomes true.
 */
#include "devices/system_midi_out.h"

#include "devices/alsa_midi_out.h"
#include "devices/jack_midi_out.h"
#include "devices/module_on_demand.h"
#include "midi/short_message.h"

#include <algorithm>
#include <array>

namespace pomelux {

namespace {

// The order counts: ports are listed in it, and open(-1) takes the first backend that can make a
// port.
std::vector<std::unique_ptr<MidiBackend>> systemBackends()
{
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(std::make_unique<AlsaMidiOut>());
    backends.push_back(std::make_unique<JackMidiOut>());
    backends.push_back(std::make_unique<ModuleOnDemand>());
    return backends;
}

}  // namespace

SystemMidiOut::SystemMidiOut() : SystemMidiOut(systemBackends()) {}

SystemMidiOut::SystemMidiOut(std::vector<std::unique_ptr<MidiBackend>> backends) : m_backends(std::move(backends)) {}

SystemMidiOut::~SystemMidiOut() { close(); }

std::vector<std::string> SystemMidiOut::portNames()
{
    show(listing()());
    std::vector<std::string> names;
    for (const Port& port : m_ports)
        names.push_back(port.name);
    return names;
}

// Works in two steps: each backend's listing() is called here, and the names are collected when
// the returned function runs. That function holds plain backend pointers, so it must not be run
// after this object is gone.
std::function<std::vector<SystemMidiOut::Port>()> SystemMidiOut::listing()
{
    std::vector<std::pair<MidiBackend*, std::function<std::vector<std::string>()>>> listings;
    for (const auto& backend : m_backends)
        listings.emplace_back(backend.get(), backend->listing());
    return [listings = std::move(listings)] {
        std::vector<Port> ports;
        for (const auto& [backend, list] : listings)
            for (std::string& name : list())
                ports.push_back({backend, std::move(name)});
        return ports;
    };
}

void SystemMidiOut::show(std::vector<Port> ports)
{
    m_ports = std::move(ports);
    // A port of our own has no m_openName and is never looked for in the list. Once set, the flag
    // stays until close(), even if the port is listed again.
    if (m_open && m_openName &&
        std::ranges::find(m_ports, *m_openName, &Port::name) == m_ports.end())
        m_openPortUnlisted = true;
}

void SystemMidiOut::open(int index)
{
    // Also clears the last failure, so openFailure tells of this attempt only. If the attempt
    // fails, nothing is open.
    close();
    if (index == -1) {
        for (const auto& backend : m_backends) {
            if (backend->openVirtual()) {
                m_open = backend.get();
                return;
            }
        }
        fail("Pomelux", OpenFailure{.cause = "no MIDI system could open a port of ours"});
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= m_ports.size()) {
        fail("port " + std::to_string(index), OpenFailure{.cause = "not in the last list of ports"});
        return;
    }
    // The backend finds the port again by name: another program may have come or gone since the
    // list was made, and the numbering moves with it.
    const Port& port = m_ports[static_cast<std::size_t>(index)];
    if (port.backend->open(port.name)) {
        m_open = port.backend;
        // A copy, because show() replaces m_ports while the port may still be open.
        m_openName = port.name;
    } else {
        fail(port.name, port.backend->openFailure());
    }
}

// Puts the port's name before the cause, as in "port 7: not in the last list of ports", and
// supplies a general cause when the backend gave none.
void SystemMidiOut::fail(const std::string& portName, std::optional<OpenFailure> failure)
{
    OpenFailure said = failure.value_or(OpenFailure{.cause = "the port could not be opened"});
    said.cause = portName + ": " + said.cause;
    m_openFailure = std::move(said);
}

bool SystemMidiOut::connectionLost() const { return m_open && (m_openPortUnlisted || m_open->connectionLost()); }

void SystemMidiOut::close()
{
    // The backend is closed while m_open still points to it; a second close() only clears what is
    // already clear.
    if (m_open)
        m_open->close();
    m_open = nullptr;
    m_openName.reset();
    m_openPortUnlisted = false;
    m_openFailure.reset();
}

void SystemMidiOut::reset()
{
    if (!m_open)
        return;
    // All 32 messages, two for each of 16 channels, share one due time.
    const DueTime now = std::chrono::steady_clock::now();
    for (int channel = 1; channel <= 16; ++channel) {
        const std::uint8_t status = channelStatus(kControlChange, channel);
        m_open->send(std::array<std::uint8_t, 3>{status, kAllSoundOff, 0x00}, now);
        m_open->send(std::array<std::uint8_t, 3>{status, kAllNotesOff, 0x00}, now);
    }
}

void SystemMidiOut::sendShort(std::uint32_t packed, DueTime due)
{
    const auto bytes = shortMessageBytes(packed);
    // A packed value that yields no bytes is dropped silently, as is anything sent while no port
    // is open.
    if (m_open && !bytes.empty())
        m_open->send(bytes, due);
}

void SystemMidiOut::sendSysEx(std::span<const std::uint8_t> bytes, DueTime due)
{
    if (m_open && !bytes.empty())
        m_open->send(bytes, due);
}

}  // namespace pomelux
