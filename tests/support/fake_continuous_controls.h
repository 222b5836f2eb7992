#pragma once

#include "perform/continuous_controls.h"

#include <array>

namespace pomelux::test {

/// The continuous-reading controls as plain values, at their start positions.
class FakeContinuousControls : public ContinuousControls {
public:
    int repeatCount(int phrase) const override { return repeatBars.at(static_cast<std::size_t>(phrase - 1)) + 1; }
    bool limitToFive() const override { return limited; }
    bool repeatAll() const override { return repeating; }
    int speedPosition() const override { return speed; }

    std::array<int, 5> repeatBars{};  // positions 0..3
    bool limited = false;
    bool repeating = false;
    int speed = kStartSpeed;
};

}  // namespace pomelux::test
