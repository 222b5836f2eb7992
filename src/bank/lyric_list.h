#pragma once

#include <span>
#include <string>

namespace pomelux {

class PhraseControls;

/// The lyric list: the ten lyric boxes' texts as lines joined by CR LF, none after the last.
std::string lyricListText(std::span<const std::string> lyrics);

/// The phrase panel's lyric list afresh from its ten lyric boxes.
void refreshLyricList(PhraseControls& phrases);

}  // namespace pomelux
