#pragma once

#include "piano/piano_controls.h"

#include <algorithm>
#include <string>

namespace pomelux::test {

/// The piano box, octave bar and note label as plain values; the bar shows the octave number on
/// a real change, as its change handler does.
class FakePianoControls : public PianoControls {
public:
    bool pianoTicked() const override { return ticked; }
    int octavePosition() const override { return octave; }
    void setOctavePosition(int position) override
    {
        const int clamped = std::clamp(position, kMinOctavePosition, kMaxOctavePosition);
        if (clamped == octave)
            return;
        octave = clamped;
        label = std::to_string(octaveNumber(octave));
    }
    void showNote(const std::string& name) override { label = name; }
    bool solfegeTicked() const override { return solfege; }

    bool ticked = true;
    int octave = kInitialOctavePosition;
    std::string label = "C4";
    bool solfege = false;
};

}  // namespace pomelux::test
