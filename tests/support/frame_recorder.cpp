/*
 * Records incoming JACK MIDI events and the clock of each cycle into preallocated arrays. The
 * process callback is their only writer: it fills an entry, then raises an atomic count, and the
 * reading methods look only below that count. On request a second thread connects new MIDI outputs
 * to the recorder, fed by the port registration callback through a queue under a mutex. The timing
 * methods find the cycles around two frames and compare their start times or xrun counts.
 */
#include "support/frame_recorder.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace pomelux::test {

namespace {

using Clock = std::chrono::steady_clock;

// How long a new port is tried.
constexpr auto kPatience = std::chrono::milliseconds(200);
// How long the server's report of an xrun may take to arrive after the cycle it concerns.
constexpr auto kXrunReport = std::chrono::milliseconds(50);

}  // namespace

std::string FrameRecorder::clientName() { return "PomeluxFrameRecorder-" + std::to_string(::getpid()); }

std::string FrameRecorder::portName() { return clientName() + ":" + kPortName; }

FrameRecorder::FrameRecorder(Connects connects) : m_patchbay(connects == Connects::EveryNewOutput)
{
    // JackNoStartServer makes this fail when no server runs, where libjack might otherwise start
    // one.
    m_client = jack_client_open(clientName().c_str(), JackNoStartServer, nullptr);
    if (!m_client)
        throw std::runtime_error("the frame recorder could not reach the JACK server");
    m_rate = jack_get_sample_rate(m_client);
    m_in = jack_port_register(m_client, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_on_shutdown(m_client, [](void* self) { static_cast<FrameRecorder*>(self)->m_serverGone = true; }, this);
    jack_set_xrun_callback(m_client, [](void* self) {
        ++static_cast<FrameRecorder*>(self)->m_xruns;
        return 0;
    }, this);
    // JACK wants callbacks set while the client is inactive, so all of them are registered before
    // jack_activate.
    jack_set_client_registration_callback(m_client, [](const char* name, int registered, void* arg) {
        auto& self = *static_cast<FrameRecorder*>(arg);
        if (registered && name != clientName())
            ++self.m_clientsRegistered;
    }, this);
    if (m_patchbay) {
        jack_set_port_registration_callback(m_client, [](jack_port_id_t port, int registered, void* self) {
            if (registered)
                static_cast<FrameRecorder*>(self)->noteNewPort(port);
        }, this);
        m_connector = std::thread([this] { connectNewPorts(); });
    }
    if (!m_in || jack_set_process_callback(m_client, process, this) != 0 || jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        throw std::runtime_error("the frame recorder could not start");
    }
}

FrameRecorder::~FrameRecorder()
{
    {
        // Set under the mutex so that the connector cannot test its condition, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_portsCame.notify_all();
    if (m_connector.joinable())
        m_connector.join();
    // libjack crashes on a client whose server died once another client was opened since: the
    // dead one is left as it is.
    if (m_serverGone)
        return;
    jack_deactivate(m_client);
    jack_client_close(m_client);
}

// libjack refuses calls to the server from its notification thread, so the callbacks hand new
// ports to a thread of the recorder's own, as a patchbay does.
void FrameRecorder::noteNewPort(std::uint32_t id)
{
    jack_port_t* port = jack_port_by_id(m_client, id);
    // Passes only MIDI outputs of other clients; the recorder's own input registers too and must
    // not be queued.
    if (!port || jack_port_is_mine(m_client, port) || !(jack_port_flags(port) & JackPortIsOutput) ||
        std::string(jack_port_type(port)) != JACK_DEFAULT_MIDI_TYPE)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_newPorts.emplace_back(jack_port_name(port));
    }
    m_portsCame.notify_all();
}

// A port registers before its client is active, and the server refuses to connect it until then;
// so, as a patchbay that is quick about it, keep trying for a while: the connection is made the
// moment the client's activation begins, before the client's own connect can follow.
void FrameRecorder::connectNewPorts()
{
    const std::string own = portName();
    std::unique_lock lock(m_mutex);
    while (true) {
        m_portsCame.wait(lock, [&] { return m_closing || !m_newPorts.empty(); });
        if (m_closing)
            return;
        const std::string port = std::move(m_newPorts.front());
        m_newPorts.pop_front();
        // Released while connecting, which can take up to 200 ms, so that noteNewPort() can queue
        // further ports without blocking the notification thread.
        lock.unlock();
        const auto giveUp = Clock::now() + kPatience;
        // Also ends when the port is already connected by someone else; such a connection is not
        // counted as the patchbay's.
        while (!m_closing && Clock::now() < giveUp && !jack_port_connected_to(m_in, port.c_str())) {
            if (jack_connect(m_client, port.c_str(), own.c_str()) == 0) {
                ++m_patchbayConnections;
                break;
            }
            std::this_thread::yield();
        }
        lock.lock();
    }
}

int FrameRecorder::process(std::uint32_t frames, void* arg)
{
    auto& self = *static_cast<FrameRecorder*>(arg);
    self.noteClock(frames);
    // The first frame of the cycle being processed. An event's time is its offset from there: a
    // cycle starting at 4096 with an event at 10 gives frame 4106.
    const jack_nframes_t cycleStart = jack_last_frame_time(self.m_client);
    void* buffer = jack_port_get_buffer(self.m_in, frames);
    const std::uint32_t events = jack_midi_get_event_count(buffer);
    std::size_t count = self.m_count.load(std::memory_order_relaxed);
    // Once all slots are taken, later events are dropped and the earlier ones stay as they are.
    for (std::uint32_t i = 0; i < events && count < kCapacity; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0)
            continue;
        Slot& slot = self.m_slots[count++];
        slot.frame = cycleStart + event.time;
        // The full size is kept even when fewer bytes are copied, so a message of 40 bytes has
        // length 40 and its first 32 bytes.
        slot.length = static_cast<std::uint32_t>(event.size);
        std::copy_n(event.buffer, std::min(event.size, kKeptBytes), slot.bytes);
    }
    // Release order publishes the slots filled above to a reader that loads the count with
    // acquire.
    self.m_count.store(count, std::memory_order_release);
    return 0;
}

