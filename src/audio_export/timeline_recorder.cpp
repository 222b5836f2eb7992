/*
 * Keeps each message with its due time in milliseconds, on a clock that moves only when the
 * performance waits.
 */
#include "audio_export/timeline_recorder.h"

#include "midi/short_message.h"

namespace pomelux {

void TimelineRecorder::Clock::wait(int milliseconds)
{
    // Zero and negative waits leave the clock alone, so its time never runs backwards.
    if (milliseconds > 0)
        nowMs += milliseconds;
}

Pacer::Clock::time_point TimelineRecorder::Clock::timelineNow() const
{
    return Pacer::Clock::time_point(std::chrono::duration_cast<Pacer::Clock::duration>(
        std::chrono::duration<double, std::milli>(nowMs)));
}

namespace {

double msOf(DueTime due) { return std::chrono::duration<double, std::milli>(due.time_since_epoch()).count(); }

}  // namespace

void TimelineRecorder::Recorder::sendShort(std::uint32_t packed, DueTime due)
{
    std::vector<std::uint8_t> bytes = shortMessageBytes(packed);
    // A packed value that yields no bytes is dropped, so the timeline holds no empty message.
    if (!bytes.empty())
        messages.push_back({msOf(due), std::move(bytes)});
}

void TimelineRecorder::Recorder::sendSysEx(std::span<const std::uint8_t> bytes, DueTime due)
{
    if (!bytes.empty())
        messages.push_back({msOf(due), {bytes.begin(), bytes.end()}});
}

}  // namespace pomelux
