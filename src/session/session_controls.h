#pragma once

#include "session/audio_export_commands.h"
#include "session/bank_commands.h"
#include "session/file_commands.h"
#include "session/history_commands.h"
#include "session/melody_commands.h"
#include "session/midi_input_commands.h"
#include "session/performance_commands.h"
#include "session/piano_commands.h"
#include "session/port_commands.h"
#include "session/score_commands.h"
#include "session/serial_commands.h"
#include "session/sound_commands.h"

namespace pomelux {

class ButtonStates;
class ErrorReporter;
class SerialHooks;

/// What the session's shared pieces report through and lock.
struct SharedViews {
    ErrorReporter& errors;
    ButtonStates& buttons;  // locked while a loop runs
    SerialHooks& serial;    // closed after every loop
};

/// The views of the window's controls that each feature's commands read and move (the controls
/// are the state, read at the moment a command needs them), and the dialogs and files they reach.
struct SessionViews {
    SharedViews shared;
    PortCommands::Views ports;
    ScoreCommands::Views score;
    PerformanceCommands::Views performances;
    BankCommands::Views phrases;
    SoundCommands::Views sound;
    MelodyCommands::Views melody;
    PianoCommands::Views piano;
    MidiInputCommands::Views midiInput;
    SerialCommands::Views serial;
    FileCommands::Views files;
    AudioExportCommands::Views audioExport;
    HistoryCommands::Views history;
};

}  // namespace pomelux
