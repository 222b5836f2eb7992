/*
 * Builds the MIDI messages behind the sound controls, as packed short messages or complete system
 * exclusive byte arrays, and checks typed numbers before they become data bytes.
 */
#include "sound/sound_messages.h"

#include "util/integer_text.h"

#include <string>

namespace pomelux {

namespace {

constexpr std::uint8_t kNrpnGroup = 0x70;  // the vibrato parameters

}  // namespace

DataByteError::DataByteError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a data byte (0..127)")
{
}

std::uint8_t parseDataByte(std::string_view text)
{
    const std::int32_t value = parseInteger(text);
    // Checked before narrowing: 256 cast to a byte first would become 0 and pass.
    if (value < 0 || value > kDataMax)
        throw DataByteError(text);
    return static_cast<std::uint8_t>(value);
}

std::array<std::uint32_t, 3> nrpnChange(int channel, std::uint8_t parameter, std::uint8_t value)
{
    // The order matters: the first two messages select the parameter that the data entry then
    // sets.
    return {controlChange(channel, kNrpnMsbController, kNrpnGroup), controlChange(channel, kNrpnLsbController, parameter),
            controlChange(channel, kDataEntryController, value)};
}

VariationMessage VariationTypeMessage(VariationType type)
{
    return xgParameterChange({0x02, 0x01, 0x40, type.msb, type.lsb});
}

std::array<std::uint8_t, kEqTypeMessageLength> EqTypeMessage(EqType type)
{
    return xgParameterChange({0x02, 0x40, 0x00, static_cast<std::uint8_t>(type)});
}

std::span<const std::uint8_t> systemMessageBytes(SystemMessage message)
{
    switch (message) {
    case SystemMessage::GmOn:
        return kGmSystemOn;
    case SystemMessage::GmOff:
        return kGmSystemOff;
    case SystemMessage::XgOn:
        // XG ON takes the return after the switch, which gives the function a result on every
        // path.
        break;
    }
    return kXgSystemOn;
}

}  // namespace pomelux
