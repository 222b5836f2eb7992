#pragma once

#include "session/command_context.h"

namespace pomelux {

class MelodyControls;
class MillisecondClock;
class RandomSource;
class SlotControls;

/// The melody panel's command.
class MelodyCommands {
public:
    struct Views {
        MelodyControls& melody;
        SlotControls& slotControls;
        RandomSource& random;     // the program's one generator, used by the melody alone
        MillisecondClock& clock;  // what the generator is reseeded from
    };

    MelodyCommands(const CommandContext& context, const Views& views) : m(context), m_views(views) {}

    /// "メロディ生成": random pitches for the ten slots and, when "発声時間も生成" is ticked, lengths.
    void generateMelody();

private:
    CommandContext m;
    Views m_views;
};

}  // namespace pomelux
