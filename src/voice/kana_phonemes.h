#pragma once

#include <optional>
#include <string_view>

namespace pomelux {

/// How the voice model spells a kana of the keyboard in its phoneme set: the consonant (empty
/// for a bare vowel) and the voiced phoneme that carries the note, a vowel or the moraic nasal N.
struct KanaPhonemes {
    std::string_view consonant;
    std::string_view vowel;

    bool operator==(const KanaPhonemes&) const = default;
};

/// The phonemes of `kana` as the keyboard writes it (hiragana), if it is one of its syllables.
std::optional<KanaPhonemes> kanaPhonemes(std::string_view kana);

}  // namespace pomelux
