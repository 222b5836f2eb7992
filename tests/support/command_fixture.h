#pragma once

#include "bank/phrase_bank.h"
#include "midi/midi_link.h"
#include "session/command_context.h"
#include "session/command_guard.h"
#include "session/loop_runner.h"
#include "state/main_state.h"
#include "support/fake_edit_steps.h"
#include "support/fake_session_controls.h"
#include "support/recording_midi_out.h"
#include "support/recording_serial_hooks.h"
#include "support/virtual_pacer.h"

#include <gtest/gtest.h>

namespace pomelux::test {

/// What every feature's commands share, on the virtual clock and a recording port: a test
/// builds the commands it tries on `context`, with that feature's own fakes and no others.
class CommandFakes : public ::testing::Test {
protected:
    VirtualPacer pacer;
    RecordingMidiOut midi{[this] { return pacer.now(); }};
    FakeErrors errors;
    FakeButtons buttons;
    RecordingSerialHooks serial;
    MainState state;
    MidiLink link{midi, pacer};
    PhraseBank bank;
    CommandGuard guard{errors};
    LoopRunner loops{guard, buttons, serial};
    CountingEditSteps edits;
    CommandContext context{state, link, pacer, bank, guard, loops, edits};
};

}  // namespace pomelux::test
