#include "sound/sound_messages.h"

#include "midi/short_message.h"
#include "util/integer_text.h"

#include <string>

namespace pomelux {

namespace {

constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kNrpnMsb = 0x63;
constexpr std::uint8_t kNrpnLsb = 0x62;
constexpr std::uint8_t kDataEntry = 0x06;
constexpr std::uint8_t kNrpnGroup = 0x70;  // the vibrato parameters

constexpr std::uint8_t kGmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
constexpr std::uint8_t kGmOff[] = {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7};
constexpr std::uint8_t kXgOn[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

}  // namespace

DataByteError::DataByteError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a data byte (0..127)")
{
}

std::uint8_t parseDataByte(std::string_view text)
{
    const std::int32_t value = parseInteger(text);
    if (value < 0 || value > 0x7F)
        throw DataByteError(text);
    return static_cast<std::uint8_t>(value);
}

std::uint32_t controlChange(int channel, std::uint8_t controller, std::uint8_t value)
{
    return packShort(static_cast<std::uint8_t>(kControlChange + channel - 1), controller, value);
}

std::array<std::uint32_t, 3> nrpnChange(int channel, std::uint8_t parameter, std::uint8_t value)
{
    return {controlChange(channel, kNrpnMsb, kNrpnGroup), controlChange(channel, kNrpnLsb, parameter),
            controlChange(channel, kDataEntry, value)};
}

VariationMessage VariationTypeMessage(VariationType type)
{
    return {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x40, type.msb, type.lsb, 0xF7};
}

std::array<std::uint8_t, kEqTypeMessageLength> EqTypeMessage(EqType type)
{
    return {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x40, 0x00, static_cast<std::uint8_t>(type), 0xF7};
}

std::span<const std::uint8_t> systemMessageBytes(SystemMessage message)
{
    switch (message) {
    case SystemMessage::GmOn:
        return kGmOn;
    case SystemMessage::GmOff:
        return kGmOff;
    case SystemMessage::XgOn:
        break;
    }
    return kXgOn;
}

}  // namespace pomelux
