#include "devices/jack_cycle.h"

#include <algorithm>
#include <cmath>

namespace pomelux {

std::int64_t steadyNanoseconds(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

namespace {

std::int64_t steadyNs() { return steadyNanoseconds(std::chrono::steady_clock::now()); }

// Two readings of the steady clock further apart than this were interrupted between them.
constexpr std::int64_t kClockReadingSpreadNs = 20'000;

}  // namespace

std::optional<jack_nframes_t> JackCycle::frameOf(std::int64_t dueNs) const
{
    if (!timed)
        return 0;
    const double frame = std::floor((static_cast<double>(dueNs) - startNs) / frameNs + 0.5) + frames;
    if (frame >= frames)
        return std::nullopt;
    return frame > 0 ? static_cast<jack_nframes_t>(frame) : 0;
}

std::chrono::steady_clock::time_point JackCycle::timeOf(jack_nframes_t offset) const
{
    if (!timed)
        return std::chrono::steady_clock::now();
    const auto ns = static_cast<std::int64_t>(std::llround(startNs + frameNs * offset));
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

// jack_get_time reads CLOCK_MONOTONIC_RAW, which runs apart from the steady clock at the rate NTP
// corrects. A comparison that was interrupted between its readings is not trusted; the last good
// one stays.
void JackCycleClock::compareClocks()
{
    const std::int64_t before = steadyNs();
    const auto jackNs = static_cast<std::int64_t>(jack_get_time()) * 1000 + 500;  // the middle of its microsecond
    const std::int64_t after = steadyNs();
    if (after - before <= kClockReadingSpreadNs || !m_jackAheadNs)
        m_jackAheadNs = jackNs - (before + after) / 2;
}

JackCycle JackCycleClock::cycle(jack_client_t* client, jack_nframes_t frames)
{
    jack_nframes_t firstFrame = 0;
    jack_time_t start = 0, next = 0;
    float periodUsecs = 0;
    if (jack_get_cycle_times(client, &firstFrame, &start, &next, &periodUsecs) != 0 || next <= start)
        return {.frames = frames};
    compareClocks();
    // jack2's estimate of the cycle's start follows the wake-ups slowly and in whole microseconds:
    // on a loaded machine, after an xrun, it was seen up to a millisecond after the moment its own
    // callback ran, which would leave every message sent in the period before as late. A cycle
    // never begins after its callback has.
    const double reckonedNs = static_cast<double>(start) * 1000 - static_cast<double>(*m_jackAheadNs);
    return {.frames = frames,
            .timed = true,
            .startNs = std::min(reckonedNs, static_cast<double>(steadyNs())),
            .frameNs = static_cast<double>(next - start) * 1000 / frames};
}

}  // namespace pomelux
