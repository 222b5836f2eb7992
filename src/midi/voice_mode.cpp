#include "midi/voice_mode.h"

#include "midi/short_message.h"
#include "util/integer_text.h"

#include <string>

namespace pomelux {

namespace {

// The program text sits in the data byte: "$0000" + "7F" + "C0" is 0x7FC0, that is C0 7F.
std::uint32_t programChange(std::string_view programText, std::string_view status)
{
    const std::string text = "$0000" + std::string(programText) + std::string(status);
    return static_cast<std::uint32_t>(parseInteger(text));
}

}  // namespace

int voiceChannel(VoiceMode mode)
{
    switch (mode) {
    case VoiceMode::Miku:
        return 1;
    case VoiceMode::Instrument:
        return 2;
    case VoiceMode::Drum:
        return 10;
    }
    return 1;
}

VoiceSetting ReadVoiceMode(VoiceMode mode, std::string_view programText, DrumVariant variant)
{
    VoiceSetting setting;
    switch (mode) {
    case VoiceMode::Miku:
        setting.ProgramChangeMessage = programChange(programText, "C0");
        break;
    case VoiceMode::Instrument:
        setting.ProgramChangeMessage = programChange(programText, "C1");
        break;
    case VoiceMode::Drum:
        setting.ProgramChangeMessage =
            variant == DrumVariant::Fixed ? packShort(0xC9) : programChange(programText, "C9");
        break;
    }
    const auto channelStatus = static_cast<std::uint8_t>(0x90 + voiceChannel(mode) - 1);
    setting.NoteOnBase = packShort(channelStatus, 0x60, 0x64);
    return setting;
}

}  // namespace pomelux
