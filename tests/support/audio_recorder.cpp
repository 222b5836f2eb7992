/*
 * Captures another JACK client's output with timestamps, so tests can convert between steady-clock
 * times and sample positions. JACK calls process on its own thread, which appends samples and
 * cycle starts to buffers allocated before activation. The test thread polls atomic counters to
 * wait, then copies what is published into a Recording. A test connects with listenTo, waits with
 * waitUntilHeard, and then takes the recording.
 */
#include "support/audio_recorder.h"

#include <jack/jack.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace pomelux::test {

namespace {
// Only bounds a wait that went wrong: a server runs a cycle every few milliseconds.
constexpr auto kCycleGuard = std::chrono::seconds(10);
// How long a recorder whose server may have gone waits for a cycle before it takes it for dead.
constexpr auto kAliveTimeout = std::chrono::milliseconds(500);
}  // namespace

AudioRecorder::AudioRecorder(std::chrono::seconds capacity)
{
    m_client = jack_client_open(kClientName, JackNoStartServer, nullptr);
    if (!m_client)
        throw std::runtime_error("the audio recorder could not reach the JACK server");
    m_rate = jack_get_sample_rate(m_client);
    m_capacity = static_cast<std::size_t>(m_rate * double(capacity.count()));
    m_samples = std::make_unique<float[]>(m_capacity);
    // Room for one entry per 16 frames: 20 s at 48000 Hz is 960000 samples and 60001 cycles. With
    // shorter cycles the entries can run out before the samples do, which also ends recording.
    m_cycleCapacity = m_capacity / 16 + 1;
    m_cycles = std::make_unique<Recording::Cycle[]>(m_cycleCapacity);
    m_in = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_on_shutdown(m_client, [](void* self) { static_cast<AudioRecorder*>(self)->m_serverGone = true; }, this);
    // Activation comes last because process may run at once and uses the port and both buffers.
    if (!m_in || jack_set_process_callback(m_client, process, this) != 0 || jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        throw std::runtime_error("the audio recorder could not start");
    }
}

AudioRecorder::~AudioRecorder()
{
    // libjack crashes on a client whose server died once another client was opened since: the
    // dead one is left as it is, also when its server was killed a moment ago and has not said so.
    if (m_serverGone || !waitForCycles(2, kAliveTimeout))
        return;
    // The callback has to stop before the members are destroyed, since it writes into their
    // buffers.
    jack_deactivate(m_client);
    jack_client_close(m_client);
}

int AudioRecorder::listenTo(const std::string& client)
{
    int connected = 0;
    // The anchor and colon keep "synth" from also matching "mysynth:out" or "synth2:out".
    const std::string pattern = "^" + client + ":";
    if (const char** ports = jack_get_ports(m_client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput)) {
        for (const char** port = ports; *port; ++port)
            connected += jack_connect(m_client, *port, jack_port_name(m_in)) == 0 ? 1 : 0;
        jack_free(ports);
    }
    // A connection takes effect from the cycle after the one that saw it made.
    waitForCycles(2, kCycleGuard);
    return connected;
}

