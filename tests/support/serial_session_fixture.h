#pragma once

#include "serial/port_with_lamp.h"
#include "serial/serial_output.h"
#include "session/session.h"
#include "support/fake_continuous_controls.h"
#include "support/fake_files.h"
#include "support/fake_kana_controls.h"
#include "support/fake_melody_controls.h"
#include "support/fake_performance_controls.h"
#include "support/fake_piano_controls.h"
#include "support/fake_serial_controls.h"
#include "support/fake_serial_port.h"
#include "support/fake_session_controls.h"
#include "support/fake_slot_controls.h"
#include "support/fake_sound_controls.h"
#include "support/fake_voice_source.h"
#include "support/recording_midi_out.h"
#include "support/recording_performance_observer.h"
#include "support/virtual_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pomelux::test {

/// A session on the virtual clock whose serial link is the program's own over a fake port, as
/// the window builds it: the lamp on every open and close, the output hooks on the output
/// controls. The MIDI port is open.
class SerialSessionTest : public ::testing::Test {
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

    VirtualPacer pacer;
    RecordingMidiOut midi{[this] { return pacer.now(); }};
    FakePortControls ports;
    FakeKanaControls kana;
    FakeSlotControls slotControls;
    FakePerformanceControls performance;
    FakeVoiceSource voice;
    FakePhraseControls phrases;
    FakeContinuousControls continuous;
    FakeSoundControls sound;
    FakeButtons buttons;
    FakeErrors errors;
    FakeMelodyControls melody;
    FakePianoControls piano;
    ScriptedRandom random;
    ManualClock clock;
    FakeSerialPort device{[this] { return pacer.now(); }};
    FakeSerialLamp lamp;
    PortWithLamp serialPort{device, lamp};
    FakeSerialOutputControls output;
    SerialOutput serial{serialPort, output};
    FakeReceiveControls receive;
    FakeFileChooser fileChooser;
    FakeFileStore fileStore;
    RecordingPerformanceObserver performanceObserver{[this] { return pacer.now(); }};
    Session session{midi, pacer,
                    {ports, kana, slotControls, performance, voice, phrases, continuous, sound, buttons, serial,
                     errors, melody, piano, random, clock, serialPort, receive, fileChooser, fileStore,
                     performanceObserver}};
};

}  // namespace pomelux::test
