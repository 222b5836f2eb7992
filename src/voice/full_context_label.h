#pragma once

#include "voice/kana_phonemes.h"

#include <string>
#include <vector>

namespace pomelux {

/// The voice model's full-context labels (the Japanese format p1^p2-p3+p4=p5/A:.../K:...) of one
/// syllable sung as a phrase of its own: a one-mora word between silences, its accent on the
/// mora. One label for the leading silence and one per phoneme of the syllable; the closing
/// silence is only their right context, since nothing after the vowel is sung.
std::vector<std::string> syllableLabels(const KanaPhonemes& phonemes);

}  // namespace pomelux
