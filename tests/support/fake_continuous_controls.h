#pragma once

#include "perform/continuous_controls.h"

#include <array>
#include <string>

namespace pomelux::test {

/// The continuous-reading controls as plain values, at their start positions.
class FakeContinuousControls : public ContinuousControls {
public:
    int repeatCount(int phrase) const override { return repeatBars.at(static_cast<std::size_t>(phrase - 1)) + 1; }
    bool limitToFive() const override { return limited; }
    bool repeatAll() const override { return repeating; }
    int speedPosition() const override { return speed; }
    VoiceSetting readVoice(DrumVariant variant) const override { return ReadVoiceMode(voice, program, variant); }

    std::array<int, 5> repeatBars{};  // positions 0..3
    bool limited = false;
    bool repeating = false;
    int speed = kStartSpeed;
    VoiceMode voice = VoiceMode::Miku;
    std::string program = "00";
};

}  // namespace pomelux::test
