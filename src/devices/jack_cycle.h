#pragma once

#include <jack/jack.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace pomelux {

std::int64_t steadyNanoseconds(std::chrono::steady_clock::time_point at);

/// The process cycle being run, on the steady clock.
struct JackCycle {
    jack_nframes_t frames = 0;
    bool timed = false;  // false while the server's clock is not yet running
    double startNs = 0;  // when its first frame was due
    double frameNs = 0;

    /// The frame of this cycle at which a message due at `dueNs` goes: the frame of that time one
    /// period later, 0 for one that is late, nothing for one due in a later cycle.
    std::optional<jack_nframes_t> frameOf(std::int64_t dueNs) const;
    /// When the cycle's frame `offset` was, on the steady clock; now while the cycle is not timed.
    std::chrono::steady_clock::time_point timeOf(jack_nframes_t offset) const;
};

/// Reads each cycle's timing from the server for a client's process callback. JACK keeps time on
/// a clock of its own, so the two clocks are compared at every cycle; only that callback may use it.
class JackCycleClock {
public:
    JackCycle cycle(jack_client_t* client, jack_nframes_t frames);

private:
    void compareClocks();

    // JACK's clock less the steady clock, in nanoseconds.
    std::optional<std::int64_t> m_jackAheadNs;
};

}  // namespace pomelux
