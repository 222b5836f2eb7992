#pragma once

#include <cstdint>
#include <string_view>

namespace pomelux {

/// Which voice radio button is selected: "ミク", "楽器 (00-7F)" or "ドラム".
enum class VoiceMode { Miku, Instrument, Drum };

/// Performances always play drum kit 0; the keyboard piano and the serial pads use the number.
enum class DrumVariant { Fixed, Numbered };

struct VoiceSetting {
    std::uint32_t ProgramChangeMessage = 0;
    std::uint32_t NoteOnBase = 0;
};

/// The program change and note-on base of a voice, with `programText` read as hexadecimal.
/// Throws ConversionError when the text is not hexadecimal.
VoiceSetting ReadVoiceMode(VoiceMode mode, std::string_view programText, DrumVariant variant);

/// The MIDI channel (1..16) a voice plays on.
int voiceChannel(VoiceMode mode);

}  // namespace pomelux
