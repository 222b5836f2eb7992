#pragma once

#include "perform/voice_source.h"

#include <string>

namespace pomelux::test {

/// The voice group as plain values: the selected voice and the program number field.
class FakeVoiceSource : public VoiceSource {
public:
    VoiceSetting readVoice(DrumVariant variant) const override { return ReadVoiceMode(mode, program, variant); }

    VoiceMode mode = VoiceMode::Miku;
    std::string program = "00";
};

}  // namespace pomelux::test
