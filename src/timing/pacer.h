#pragma once

namespace pomelux {

/// The only way the core lets time pass: fixed waits and named event-processing points.
class Pacer {
public:
    virtual ~Pacer() = default;

    /// Blocks for `milliseconds` past the previous deadline (or now, when the timeline is stale).
    virtual void wait(int milliseconds) = 0;

    /// Lets pending window events, user input included, run to completion.
    virtual void processEvents() = 0;
};

}  // namespace pomelux
