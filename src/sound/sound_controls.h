#pragma once

#include "sound/sound_bars.h"

#include <string>

namespace pomelux {

/// The sound controls' bars, their value displays and the text fields the commands read: the
/// controls are the state, read when a command needs them.
class SoundControls {
public:
    virtual ~SoundControls() = default;

    virtual int position(SoundBar bar) const = 0;
    /// Clamps to the bar's range; the bar's change runs exactly when the position really changes,
    /// as a move by the user would.
    virtual void setPosition(SoundBar bar, int position) = 0;
    /// Writes `value` as decimal text where the bar shows it: its label, or for the controller
    /// number bar the number field `Edit27`.
    virtual void showValue(SoundBar bar, int value) = 0;

    /// `Edit27`: the free controller's number as typed.
    virtual std::string controllerNumberText() const = 0;

    /// `Edit2` and `Edit3`: the variation type as typed, in decimal.
    virtual std::string variationMsbText() const = 0;
    virtual std::string variationLsbText() const = 0;
    virtual void setVariationTexts(const std::string& msb, const std::string& lsb) = 0;
};

}  // namespace pomelux
