#pragma once

#include "midi/voice_mode.h"

namespace pomelux {

/// The performance controls a loop reads live, besides the slots.
class PerformanceControls {
public:
    virtual ~PerformanceControls() = default;
    /// `CheckBox5`, "リピート" of the read-aloud.
    virtual bool repeat() const = 0;
    /// The voice buttons and `Edit24` as they stand now; throws when `Edit24` is not hexadecimal.
    virtual VoiceSetting readVoice(DrumVariant variant) const = 0;
};

}  // namespace pomelux
