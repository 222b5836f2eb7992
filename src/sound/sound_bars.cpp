/*
 * Holds the fixed table of sound bars and turns a bar's position into MIDI short messages. A
 * caller takes a row from the table and passes it to soundBarMessages, where the row's message
 * kind decides what is built for each voice channel. Nothing is sent from here and no state
 * changes; the messages come back in sending order.
 */
#include "sound/sound_bars.h"

#include "sound/sound_messages.h"

namespace pomelux {

namespace {

using enum BarMessage;

constexpr std::array<SoundBarSpec, kSoundBarCount> kSoundBars{{
    // bar                       min max  initial message             number shows    control
    {SoundBar::EffectAmount,     0,  127, 127,    Controller,         94,    true},   // ScrollBar12
    {SoundBar::Reverb,           0,  127, 0,      Controller,         91,    true},   // ScrollBar13
    {SoundBar::Chorus,           0,  127, 0,      Controller,         93,    true},   // ScrollBar14
    {SoundBar::Vibrato,          0,  127, 0,      Controller,         1,     true},   // ScrollBar15
    {SoundBar::VibratoRate,      1,  127, 64,     Nrpn,               4,     true},   // ScrollBar16
    {SoundBar::VibratoType,      0,  3,   2,      Nrpn,               3,     true},   // ScrollBar18
    {SoundBar::Volume,           0,  127, 30,     InvertedController, 7,     false},  // TrackBar22
    {SoundBar::ControllerValue,  0,  127, 0,      TypedController,    0,     true},   // ScrollBar28
    {SoundBar::ControllerNumber, 0,  127, 0,      ChoosesController,  0,     true},   // ScrollBar29
}};

// Runs at compile time, so a row out of place stops the build instead of giving soundBarSpec
// another bar's row.
constexpr bool inEnumOrder()
{
    for (std::size_t i = 0; i < kSoundBars.size(); ++i)
        if (kSoundBars[i].bar != static_cast<SoundBar>(i))
            return false;
    return true;
}
static_assert(inEnumOrder(), "soundBarSpec looks a bar up by its value");

// Narrows without a check: the position must already lie within the bar's range.
std::uint8_t byte(int value) { return static_cast<std::uint8_t>(value); }

}  // namespace

const SoundBarSpec& soundBarSpec(SoundBar bar) { return kSoundBars.at(static_cast<std::size_t>(bar)); }

const std::array<SoundBarSpec, kSoundBarCount>& soundBars() { return kSoundBars; }

std::vector<std::uint32_t> soundBarMessages(const SoundBarSpec& bar, int position,
                                            const std::function<std::uint8_t()>& typedController)
{
    std::vector<std::uint32_t> messages;
    for (int channel : kVoiceChannels) {
        switch (bar.message) {
        case BarMessage::Controller:
            messages.push_back(controlChange(channel, bar.number, byte(position)));
            break;
        case BarMessage::Nrpn:
            // Three messages per channel, so one change of such a bar gives nine.
            for (std::uint32_t message : nrpnChange(channel, bar.number, byte(position)))
                messages.push_back(message);
            break;
        case BarMessage::InvertedController:
            // Volume at position 30 sends 127 − 30 = 97.
            messages.push_back(controlChange(channel, bar.number, byte(bar.max - position)));
            break;
        case BarMessage::TypedController:
            // The number comes from the callback, not from the row; if the callback throws, no
            // messages are returned.
            messages.push_back(controlChange(channel, typedController(), byte(position)));
            break;
        case BarMessage::ChoosesController:
            break;
        }
    }
    return messages;
}

}  // namespace pomelux
