#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pomelux {

/// The bars of the sound controls; their positions are the values sent.
enum class SoundBar {
    EffectAmount,      // the variation effect's send level
    Reverb,
    Chorus,
    Vibrato,           // vibrato depth
    VibratoRate,
    VibratoType,
    Volume,
    ControllerValue,   // the free controller's value
    ControllerNumber,  // picks the free controller's number
};

/// What a bar's change sends.
enum class BarMessage {
    Controller,          // Bn cc vv, vv the position
    Nrpn,                // Bn 63 70, Bn 62 pp, Bn 06 vv
    InvertedController,  // Bn cc vv, vv = 127 − position: the bar's top is loudest
    TypedController,     // Bn cc vv, cc the typed controller number read afresh for each channel
    ChoosesController,   // nothing of its own: the value bar goes to 0, the number is shown
};

/// One sound bar: its range, its position at start (and after a connect, for the effect bars),
/// what its change sends, and whether the change shows the position afterwards.
struct SoundBarSpec {
    SoundBar bar;
    int min;
    int max;
    int initial;
    BarMessage message;
    std::uint8_t number;  // the controller, or the NRPN parameter
    bool showsValue;
};

/// The row of `bar` in the table of sound bars.
const SoundBarSpec& soundBarSpec(SoundBar bar);

inline constexpr std::size_t kSoundBarCount = 9;

/// Every sound bar, in the order of SoundBar.
const std::array<SoundBarSpec, kSoundBarCount>& soundBars();

/// The short messages of a bar's change at `position`: channel 1's first, then channel 2's, then
/// channel 10's. `typedController` is called once per channel, for the free controller only.
std::vector<std::uint32_t> soundBarMessages(const SoundBarSpec& bar, int position,
                                            const std::function<std::uint8_t()>& typedController);

struct BarReset {
    SoundBar bar;
    int position;
};

/// What a connect moves, in this order: the five bars of the effect panel.
inline constexpr std::array<BarReset, 5> kConnectResets{{
    // bar                     position
    {SoundBar::Reverb, 0},
    {SoundBar::Chorus, 0},
    {SoundBar::Vibrato, 0},
    {SoundBar::VibratoRate, 64},
    {SoundBar::VibratoType, 2},
}};

}  // namespace pomelux