void FrameRecorder::noteClock(std::uint32_t)
{
    jack_nframes_t first = 0;
    jack_time_t start = 0, next = 0;
    float periodUsecs = 0;
    const std::size_t count = m_cycleCount.load(std::memory_order_relaxed);
    if (count == kCycleCapacity || jack_get_cycle_times(m_client, &first, &start, &next, &periodUsecs) != 0)
        return;
    // Stores the xruns reported so far, so two cycles with different counts have a report between
    // them.
    m_cycles[count] = {first, start, m_xruns.load(std::memory_order_relaxed)};
    m_cycleCount.store(count + 1, std::memory_order_release);
}

bool FrameRecorder::waitFor(std::size_t count, std::chrono::milliseconds timeout) const
{
    // Polled, because the process callback only raises a count and neither locks nor notifies.
    const auto deadline = Clock::now() + timeout;
    while (m_count.load(std::memory_order_acquire) < count) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<FrameRecorder::Message> FrameRecorder::messages() const
{
    // Slots below this count are not written again, so they can be copied while recording goes on.
    const std::size_t count = m_count.load(std::memory_order_acquire);
    std::vector<Message> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Slot& slot = m_slots[i];
        const std::size_t kept = std::min<std::size_t>(slot.length, kKeptBytes);
        result.push_back({{slot.bytes, slot.bytes + kept}, slot.frame, slot.length});
    }
    return result;
}

// Negative when `to` lies before `from`. From 4294967290 to 10 is 16 frames, a third of a
// millisecond at 48000 Hz.
double FrameRecorder::msBetween(std::uint32_t from, std::uint32_t to) const
{
    // Frames count on in 32 bits and wrap: their differences are what is compared.
    return 1000.0 * static_cast<double>(static_cast<std::int32_t>(to - from)) / m_rate;
}

// Finds the last cycle that began at or before the frame: with cycles at 0, 64 and 128, frame 100
// gives the one at 64. A frame before the first cycle gives the first, one past the end the last.
// Callers make sure that at least one cycle is recorded. Distances are taken from the first
// cycle's frame, so the order holds across a wrap while they stay below 2^31 frames.
const FrameRecorder::Cycle& FrameRecorder::cycleOf(std::uint32_t frame) const
{
    const std::size_t count = m_cycleCount.load(std::memory_order_acquire);
    const Cycle* begin = m_cycles.get();
    const Cycle* after = std::upper_bound(begin, begin + count, frame, [&](std::uint32_t f, const Cycle& cycle) {
        return static_cast<std::int32_t>(f - begin->firstFrame) <
               static_cast<std::int32_t>(cycle.firstFrame - begin->firstFrame);
    });
    return after == begin ? *begin : *(after - 1);
}

double FrameRecorder::clockDriftMs(std::uint32_t from, std::uint32_t to) const
{
    if (m_cycleCount.load(std::memory_order_acquire) == 0)
        return 0;
    const Cycle& a = cycleOf(from);
    const Cycle& b = cycleOf(to);
    // Signed, so that `to` may lie before `from`. Starts 2000 microseconds apart for cycles 64
    // frames apart at 48000 Hz give 2.0 - 1.33, a drift of about 0.67 ms.
    const double reckonedMs = static_cast<double>(static_cast<std::int64_t>(b.startUsecs - a.startUsecs)) / 1000.0;
    return reckonedMs - msBetween(a.firstFrame, b.firstFrame);
}

std::uint32_t FrameRecorder::reportFrames() const
{
    // At 48000 Hz, 50 ms are 2400 frames.
    return static_cast<std::uint32_t>(m_rate * static_cast<double>(kXrunReport.count()) / 1000);
}

bool FrameRecorder::xrunAround(std::uint32_t from, std::uint32_t to) const
{
    if (m_cycleCount.load(std::memory_order_acquire) == 0)
        return false;
    // The later cycle may not be recorded yet, and cycleOf() then falls back on the newest one;
    // waitPastReports() on `to` beforehand avoids that.
    return cycleOf(to + reportFrames()).xruns != cycleOf(from - reportFrames()).xruns;
}

bool FrameRecorder::waitPastReports(std::uint32_t frame, std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    const std::uint32_t past = frame + reportFrames();
    while (true) {
        const std::size_t count = m_cycleCount.load(std::memory_order_acquire);
        // Strictly past, so the cycle that holds `past` is already recorded; the signed difference
        // keeps this right across a wrap.
        if (count > 0 && static_cast<std::int32_t>(m_cycles[count - 1].firstFrame - past) > 0)
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace pomelux::test
