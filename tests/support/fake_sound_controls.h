#pragma once

#include "sound/sound_controls.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace pomelux::test {

/// The sound bars as plain positions with their ranges and start values, their displays and
/// the typed fields. A position that really changes runs `onChange`, as a bar's valueChanged
/// runs its handler in the window.
class FakeSoundControls : public SoundControls {
public:
    FakeSoundControls()
    {
        for (const SoundBarSpec& spec : soundBars()) {
            m_positions.at(index(spec.bar)) = spec.initial;
            if (spec.showsValue)
                shown[spec.bar] = std::to_string(spec.initial);
        }
    }

    int position(SoundBar bar) const override { return m_positions.at(index(bar)); }
    void setPosition(SoundBar bar, int position) override
    {
        const SoundBarSpec& spec = soundBarSpec(bar);
        int& current = m_positions.at(index(bar));
        const int clamped = std::clamp(position, spec.min, spec.max);
        if (clamped == current)
            return;
        current = clamped;
        if (onChange)
            onChange(bar);
    }
    void showValue(SoundBar bar, int value) override { shown[bar] = std::to_string(value); }

    std::string controllerNumberText() const override { return shown.at(SoundBar::ControllerNumber); }
    std::string variationMsbText() const override { return msb; }
    std::string variationLsbText() const override { return lsb; }
    void setVariationTexts(const std::string& msbText, const std::string& lsbText) override
    {
        msb = msbText;
        lsb = lsbText;
    }

    /// What the user types into `Edit27`, which is also the controller number bar's display.
    void typeControllerNumber(const std::string& text) { shown[SoundBar::ControllerNumber] = text; }

    /// What each bar's display shows; the controller number bar's is the field `Edit27`.
    std::map<SoundBar, std::string> shown;
    std::string msb;
    std::string lsb;
    std::function<void(SoundBar)> onChange;

private:
    static std::size_t index(SoundBar bar) { return static_cast<std::size_t>(bar); }

    std::array<int, kSoundBarCount> m_positions{};
};

}  // namespace pomelux::test
