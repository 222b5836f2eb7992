#pragma once

#include <span>
#include <string>

namespace pomelux {

/// The lyric list: the ten lyric boxes' texts as lines joined by CR LF, none after the last.
std::string lyricListText(std::span<const std::string> lyrics);

}  // namespace pomelux
