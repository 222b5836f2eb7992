#pragma once

#include "midi/midi_vocabulary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace pomelux {

inline constexpr std::size_t kLyricMessageLength = 9;

/// F0 43 79 09 11 0A 00 code F7: the syllable the module sings at its next note-on.
constexpr std::array<std::uint8_t, kLyricMessageLength> LyricMessage(std::uint8_t phonemeCode)
{
    return moduleSysEx({0x0A, 0x00, phonemeCode});
}

/// Whether `bytes` are a LyricMessage, whatever its syllable.
constexpr bool isLyricMessage(std::span<const std::uint8_t> bytes)
{
    const auto pattern = LyricMessage(0);
    return bytes.size() == kLyricMessageLength && std::equal(pattern.begin(), pattern.begin() + 7, bytes.begin()) &&
           bytes.back() == pattern.back();
}

}  // namespace pomelux
