#pragma once

#include "midi/midi_vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pomelux {

/// A packed short message: status in bits 0..7, data 1 in bits 8..15, data 2 in bits 16..23.
constexpr std::uint32_t packShort(std::uint8_t status, std::uint8_t data1 = 0, std::uint8_t data2 = 0)
{
    return status | (std::uint32_t{data1} << 8) | (std::uint32_t{data2} << 16);
}

/// Bn cc vv on a channel numbered 1..16.
constexpr std::uint32_t controlChange(int channel, std::uint8_t controller, std::uint8_t value)
{
    return packShort(channelStatus(kControlChange, channel), controller, value);
}

constexpr std::uint32_t allNotesOff(int channel) { return controlChange(channel, kAllNotesOff, 0); }

/// 90 48 64: note 72 at velocity 100 on channel 1, the note a kana's preview is sung at.
inline constexpr std::uint32_t kPreviewNoteOn = packShort(channelStatus(kNoteOn, 1), 72, 100);

constexpr std::uint8_t statusOf(std::uint32_t packed) { return packed & 0xFF; }

/// How many bytes the message with this status byte has on the wire (0: not a status byte).
constexpr std::size_t shortMessageLength(std::uint8_t status)
{
    if (!isStatusByte(status))
        return 0;
    if (isChannelStatus(status)) {
        const std::uint8_t kind = statusKind(status);
        return kind == kProgramChange || kind == kChannelPressure ? 2 : 3;
    }
    if (status == kTimeCodeQuarterFrame || status == kSongSelect)
        return 2;
    if (status == kSongPosition)
        return 3;
    return status >= kTuneRequest ? 1 : 0;
}

/// The wire bytes of a packed short message, as a driver would send them.
inline std::vector<std::uint8_t> shortMessageBytes(std::uint32_t packed)
{
    const std::size_t length = shortMessageLength(statusOf(packed));
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < length; ++i)
        bytes.push_back(static_cast<std::uint8_t>(packed >> (8 * i)));
    return bytes;
}

}  // namespace pomelux
