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

/// The longest a singer holds `consonant` before the vowel, in seconds: stops and flaps a
/// moment, nasals and glides a little longer, fricatives and affricates longest; the vowel
/// comes on the beat all the same.
double longestConsonant(std::string_view consonant);

}  // namespace pomelux
