#include "audio_export/timeline_recorder.h"

#include "midi/short_message.h"

namespace pomelux {

void TimelineRecorder::Clock::wait(int milliseconds)
{
    if (milliseconds > 0)
        nowMs += milliseconds;
}

void TimelineRecorder::Recorder::sendShort(std::uint32_t packed)
{
    std::vector<std::uint8_t> bytes = shortMessageBytes(packed);
    if (!bytes.empty())
        messages.push_back({clock.nowMs, std::move(bytes)});
}

void TimelineRecorder::Recorder::sendSysEx(std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty())
        messages.push_back({clock.nowMs, {bytes.begin(), bytes.end()}});
}

}  // namespace pomelux
