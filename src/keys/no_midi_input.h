#pragma once

#include "keys/midi_input.h"

namespace pomelux {

/// Where the program has no MIDI input: nothing is listed, and an open says so.
class NoMidiInput : public MidiInput {
public:
    void list(Listed listed) override { listed({}); }
    bool open(const std::string&) override { return false; }
    void close() override {}
    std::optional<OpenFailure> openFailure() const override { return OpenFailure{.cause = "no MIDI input on this system"}; }
    void drain(const Receive&) override {}
    void onArrival(std::function<void()>) override {}
};

}  // namespace pomelux
