#pragma once

#include <string>

namespace pomelux {

/// The keyboard piano's controls: "ｷｰﾎﾞｰﾄﾞ鍵盤" `CheckBox11`, the octave bar `ScrollBar33` and the
/// note label `Label18`, and "ドレミ表示" `CheckBox1`, which names the notes.
class PianoControls {
public:
    static constexpr int kMinOctavePosition = 1;
    static constexpr int kMaxOctavePosition = 5;
    static constexpr int kInitialOctavePosition = 2;

    virtual ~PianoControls() = default;

    /// Whether "ｷｰﾎﾞｰﾄﾞ鍵盤" is ticked.
    virtual bool pianoTicked() const = 0;
    /// The octave bar: position p puts Z on note 96 − 12p.
    virtual int octavePosition() const = 0;
    /// Clamps to 1..5; when the position really changes, the label shows the octave number.
    virtual void setOctavePosition(int position) = 0;
    /// Sets `Label18`'s text.
    virtual void showNote(const std::string& name) = 0;
    /// Whether notes are named in solfege ("ド4") rather than by letter ("C4").
    virtual bool solfegeTicked() const = 0;
};

/// The octave number shown for an octave bar position: 5 at the top (1) down to 1 at the bottom (5).
constexpr int octaveNumber(int position) { return position > 6 ? position - 6 : 6 - position; }

}  // namespace pomelux
