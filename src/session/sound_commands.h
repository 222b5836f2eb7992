#pragma once

#include "session/command_context.h"
#include "sound/sound_bars.h"
#include "sound/sound_messages.h"

namespace pomelux {

class SoundControls;

/// The effect panel's commands: the sound bars, the variation effect, the EQ type and the
/// system messages.
class SoundCommands {
public:
    struct Views {
        SoundControls& sound;
    };

    SoundCommands(const CommandContext& context, const Views& views) : m(context), m_views(views) {}

    /// The effect list's item `index` was chosen (−1: none): a named effect's numbers go into the
    /// MSB and LSB fields; a blank item leaves them as they are.
    void chooseVariation(int index);
    /// "適用": the typed variation type to the module, and the effect send level to full.
    void applyVariation();
    /// A sound bar's position changed: its messages on channels 1, 2 and 10, then its display.
    void changeSoundBar(SoundBar bar);
    /// The EQ type selection moved to `type`.
    void chooseEqType(EqType type);
    /// "GM ON", "GM OFF" or "XG ON".
    void sendSystemMessage(SystemMessage message);

private:
    /// The effect send level on one channel.
    void sendEffectLevel(int channel, int level);

    CommandContext m;
    Views m_views;
};

}  // namespace pomelux
