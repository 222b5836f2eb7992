#pragma once

namespace pomelux {

/// The read-aloud's repeat box, read live.
class PerformanceControls {
public:
    virtual ~PerformanceControls() = default;
    /// `CheckBox5`, "リピート" of the read-aloud.
    virtual bool repeat() const = 0;
    virtual void setRepeat(bool ticked) = 0;
};

}  // namespace pomelux
