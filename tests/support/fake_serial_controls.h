#pragma once

#include "serial/port_with_lamp.h"
#include "serial/receive_controls.h"
#include "serial/serial_output_controls.h"

#include <string>
#include <vector>

namespace pomelux::test {

/// The serial output controls as plain values, with the window's start values.
class FakeSerialOutputControls : public SerialOutputControls {
public:
    bool outputTicked() const override { return ticked; }
    SerialFormat format() const override { return serialFormat; }
    bool type1LineFeed() const override { return type1Lf; }
    bool type2LineFeed() const override { return type2Lf; }
    std::string noteOnByteText() const override { return noteOn; }
    std::string noteOffByteText() const override { return noteOff; }

    bool ticked = false;
    SerialFormat serialFormat = SerialFormat::Type1;
    bool type1Lf = false;
    bool type2Lf = true;
    std::string noteOn = "48";
    std::string noteOff = "4C";
};

/// The receive loop's controls as plain values, with the window's start values; keeps every
/// character the monitor was given.
class FakeReceiveControls : public ReceiveControls {
public:
    int pollPause() const override { return poll; }
    bool singAfterRecall() const override { return sing; }
    bool ringing() const override { return ring; }
    int ringPasses() const override { return passes; }
    int cutPause() const override { return cut; }
    void showReceived(char character) override
    {
        monitor = std::string(1, character);
        shown += character;
    }

    int poll = 10;
    bool sing = true;
    bool ring = true;
    int passes = 100;
    int cut = 100;
    std::string monitor;
    std::string shown;
};

/// The lamp: whether it is lit, and every change it was told.
class FakeSerialLamp : public SerialLamp {
public:
    void setLampLit(bool on) override
    {
        lit = on;
        told.push_back(on);
    }

    bool lit = false;
    std::vector<bool> told;
};

}  // namespace pomelux::test
