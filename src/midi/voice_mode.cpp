#include "midi/voice_mode.h"

#include "midi/short_message.h"
#include "util/integer_text.h"

#include <string>

namespace pomelux {

namespace {

constexpr std::int32_t kMaxProgram = kDataMax;

// The program text sits in the data byte: "$0000" + "7F" + "C0" is 0x7FC0, that is C0 7F. A
// number above 7F would reach the module as a status byte ("FF" is System Reset), so it is
// refused like a text that is not hexadecimal.
std::uint32_t programChange(std::string_view programText, std::string_view status)
{
    const std::string text = "$0000" + std::string(programText) + std::string(status);
    const std::int32_t packed = parseInteger(text);
    if ((packed >> 8) > kMaxProgram)
        throw ConversionError(programText);
    return static_cast<std::uint32_t>(packed);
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
        setting.ProgramChangeMessage = variant == DrumVariant::Fixed
                                           ? packShort(channelStatus(kProgramChange, voiceChannel(mode)))
                                           : programChange(programText, "C9");
        break;
    }
    setting.NoteOnBase = packShort(channelStatus(kNoteOn, voiceChannel(mode)), 0x60, 0x64);
    return setting;
}

}  // namespace pomelux
