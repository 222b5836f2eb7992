#pragma once

#include "perform/voice_source.h"

namespace pomelux {

/// The performance controls a loop reads live, besides the slots.
class PerformanceControls : public VoiceSource {
public:
    virtual ~PerformanceControls() = default;
    /// `CheckBox5`, "リピート" of the read-aloud.
    virtual bool repeat() const = 0;
};

}  // namespace pomelux
