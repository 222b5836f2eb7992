#pragma once

#include "midi/midi_out.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pomelux {

class SlotControls;

/// "入力で記録": the played notes written into the Score's bars, one undoable step per note.
/// A note's pitch goes into its slot's pitch bar, folded by octaves into the bar's range. With
/// "長さも記録" the step waits for the key's release: it also writes the time the key was held
/// (not the pedal) into the slot's length, and the pause that led to this key into the gap of
/// the slot played before, all in the read-aloud's 5 ms units.
class ScoreRecorder {
public:
    /// Runs one edit as one undoable step (the session's EditSteps).
    using Step = std::function<void(const std::function<void()>& edit)>;

    ScoreRecorder(SlotControls& controls, Step step) : m_controls(controls), m_step(std::move(step)) {}

    bool recording = false;
    bool withLengths = false;

    /// Key `note` went down at `at` and sings slot `slot` (1..10).
    void keyDown(int slot, std::uint8_t note, DueTime at);
    /// Key `note` came up at `at`; nothing when its press was not recorded.
    void keyUp(std::uint8_t note, DueTime at);

    /// The pitch bar position of a note: its step below the bar's top note, folded into range.
    static int pitchPosition(std::uint8_t note);

private:
    struct PressedKey {
        int slot;
        std::uint8_t note;
        DueTime down;
        std::optional<int> previousGap;  // the pause before this key, for the previous slot
        int previousSlot;
    };

    SlotControls& m_controls;
    Step m_step;
    std::vector<PressedKey> m_pressed;
    int m_lastSlot = 0;           // the slot of the last released key; 0 before any
    std::optional<DueTime> m_lastUp;
};

}  // namespace pomelux
