#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pomelux {

/// A packed short message: status in bits 0..7, data 1 in bits 8..15, data 2 in bits 16..23.
constexpr std::uint32_t packShort(std::uint8_t status, std::uint8_t data1 = 0, std::uint8_t data2 = 0)
{
    return status | (std::uint32_t{data1} << 8) | (std::uint32_t{data2} << 16);
}

/// Controller 123 on a channel numbered 1..16.
constexpr std::uint32_t allNotesOff(int channel)
{
    return packShort(static_cast<std::uint8_t>(0xB0 + channel - 1), 0x7B, 0x00);
}

constexpr std::uint8_t statusOf(std::uint32_t packed) { return packed & 0xFF; }

/// How many bytes the message with this status byte has on the wire (0: not a status byte).
constexpr std::size_t shortMessageLength(std::uint8_t status)
{
    if (status < 0x80)
        return 0;
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        if (status == 0xF1 || status == 0xF3)
            return 2;
        if (status == 0xF2)
            return 3;
        return status >= 0xF6 ? 1 : 0;
    default:
        return 3;
    }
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