bool AudioRecorder::waitForCycles(std::size_t cycles, std::chrono::milliseconds guard) const
{
    const auto deadline = Clock::now() + guard;
    // Counts cycles run, not cycles recorded, so the wait still works once the buffer is full.
    const std::size_t until = m_cyclesRun.load(std::memory_order_acquire) + cycles;
    while (m_cyclesRun.load(std::memory_order_acquire) < until) {
        if (m_serverGone || Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool AudioRecorder::waitUntilHeard(Clock::time_point at) const
{
    // `at` may lie in the future, so the guard starts from whichever is later, now or `at`.
    const auto deadline = std::max(Clock::now(), at) + kCycleGuard;
    auto covered = [&] {
        const std::size_t cycles = m_cycleCount.load(std::memory_order_acquire);
        // A cycle starting after `at` means the one containing `at` is finished, with its samples
        // already published.
        return cycles > 0 && m_cycles[cycles - 1].start > at;
    };
    while (!covered()) {
        if (m_serverGone || Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> AudioRecorder::connectionsOf(const std::string& port) const
{
    std::vector<std::string> names;
    jack_port_t* found = jack_port_by_name(m_client, port.c_str());
    if (!found)
        return names;
    // Unlike jack_port_get_connections, this call also works for ports owned by other clients.
    if (const char** connections = jack_port_get_all_connections(m_client, found)) {
        for (const char** name = connections; *name; ++name)
            names.emplace_back(*name);
        jack_free(connections);
    }
    return names;
}

int AudioRecorder::process(unsigned frames, void* arg)
{
    auto& self = *static_cast<AudioRecorder*>(arg);
    // The cycle's start on the steady clock: JACK's own clock may have another origin.
    const auto now = Clock::now();
    const jack_time_t jackNow = jack_get_time();
    const jack_time_t cycleStart = jack_frames_to_time(self.m_client, jack_last_frame_time(self.m_client));
    // Moves back from now by the time already spent in the cycle: 300 µs in, start is now minus
    // 300 µs. The times are unsigned, so the comparison prevents wraparound.
    const auto start = now - std::chrono::microseconds(jackNow > cycleStart ? jackNow - cycleStart : 0);

    self.m_cyclesRun.fetch_add(1, std::memory_order_release);
    const std::size_t written = self.m_frames.load(std::memory_order_relaxed);
    const std::size_t cycle = self.m_cycleCount.load(std::memory_order_relaxed);
    // The last cycle may fit only in part: with 100 places left, a 256-frame cycle stores 100.
    const std::size_t count = std::min<std::size_t>(frames, self.m_capacity - written);
    if (count == 0 || cycle == self.m_cycleCapacity)
        return 0;
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self.m_in, frames));
    std::copy_n(in, count, self.m_samples.get() + written);
    self.m_cycles[cycle] = {written, start};
    // Published only after the entry is filled, so a reader that acquires the count sees complete
    // entries.
    self.m_cycleCount.store(cycle + 1, std::memory_order_release);
    self.m_frames.store(written + count, std::memory_order_release);
    return 0;
}

AudioRecorder::Recording AudioRecorder::recording() const
{
    Recording recording;
    recording.sampleRate = m_rate;
    // The newest cycle may be listed before its samples are counted; those of the cycles before it
    // are already included.
    const std::size_t cycles = m_cycleCount.load(std::memory_order_acquire);
    const std::size_t frames = m_frames.load(std::memory_order_acquire);
    recording.cycles.assign(m_cycles.get(), m_cycles.get() + cycles);
    recording.samples.assign(m_samples.get(), m_samples.get() + frames);
    return recording;
}

std::size_t AudioRecorder::Recording::frameAt(Clock::time_point at) const
{
    const auto after = std::upper_bound(cycles.begin(), cycles.end(), at,
                                        [](Clock::time_point t, const Cycle& c) { return t < c.start; });
    if (after == cycles.begin())
        return 0;
    const Cycle& cycle = *std::prev(after);
    // Counts on from the cycle's first sample: 5 ms into a cycle at frame 4800, at 48000 Hz, gives
    // 4800 + 240 = 5040.
    const double since = std::chrono::duration<double>(at - cycle.start).count() * sampleRate;
    return std::min(samples.size(), cycle.frame + static_cast<std::size_t>(since));
}

AudioRecorder::Clock::time_point AudioRecorder::Recording::timeOf(std::size_t frame) const
{
    const auto after = std::upper_bound(cycles.begin(), cycles.end(), frame,
                                        [](std::size_t f, const Cycle& c) { return f < c.frame; });
    // Needs at least one recorded cycle. A frame past the last cycle's start is timed from that
    // cycle at the nominal rate, without clamping.
    const Cycle& cycle = after == cycles.begin() ? cycles.front() : *std::prev(after);
    const double seconds = (double(frame) - double(cycle.frame)) / sampleRate;
    return cycle.start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace pomelux::test
