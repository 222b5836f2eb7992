#pragma once

#include "perform/performance_controls.h"

namespace pomelux::test {

/// The read-aloud's repeat box as a plain value.
class FakePerformanceControls : public PerformanceControls {
public:
    bool repeat() const override { return repeatTicked; }
    void setRepeat(bool ticked) override { repeatTicked = ticked; }

    bool repeatTicked = false;
};

}  // namespace pomelux::test
