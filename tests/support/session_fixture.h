#pragma once

#include "session/session.h"
#include "support/fake_continuous_controls.h"
#include "support/fake_files.h"
#include "support/fake_kana_controls.h"
#include "support/fake_performance_controls.h"
#include "support/fake_session_controls.h"
#include "support/fake_slot_controls.h"
#include "support/fake_voice_source.h"
#include "support/recording_midi_out.h"
#include "support/recording_serial_hooks.h"
#include "support/virtual_pacer.h"

#include <gtest/gtest.h>

namespace pomelux::test {

/// A session on the virtual clock, with a recording MIDI port and every control as a fake.
class SessionTest : public ::testing::Test {
protected:
    /// As the window does once its controls exist.
    void SetUp() override { session.start(); }

    VirtualPacer pacer;
    RecordingMidiOut midi{[this] { return pacer.now(); }};
    FakePortControls ports;
    FakeKanaControls kana;
    FakeSlotControls slotControls;
    FakePerformanceControls performance;
    FakeVoiceSource voice;
    FakePhraseControls phrases;
    FakeContinuousControls continuous;
    FakeButtons buttons;
    RecordingSerialHooks serial;
    FakeErrors errors;
    FakeFileChooser fileChooser;
    FakeFileStore fileStore;
    Session session{midi,
                    pacer,
                    {ports, kana, slotControls, performance, voice, phrases, continuous, buttons, serial, errors,
                     fileChooser, fileStore}};
};

}  // namespace pomelux::test
