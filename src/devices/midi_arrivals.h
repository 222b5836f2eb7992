#pragma once

#include "devices/timed_midi_queue.h"
#include "keys/midi_input.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace pomelux {

/// What a MIDI input received, from the thread that receives it (JACK's process cycle, RtMidi's
/// thread) to the thread that drains it, without a lock and without allocating: each piece with
/// its arrival in a fixed queue, and an eventfd that is readable while something waits. What
/// does not fit is dropped and counted.
class MidiArrivals {
public:
    MidiArrivals();
    ~MidiArrivals();
    MidiArrivals(const MidiArrivals&) = delete;
    MidiArrivals& operator=(const MidiArrivals&) = delete;

    /// Receiving thread: queues the bytes; false, counted as dropped, when they do not fit.
    bool push(std::span<const std::uint8_t> bytes, DueTime arrived);
    /// Receiving thread: makes readyDescriptor() readable, once after a batch of pushes.
    void signal();
    /// Draining thread: hands over everything queued, in order, and clears the descriptor.
    void drain(const MidiInput::Receive& receive);
    /// Readable while something waits to be drained.
    int readyDescriptor() const { return m_ready; }
    /// Pieces dropped for want of room (or longer than the queue's slots) since the start.
    std::uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    TimedMidiQueue m_queue;
    std::atomic<std::uint64_t> m_dropped{0};
    int m_ready = -1;
};

}  // namespace pomelux
