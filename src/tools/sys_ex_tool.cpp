/*
 * Turns the dialog's hex fields into module commands and sends them through a link on the tool's
 * own port. The direct command is built and sent at once, while the two converters only arm a
 * stored command and show its text. Sound and mute later send what is armed, an unarmed command
 * being all zeros and so skipped. Mute and sound share the note-on's last byte: one zeroes it, the
 * other puts the converted velocity back.
 */
#include "tools/sys_ex_tool.h"

#include "midi/midi_out.h"
#include "midi/midi_vocabulary.h"
#include "util/integer_text.h"

#include <array>

namespace pomelux {

SysExTool::SysExTool(MidiOut& out, Pacer& pacer, SysExToolFields& fields)
    : m_out(out), m_link(out, pacer), m_fields(fields)
{
}

void SysExTool::connectPort()
{
    // The reset goes out while the old port is still open; after the close it could not reach that
    // port.
    m_out.reset();
    m_out.close();
    m_out.open(m_ToolPortIndex);
}

void SysExTool::closePort()
{
    m_out.reset();
    m_out.close();
}

std::uint8_t SysExTool::readByte(ToolField field) const
{
    // Only the low eight bits are kept, so a parsed 0x190 counts as 0x90.
    return static_cast<std::uint8_t>(parseHexField(m_fields.text(field)) & 0xFF);
}

void SysExTool::sendDirectCommand()
{
    constexpr ToolField kFields[] = {ToolField::Command, ToolField::Argument1, ToolField::Argument2,
                                     ToolField::Argument3, ToolField::Argument4};
    std::uint8_t body[std::size(kFields)]{};
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const std::string text = m_fields.text(kFields[i]);
        // A byte from 80 up inside a system exclusive message is a status byte: the module would
        // end the message there and take the rest as other messages.
        const std::int32_t value = parseHexField(text);
        if (value < 0 || value > kDataMax)
            throw ConversionError(text);
        body[i] = static_cast<std::uint8_t>(value);
    }
    // Reached only when all five fields have passed, so a bad last field leaves nothing half sent.
    const ToolCommand command = moduleSysEx(body);
    send(command);
}

void SysExTool::convertProgramChange()
{
    const std::uint8_t d2 = readByte(ToolField::ProgramNumber);
    const std::uint8_t d1 = readByte(ToolField::ProgramMiddle);
    const std::uint8_t s = readByte(ToolField::ProgramStatus);
    // A rejected message leaves the command armed before, and its result text, as they were.
    if (statusKind(s) != kProgramChange || d1 != 0 || d2 > kDataMax)
        return;
    // C3 00 05 packs to 06 0C 00 05.
    m_ProgramChangeCommand = PackedMidiCommand(packMidiMessage(s, d1, d2));
    m_fields.setText(ToolField::ProgramResult, resultText(m_ProgramChangeCommand));
}

void SysExTool::convertNoteOn()
{
    const std::uint8_t d2 = readByte(ToolField::NoteVelocity);
    const std::uint8_t d1 = readByte(ToolField::NoteNumber);
    const std::uint8_t s = readByte(ToolField::NoteStatus);
    if (statusKind(s) != kNoteOn || d1 > kDataMax || d2 > kDataMax)
        return;
    m_NoteOnCommand = PackedMidiCommand(packMidiMessage(s, d1, d2));
    // 90 3C 64 packs to 04 40 78 64: a velocity of at most 7F fits whole in the last 7-bit group,
    // so muting and restoring need to touch this byte alone.
    m_NoteOnLastByte = m_NoteOnCommand[kLastArgument];
    m_fields.setText(ToolField::NoteResult, resultText(m_NoteOnCommand));
}

void SysExTool::sound()
{
    if (isArmed(m_ProgramChangeCommand))
        send(m_ProgramChangeCommand);
    if (isArmed(m_NoteOnCommand)) {
        m_NoteOnCommand[kLastArgument] = m_NoteOnLastByte;
        sendNoteOn();
    }
}

void SysExTool::mute()
{
    // Velocity 0 makes a note-on act as a note-off. Writing it into an unarmed command is
    // harmless, as arming depends on the first byte.
    m_NoteOnCommand[kLastArgument] = 0;
    if (isArmed(m_NoteOnCommand))
        sendNoteOn();
}

void SysExTool::sendNoteOn()
{
    // The text follows each send, so after a mute the field ends in 00 F7.
    m_fields.setText(ToolField::NoteResult, resultText(m_NoteOnCommand));
    send(m_NoteOnCommand);
}

void SysExTool::resetModule()
{
    m_out.reset();
    send(kXgSystemOn);
    m_out.reset();
    send(kEmptyToolCommand);
}

void SysExTool::clearTexts()
{
    m_fields.setText(ToolField::ProgramResult, "");
    m_fields.setText(ToolField::NoteResult, "");
    // The program change stays armed, so sound still sends it without a note.
    m_NoteOnCommand = {};
}

}  // namespace pomelux
