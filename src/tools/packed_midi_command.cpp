#include "tools/packed_midi_command.h"

#include "util/integer_text.h"

namespace pomelux {

std::string resultText(const ToolCommand& command)
{
    std::string text = "F0 43 79 09 11 0D ";
    for (std::size_t i = 6; i <= kLastArgument; ++i)
        text += toHex(command[i], 2) + ' ';
    return text + "F7";
}

}  // namespace pomelux
