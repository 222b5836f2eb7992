/*
 * Joins the lyrics with CR LF between neighbours, so an empty one keeps its line, and fills the
 * panel's list from its boxes.
 */
#include "bank/lyric_list.h"

#include "bank/phrase_controls.h"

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

void refreshLyricList(PhraseControls& phrases)
{
    const auto lyrics = phrases.lyrics();
    phrases.setLyricList(lyricListText(lyrics));
}

}  // namespace pomelux
