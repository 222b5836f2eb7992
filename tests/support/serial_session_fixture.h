#pragma once

#include "serial/port_with_lamp.h"
#include "serial/serial_output.h"
#include "support/session_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pomelux::test {

/// A session on the virtual clock whose serial link is the program's own over a fake port, as
/// the window builds it: the lamp on every open and close, the output hooks on the output
/// controls. The MIDI port is open.
class SerialSessionTest : public SessionFakes {
protected:
    void SetUp() override
    {
        session.start();
        midi.open(0);
    }

    /// The MIDI messages sent, without the receive loop's program change of every pass.
    std::vector<RecordingMidiOut::Message> withoutProgramChanges() const
    {
        std::vector<RecordingMidiOut::Message> kept;
        for (const auto& message : midi.messages)
            if (!message.bytes.starts_with('C'))
                kept.push_back(message);
        return kept;
    }

    /// Puts a syllable into the Score's next slot, as a kana press in reading mode would.
    void enter(const char* syllable, std::uint8_t code) { session.state().score.enter(syllable, code, true); }

    FakeSerialPort device{[this] { return pacer.now(); }};
    FakeSerialLamp lamp;
    PortWithLamp linkedPort{device, lamp};
    FakeSerialOutputControls output;
    SerialOutput serialOutput{linkedPort, output};
    Session session{midi, pacer, views(nullptr, &serialOutput, &linkedPort)};
};

}  // namespace pomelux::test
