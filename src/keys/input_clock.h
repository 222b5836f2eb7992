#pragma once

#include "midi/midi_out.h"

namespace pomelux {

/// The time of the MIDI input: when a message that arrives now arrived (a virtual clock in tests).
class InputClock {
public:
    virtual ~InputClock() = default;
    virtual DueTime now() const = 0;
};

}  // namespace pomelux
