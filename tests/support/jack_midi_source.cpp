/*
 * Plays batches of MIDI events into the JACK graph at chosen cycles and frames. The test's thread
 * hands over a batch with send(), and JACK's process thread works through it cycle by cycle,
 * noting each cycle's timing until the last event is out. Both sides share the batch, the position
 * in it and the cycle list under one mutex, which the process thread never waits for.
 */
#include "support/jack_midi_source.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <stdexcept>

#include <unistd.h>

namespace pomelux::test {

JackMidiSource::JackMidiSource()
{
    m_client = jack_client_open(clientName().c_str(), JackNoStartServer, nullptr);
    if (!m_client)
        throw std::runtime_error("the test's MIDI source could not open its JACK client");
    m_out = jack_port_register(m_client, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    m_cycles.reserve(1024);
    // The callback may run as soon as the client is active, so the port and the reserved list come
    // first. A throwing constructor runs no destructor, hence the close here.
    if (!m_out || jack_set_process_callback(m_client, process, this) != 0 || jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        throw std::runtime_error("the test's MIDI source could not start its port");
    }
}

JackMidiSource::~JackMidiSource()
{
    jack_deactivate(m_client);
    jack_client_close(m_client);
}

std::string JackMidiSource::clientName() { return "PomeluxSource-" + std::to_string(::getpid()); }

std::string JackMidiSource::portName() { return clientName() + ":" + kPortName; }

double JackMidiSource::sampleRate() const { return jack_get_sample_rate(m_client); }

std::uint32_t JackMidiSource::periodFrames() const { return jack_get_buffer_size(m_client); }

void JackMidiSource::send(std::vector<Event> events)
{
    // process() looks only at the front event, and JACK wants a cycle's events in frame order.
    // Events at the same frame keep the order they were given in.
    std::ranges::stable_sort(events, [](const Event& a, const Event& b) {
        return a.cycle != b.cycle ? a.cycle < b.cycle : a.offset < b.offset;
    });
    std::lock_guard lock(m_mutex);
    m_events = std::move(events);
    m_next = 0;
    m_cycles.clear();
    m_sent = m_events.empty();
}

std::vector<JackMidiSource::Cycle> JackMidiSource::cycles() const
{
    std::lock_guard lock(m_mutex);
    return m_cycles;
}

bool JackMidiSource::hasPort(const std::string& name) const { return jack_port_by_name(m_client, name.c_str()); }

bool JackMidiSource::connected(const std::string& port, const std::string& other) const
{
    jack_port_t* found = jack_port_by_name(m_client, port.c_str());
    return found && jack_port_connected_to(found, other.c_str());
}

int JackMidiSource::process(std::uint32_t frames, void* self)
{
    auto& source = *static_cast<JackMidiSource*>(self);
    void* buffer = jack_port_get_buffer(source.m_out, frames);
    jack_midi_clear_buffer(buffer);
    std::unique_lock lock(source.m_mutex, std::try_to_lock);
    if (!lock || source.m_sent)
        return 0;
    Cycle cycle;
    jack_time_t next = 0;
    float periodUsecs = 0;
    jack_get_cycle_times(source.m_client, &cycle.firstFrame, &cycle.startUsecs, &next, &periodUsecs);
    if (source.m_cycles.size() < source.m_cycles.capacity())
        source.m_cycles.push_back(cycle);
    // Counts recorded cycles, not elapsed ones: a cycle missed because the lock was held uses up
    // no index, so its events go later instead of being skipped.
    const std::size_t index = source.m_cycles.size() - 1;
    for (; source.m_next < source.m_events.size() && source.m_events[source.m_next].cycle == index; ++source.m_next) {
        const Event& event = source.m_events[source.m_next];
        // An offset past the period lands on its last frame: 40 in a period of 32 goes at 31.
        jack_midi_event_write(buffer, std::min(event.offset, frames - 1), event.bytes.data(), event.bytes.size());
    }
    if (source.m_next == source.m_events.size())
        source.m_sent = true;
    return 0;
}

}  // namespace pomelux::test
