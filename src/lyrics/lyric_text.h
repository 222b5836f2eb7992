#pragma once

#include "score/kana_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

/// Typed lyrics split into the kana keyboard's syllables.
struct LyricSplit {
    std::vector<KanaKey> syllables;  // in order; empty when anything was refused
    std::vector<std::string> refused;  // what maps to no syllable, as typed, each once in order
};

/// Splits hiragana, katakana (folded to hiragana) or romaji (Hepburn or Kunrei) into the
/// KanaTable's syllables, two-character syllables first; spaces only separate.
LyricSplit splitLyrics(std::string_view utf8);

}  // namespace pomelux
