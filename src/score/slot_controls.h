#pragma once

namespace pomelux {

/// The pitch, length and gap controls of the ten slots (numbered 1..10) and the phrase pause
/// bar: their positions are the values. Readers read them when they need them, never a copy.
class SlotControls {
public:
    static constexpr int kMaxPitchStep = 60;
    static constexpr int kMaxLength = 384;
    static constexpr int kMaxGap = 96;
    static constexpr int kMaxPhraseGap = 96;

    virtual ~SlotControls() = default;

    virtual int pitch(int slot) const = 0;
    virtual int length(int slot) const = 0;
    virtual int gap(int slot) const = 0;
    /// `TrackBar25`: the pause after each pass of the read-aloud, stored with a phrase.
    virtual int phraseGap() const = 0;

    /// Setting a position clamps it to the control's range and runs the control's change
    /// behaviour exactly when the position really changes, as a move by the user would.
    virtual void setPitch(int slot, int position) = 0;
    virtual void setLength(int slot, int position) = 0;
    virtual void setGap(int slot, int position) = 0;
    virtual void setPhraseGap(int position) = 0;
};

}  // namespace pomelux
