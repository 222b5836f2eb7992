#pragma once

#include <cstdint>

namespace pomelux {

/// The clock the melody generator is reseeded from.
class MillisecondClock {
public:
    virtual ~MillisecondClock() = default;
    /// The current time in milliseconds.
    virtual std::int64_t milliseconds() const = 0;
};

}  // namespace pomelux
