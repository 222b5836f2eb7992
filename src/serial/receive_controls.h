#pragma once

namespace pomelux {

/// The receive loop's controls, read live at the step that needs them.
class ReceiveControls {
public:
    virtual ~ReceiveControls() = default;
    /// `ScrollBar31`: the pause after every poll, in milliseconds (0..50).
    virtual int pollPause() const = 0;
    /// `CheckBox10`, "ﾌﾚｰｽﾞ読込時の発声": sing a phrase recalled by "A".."E".
    virtual bool singAfterRecall() const = 0;
    /// `RadioButton12` "残響" (true) or `RadioButton11` "残響無し" (false).
    virtual bool ringing() const = 0;
    /// `ScrollBar32`: how many passes a struck note rings (10..300).
    virtual int ringPasses() const = 0;
    /// `ScrollBar30`: the pause before "残響無し" cuts a struck note, in milliseconds (50..500).
    virtual int cutPause() const = 0;
    /// `Edit28` shows the character last handled.
    virtual void showReceived(char character) = 0;
};

}  // namespace pomelux
