#pragma once

#include <array>
#include <cstdint>

namespace pomelux {

inline constexpr std::size_t kLyricMessageLength = 9;

/// F0 43 79 09 11 0A 00 code F7: the syllable the module sings at its next note-on.
constexpr std::array<std::uint8_t, kLyricMessageLength> LyricMessage(std::uint8_t phonemeCode)
{
    return {0xF0, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, phonemeCode, 0xF7};
}

}  // namespace pomelux
