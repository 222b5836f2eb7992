#pragma once

#include "melody/melody_controls.h"
#include "melody/millisecond_clock.h"
#include "melody/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace pomelux::test {

/// The melody panel's bars and box as plain values, at their designed defaults.
class FakeMelodyControls : public MelodyControls {
public:
    int centre() const override { return centreValue; }
    int rate() const override { return rateValue; }
    bool lengthsTicked() const override { return lengths; }
    int lengthUnit() const override { return unit; }
    int lengthRate() const override { return lengthRateValue; }

    int centreValue = kInitialCentre;
    int rateValue = kInitialRate;
    bool lengths = false;
    int unit = kInitialLengthUnit;
    int lengthRateValue = kInitialLengthRate;
};

/// A random source that answers from a script and logs every call ("reseed", "draw 20 = 5").
/// A draw outside 0..n−1 or past the end of the script fails the test; past the end it goes on
/// counting upwards, so that a loop waiting for a fresh draw still ends.
class ScriptedRandom : public RandomSource {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<int> draws) : script(draws) {}

    void reseed(std::uint32_t seed) override
    {
        seeds.push_back(seed);
        calls.push_back("reseed");
    }

    int draw(int n) override
    {
        int value = 0;
        if (!script.empty()) {
            value = script.front();
            script.pop_front();
        } else {
            ADD_FAILURE() << "draw " << n << " past the end of the script";
            value = n > 0 ? m_overrun++ % n : 0;
        }
        if (n <= 0 ? value != 0 : value < 0 || value >= n)
            ADD_FAILURE() << "scripted " << value << " for draw " << n;
        calls.push_back("draw " + std::to_string(n) + " = " + std::to_string(value));
        return value;
    }

    std::deque<int> script;
    std::vector<std::string> calls;
    std::vector<std::uint32_t> seeds;

private:
    int m_overrun = 0;
};

/// A clock a test sets by hand; it stands still unless told otherwise.
class ManualClock : public MillisecondClock {
public:
    std::int64_t milliseconds() const override { return now; }
    std::int64_t now = 45'296'789;  // 12:34:56.789
};

}  // namespace pomelux::test
