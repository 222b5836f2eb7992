#include "bank/lyric_list.h"

namespace pomelux {

std::string lyricListText(std::span<const std::string> lyrics)
{
    std::string text;
    for (std::size_t i = 0; i < lyrics.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lyrics[i];
    }
    return text;
}

}  // namespace pomelux
