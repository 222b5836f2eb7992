#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace pomelux {

/// The largest data byte; a byte above it is a status byte.
inline constexpr std::uint8_t kDataMax = 0x7F;

constexpr bool isStatusByte(std::uint8_t byte) { return byte > kDataMax; }

/// The kinds of channel message: the high nibble of their status byte, the channel in the low.
inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kPolyPressure = 0xA0;
inline constexpr std::uint8_t kControlChange = 0xB0;
inline constexpr std::uint8_t kProgramChange = 0xC0;
inline constexpr std::uint8_t kChannelPressure = 0xD0;
inline constexpr std::uint8_t kPitchBend = 0xE0;

inline constexpr std::uint8_t kStatusKindMask = 0xF0;
inline constexpr std::uint8_t kChannelMask = 0x0F;

/// The system messages, F0 and up, that the program tells apart.
inline constexpr std::uint8_t kSysExStart = 0xF0;
inline constexpr std::uint8_t kTimeCodeQuarterFrame = 0xF1;
inline constexpr std::uint8_t kSongPosition = 0xF2;
inline constexpr std::uint8_t kSongSelect = 0xF3;
inline constexpr std::uint8_t kTuneRequest = 0xF6;
inline constexpr std::uint8_t kSysExEnd = 0xF7;
inline constexpr std::uint8_t kSystemReset = 0xFF;

constexpr std::uint8_t statusKind(std::uint8_t status) { return status & kStatusKindMask; }

constexpr bool isChannelStatus(std::uint8_t byte) { return isStatusByte(byte) && byte < kSysExStart; }

/// The status byte of a message of `kind` on a channel numbered 1..16.
constexpr std::uint8_t channelStatus(std::uint8_t kind, int channel)
{
    return static_cast<std::uint8_t>(kind | ((channel - 1) & kChannelMask));
}

/// The channel, 1..16, of a channel message's status byte.
constexpr int channelOf(std::uint8_t status) { return (status & kChannelMask) + 1; }

/// The controllers the program sends or follows.
inline constexpr std::uint8_t kModulationController = 1;
inline constexpr std::uint8_t kDataEntryController = 6;
inline constexpr std::uint8_t kVolumeController = 7;
inline constexpr std::uint8_t kExpressionController = 11;
inline constexpr std::uint8_t kReverbSendController = 91;
inline constexpr std::uint8_t kChorusSendController = 93;
inline constexpr std::uint8_t kEffectSendController = 94;  // the variation effect's send
inline constexpr std::uint8_t kNrpnLsbController = 0x62;
inline constexpr std::uint8_t kNrpnMsbController = 0x63;

/// The channel mode messages the program sends or follows: these controllers with value 0.
inline constexpr std::uint8_t kAllSoundOff = 120;
inline constexpr std::uint8_t kResetAllControllers = 121;
inline constexpr std::uint8_t kAllNotesOff = 123;

/// `parts` one after the other.
template <std::size_t... N>
constexpr std::array<std::uint8_t, (N + ...)> joined(const std::array<std::uint8_t, N>&... parts)
{
    std::array<std::uint8_t, (N + ...)> bytes{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return bytes;
}

/// What every system exclusive message of the module's own begins with: F0, the maker (43), the
/// module's device and model (79 09) and its command group (11).
inline constexpr std::array<std::uint8_t, 5> kModuleSysExHeader{kSysExStart, 0x43, 0x79, 0x09, 0x11};

/// What every XG parameter change begins with: F0, the maker (43), device 1 (10), the XG model (4C).
inline constexpr std::array<std::uint8_t, 4> kXgParameterHeader{kSysExStart, 0x43, 0x10, 0x4C};

/// A message of the module's own: the header, `body`, F7.
template <std::size_t N>
constexpr std::array<std::uint8_t, kModuleSysExHeader.size() + N + 1> moduleSysEx(const std::uint8_t (&body)[N])
{
    return joined(kModuleSysExHeader, std::to_array(body), std::array{kSysExEnd});
}

/// An XG parameter change: the header, `body` (the address's three bytes, then the data), F7.
template <std::size_t N>
constexpr std::array<std::uint8_t, kXgParameterHeader.size() + N + 1> xgParameterChange(const std::uint8_t (&body)[N])
{
    return joined(kXgParameterHeader, std::to_array(body), std::array{kSysExEnd});
}

/// The resets a General MIDI or XG module takes from every sender: GM System On and Off to every
/// device (7F), XG System On.
inline constexpr std::array<std::uint8_t, 6> kGmSystemOn{kSysExStart, 0x7E, 0x7F, 0x09, 0x01, kSysExEnd};
inline constexpr std::array<std::uint8_t, 6> kGmSystemOff{kSysExStart, 0x7E, 0x7F, 0x09, 0x02, kSysExEnd};
inline constexpr auto kXgSystemOn = xgParameterChange({0x00, 0x00, 0x7E, 0x00});

}  // namespace pomelux
