#pragma once

#include <cstdint>
#include <vector>

namespace pomelux {

/// One message of a performance with the time it is due, from the performance's start.
struct TimelineMessage {
    double ms = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const TimelineMessage&) const = default;
};

/// Every message a performance sent, in order, and when its last wait ended.
struct MessageTimeline {
    std::vector<TimelineMessage> messages;
    double endMs = 0;
};

}  // namespace pomelux
