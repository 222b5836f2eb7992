#pragma once

#include "session/session.h"
#include "support/fake_audio_exporter.h"
#include "support/fake_continuous_controls.h"
#include "support/fake_edit_steps.h"
#include "support/fake_files.h"
#include "support/fake_kana_controls.h"
#include "support/fake_melody_controls.h"
#include "support/fake_midi_input.h"
#include "support/fake_performance_controls.h"
#include "support/fake_piano_controls.h"
#include "support/fake_serial_controls.h"
#include "support/fake_serial_port.h"
#include "support/fake_settings_store.h"
#include "support/fake_session_controls.h"
#include "support/fake_slot_controls.h"
#include "support/fake_sound_controls.h"
#include "support/fake_voice_source.h"
#include "support/recording_midi_out.h"
#include "support/recording_performance_observer.h"
#include "support/recording_serial_hooks.h"
#include "support/virtual_pacer.h"

#include <gtest/gtest.h>

namespace pomelux::test {

/// The virtual clock, a recording MIDI port and every view of the controls as a fake, for the
/// session a fixture or a test makes.
class SessionFakes : public ::testing::Test {
protected:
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
    RecordingSerialHooks serial;
    FakeErrors errors;
    FakeMelodyControls melody;
    FakePianoControls piano;
    ScriptedRandom random;
    ManualClock clock;
    FakeSerialPort serialPort{[this] { return pacer.now(); }};
    FakeReceiveControls receive;
    FakeFileChooser fileChooser;
    FakeFileStore fileStore;
    FakeSongView song;
    FakeUndoControls undoMenu;
    FakeSettingsStore settings;
    FakeAudioExporter audioExporter;
    RecordingPerformanceObserver performanceObserver{[this] { return pacer.now(); }};
    FakeMidiInput midiInput;
    FakeMidiInputControls midiInputControls;
    PortLister* portLister = nullptr;  // none: the recording port lists at once

    /// Every view as the fakes; `slots`, `hooks` and `port` stand in for the slot controls and
    /// the serial link when given.
    SessionViews views(SlotControls* slots = nullptr, SerialHooks* hooks = nullptr, SerialPort* port = nullptr)
    {
        SlotControls& s = slots ? *slots : slotControls;
        SerialHooks& h = hooks ? *hooks : serial;
        return {
            .shared = {.errors = errors, .buttons = buttons, .serial = h},
            .ports = {.ports = ports, .sound = sound, .settings = settings, .lister = portLister},
            .score = {.kana = kana},
            .performances = {.slotControls = s, .performance = performance, .continuous = continuous, .phrases = phrases,
                             .voice = voice, .observer = performanceObserver, .serial = h},
            .phrases = {.phrases = phrases, .slotControls = s, .kana = kana},
            .sound = {.sound = sound},
            .melody = {.melody = melody, .slotControls = s, .random = random, .clock = clock},
            .piano = {.voice = voice, .piano = piano},
            .midiInput = {.controls = midiInputControls, .input = midiInput, .slotControls = s, .observer = performanceObserver,
                          .settings = settings},
            .serial = {.port = port ? *port : serialPort, .slotControls = s, .voice = voice, .receive = receive},
            .files = {.chooser = fileChooser, .store = fileStore, .phrases = phrases, .kana = kana, .song = song, .settings = settings},
            .audioExport = {.chooser = fileChooser, .store = fileStore, .slotControls = s, .continuous = continuous,
                            .voice = voice, .exporter = audioExporter},
            .history = {.slotControls = s, .phrases = phrases, .kana = kana, .menu = undoMenu},
        };
    }
};

/// A session on the fakes, started as the window starts it.
class SessionTest : public SessionFakes {
protected:
    /// As the window does once its controls exist, with each sound bar's change wired to its
    /// command as the window wires it.
    void SetUp() override
    {
        sound.onChange = [this](SoundBar bar) { session.sound().changeSoundBar(bar); };
        session.start();
    }

    Session session{midi, pacer, views()};
};

}  // namespace pomelux::test
