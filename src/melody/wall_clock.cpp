/*
 * Takes the system clock's time since its epoch and keeps the remainder of a day, 86,400,000 ms.
 */
#include "melody/wall_clock.h"

#include <chrono>

namespace pomelux {

std::int64_t WallClock::milliseconds() const
{
    using Ms = std::chrono::milliseconds;
    const auto sinceEpoch = std::chrono::duration_cast<Ms>(std::chrono::system_clock::now().time_since_epoch());
    return sinceEpoch.count() % std::chrono::duration_cast<Ms>(std::chrono::days{1}).count();
}

}  // namespace pomelux
