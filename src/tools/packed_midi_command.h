#pragma once

#include "midi/midi_vocabulary.h"

#include <array>
#include <cstdint>
#include <string>

namespace pomelux {

/// An eleven-byte module command: F0 43 79 09 11, a command code, four arguments, F7.
using ToolCommand = std::array<std::uint8_t, 11>;

/// The four 7-bit bytes that carry a three-byte MIDI message.
using PackedBytes = std::array<std::uint8_t, 4>;

/// Index of the last argument byte (the packed velocity of a note-on).
constexpr std::size_t kLastArgument = 9;

/// The 24 bits of S D1 D2 right-aligned in the 28 bits of four 7-bit bytes.
constexpr PackedBytes packMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    const std::uint32_t v = (std::uint32_t{status} << 16) | (std::uint32_t{data1} << 8) | data2;
    return {static_cast<std::uint8_t>(v >> 21), static_cast<std::uint8_t>((v >> 14) & kDataMax),
            static_cast<std::uint8_t>((v >> 7) & kDataMax), static_cast<std::uint8_t>(v & kDataMax)};
}

/// F0 43 79 09 11 `code` a1 a2 a3 a4 F7.
constexpr ToolCommand toolCommand(std::uint8_t code, const PackedBytes& arguments)
{
    return moduleSysEx({code, arguments[0], arguments[1], arguments[2], arguments[3]});
}

/// The code of the command that makes the module execute a packed message.
inline constexpr std::uint8_t kPackedMidiCode = 0x0D;

constexpr ToolCommand PackedMidiCommand(const PackedBytes& packed) { return toolCommand(kPackedMidiCode, packed); }

/// A command is armed when its first byte is F0.
constexpr bool isArmed(const ToolCommand& command) { return command[0] == kSysExStart; }

/// "F0 43 79 09 11 0D b1 b2 b3 b4 F7": the conversion's result text.
std::string resultText(const ToolCommand& command);

/// The module command with code 0D and no arguments, sent last by "リセット" after XG System On.
inline constexpr ToolCommand kEmptyToolCommand = toolCommand(kPackedMidiCode, {0, 0, 0, 0});

}  // namespace pomelux
