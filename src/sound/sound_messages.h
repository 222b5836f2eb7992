#pragma once

#include "midi/short_message.h"  // controlChange and the controllers, sent with these
#include "sound/variation_effect_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace pomelux {

/// The channels the three voices play on; device-wide controls go to each, in this order.
inline constexpr std::array<int, 3> kVoiceChannels{1, 2, 10};

/// Raised when a number meant for a data byte lies outside 0..127.
class DataByteError : public std::runtime_error {
public:
    explicit DataByteError(std::string_view text);
};

/// A typed number that goes into a message as a data byte: the program's integer conversion,
/// and 0..127 only, since a byte of 80..FF would be read as a status byte (or end a system
/// exclusive message early). Throws ConversionError or DataByteError.
std::uint8_t parseDataByte(std::string_view text);

/// NRPN 70/`parameter` and its data entry on one channel: Bn 63 70, Bn 62 pp, Bn 06 vv.
std::array<std::uint32_t, 3> nrpnChange(int channel, std::uint8_t parameter, std::uint8_t value);

inline constexpr std::size_t kVariationMessageLength = 10;
using VariationMessage = std::array<std::uint8_t, kVariationMessageLength>;

/// F0 43 10 4C 02 01 40 mm ll F7: the XG parameter change that selects the variation type.
VariationMessage VariationTypeMessage(VariationType type);

/// F0 43 10 4C 02 01 5A 01 7F F7, sent right after the type.
inline constexpr VariationMessage VariationFollowUpMessage = xgParameterChange({0x02, 0x01, 0x5A, 0x01, 0x7F});

/// The five EQ types of the EQ TYPE frame; the value is the type byte.
enum class EqType : std::uint8_t { Flat = 0, Jazz = 1, Pops = 2, Rock = 3, Classic = 4 };

inline constexpr std::size_t kEqTypeMessageLength = 9;

/// F0 43 10 4C 02 40 00 tt F7: the XG parameter change of the EQ type.
std::array<std::uint8_t, kEqTypeMessageLength> EqTypeMessage(EqType type);

/// The resets of the "GM ON", "GM OFF" and "XG ON" buttons.
enum class SystemMessage { GmOn, GmOff, XgOn };

/// GM ON F0 7E 7F 09 01 F7, GM OFF F0 7E 7F 09 02 F7, XG ON F0 43 10 4C 00 00 7E 00 F7.
std::span<const std::uint8_t> systemMessageBytes(SystemMessage message);

}  // namespace pomelux
