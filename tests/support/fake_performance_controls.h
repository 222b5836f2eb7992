#pragma once

#include "perform/performance_controls.h"

#include <string>

namespace pomelux::test {

/// The repeat box and the voice group as plain values.
class FakePerformanceControls : public PerformanceControls {
public:
    bool repeat() const override { return repeatTicked; }
    VoiceSetting readVoice(DrumVariant variant) const override { return ReadVoiceMode(voice, program, variant); }

    bool repeatTicked = false;
    VoiceMode voice = VoiceMode::Miku;
    std::string program = "00";
};

}  // namespace pomelux::test
