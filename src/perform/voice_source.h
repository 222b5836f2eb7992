#pragma once

#include "midi/voice_mode.h"

namespace pomelux {

/// The voice group as it stands now.
class VoiceSource {
public:
    virtual ~VoiceSource() = default;
    /// ProgramChangeMessage and NoteOnBase of the selected voice; throws when `Edit24` is not
    /// hexadecimal.
    virtual VoiceSetting readVoice(DrumVariant variant) const = 0;
};

}  // namespace pomelux
