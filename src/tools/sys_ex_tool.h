#pragma once

#include "midi/midi_link.h"
#include "midi/midi_out.h"
#include "tools/packed_midi_command.h"
#include "tools/sys_ex_tool_fields.h"

namespace pomelux {

class Pacer;

/// The SysEx tool's commands on a port of its own: the direct command, the program-change and
/// note-on converters with their armed commands, and the module reset. A command that fails
/// throws before it has changed or sent anything.
class SysExTool {
public:
    SysExTool(MidiOut& out, Pacer& pacer, SysExToolFields& fields);

    /// The port list's selection moved to `index` of the ports last listed (−1: text of the
    /// user's own); connectPort opens it.
    void choosePort(int index) { m_ToolPortIndex = index; }
    int chosenPort() const { return m_ToolPortIndex; }
    /// "接続": resets and closes the tool's port, then opens the chosen one.
    void connectPort();
    /// The dialog closes, however it closes: nothing may sound or stay open behind it.
    void closePort();

    /// "送信": F0 43 79 09 11, the five fields, F7; refuses a field above 7F.
    void sendDirectCommand();
    /// "変換↓" of the program change: arms its command when the message is C0..CF 00 0..7F.
    void convertProgramChange();
    /// "変換↓" of the note-on: arms its command when the message is 90..9F 0..7F 0..7F.
    void convertNoteOn();
    /// "発声": the armed program change, then the armed note-on with its velocity.
    void sound();
    /// "消音": the armed note-on with velocity 0.
    void mute();
    /// "リセット": output reset, XG System On, output reset, the empty module command.
    void resetModule();
    /// "テキストクリア": empties both result texts and disarms the note-on.
    void clearTexts();

    const ToolCommand& programChangeCommand() const { return m_ProgramChangeCommand; }
    const ToolCommand& noteOnCommand() const { return m_NoteOnCommand; }

private:
    std::uint8_t readByte(ToolField field) const;
    void send(std::span<const std::uint8_t> bytes) { m_link.SendSysEx(bytes); }
    void sendNoteOn();

    MidiOut& m_out;
    MidiLink m_link;  // the same timed send as the main window's, on the tool's own port
    SysExToolFields& m_fields;
    int m_ToolPortIndex = 0;
    ToolCommand m_ProgramChangeCommand{};
    ToolCommand m_NoteOnCommand{};
    std::uint8_t m_NoteOnLastByte = 0;
};

}  // namespace pomelux
