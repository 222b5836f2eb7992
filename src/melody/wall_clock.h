#pragma once

#include "melody/millisecond_clock.h"

namespace pomelux {

/// The system's time of day in milliseconds since midnight (UTC).
class WallClock : public MillisecondClock {
public:
    std::int64_t milliseconds() const override;
};

}  // namespace pomelux
