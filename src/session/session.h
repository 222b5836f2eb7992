#pragma once

#include "bank/phrase_bank.h"
#include "midi/midi_link.h"
#include "perform/invoke_by_name.h"
#include "session/command_context.h"
#include "session/command_guard.h"
#include "session/history_commands.h"
#include "session/loop_runner.h"
#include "session/session_controls.h"
#include "state/main_state.h"

#include <string_view>

namespace pomelux {

class MidiOut;
class Pacer;

/// The program's commands, one object per feature, composed over what they share: the main
/// state, the MIDI link, the phrase bank, the guard that reports a failed command once, the
/// loop runner and the edit history. The window wires each panel to its feature's object.
class Session : public NamedHandlers {
public:
    Session(MidiOut& midiOut, Pacer& pacer, const SessionViews& views);
    /// Closes the serial port, resets and closes the MIDI port.
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// What the window does once its controls exist: empties the lyric list, lists the ports,
    /// sets the preview note and the reading mode.
    void start();
    /// The window is closing: every loop is told to stop and the port is closed.
    void quit();
    /// Whether a loop (read-aloud, continuous reading, serial receive) is running now.
    bool loopRunning() const { return m_loops.running(); }

    /// Runs "Button155Click".."Button159Click" or "miku_1" as if its button had been pressed.
    void InvokeByName(std::string_view name) override;

    PortCommands& ports() { return m_ports; }
    ScoreCommands& score() { return m_score; }
    PerformanceCommands& performances() { return m_performances; }
    BankCommands& phrases() { return m_phrases; }
    SoundCommands& sound() { return m_sound; }
    MelodyCommands& melody() { return m_melody; }
    PianoCommands& piano() { return m_piano; }
    MidiInputCommands& midiInput() { return m_midiInput; }
    SerialCommands& serial() { return m_serial; }
    FileCommands& files() { return m_files; }
    AudioExportCommands& audioExport() { return m_audioExport; }
    HistoryCommands& history() { return m_history; }

    MainState& state() { return m_state; }
    const MainState& state() const { return m_state; }
    PhraseBank& bank() { return m_bank; }
    const PhraseBank& bank() const { return m_bank; }
    MidiLink& link() { return m_link; }

private:
    SessionViews m_views;
    MainState m_state;
    MidiLink m_link;
    PhraseBank m_bank;
    CommandGuard m_guard;
    LoopRunner m_loops;
    HistoryCommands m_history;
    CommandContext m_context;

    PortCommands m_ports;
    ScoreCommands m_score;
    PerformanceCommands m_performances;
    BankCommands m_phrases;
    SoundCommands m_sound;
    MelodyCommands m_melody;
    PianoCommands m_piano;
    MidiInputCommands m_midiInput;
    SerialCommands m_serial;
    FileCommands m_files;
    AudioExportCommands m_audioExport;
};

}  // namespace pomelux
