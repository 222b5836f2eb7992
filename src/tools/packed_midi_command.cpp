/*
 * Spells a module command as spaced hex text; only the four argument bytes are read from the
 * command, the rest are constants.
 */
#include "tools/packed_midi_command.h"

#include "util/integer_text.h"

namespace pomelux {

std::string resultText(const ToolCommand& command)
{
    std::string text;
    for (std::uint8_t byte : kModuleSysExHeader)
        text += toHex(byte, 2) + ' ';
    text += toHex(kPackedMidiCode, 2) + ' ';
    for (std::size_t i = 6; i <= kLastArgument; ++i)
        text += toHex(command[i], 2) + ' ';
    return text + toHex(kSysExEnd, 2);
}

}  // namespace pomelux
