#pragma once

#include "perform/serial_hooks.h"

#include <string>
#include <vector>

namespace pomelux::test {

/// Serial hooks that log each call ("on 24 open", "off", "close").
class RecordingSerialHooks : public SerialHooks {
public:
    void SerialNoteOn(int pitchStep, bool openFirst) override
    {
        calls.push_back("on " + std::to_string(pitchStep) + (openFirst ? " open" : ""));
    }
    void SerialNoteOff() override { calls.push_back("off"); }
    void closePort() override { calls.push_back("close"); }

    std::vector<std::string> calls;
};

}  // namespace pomelux::test
