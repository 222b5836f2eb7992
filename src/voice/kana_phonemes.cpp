/*
 * Two compile-time tables answer two lookups about sung kana: which phonemes a kana is made of,
 * and how many seconds its consonant may last. Both are linear scans over constant data, so they
 * allocate nothing, share no mutable state and can be called in any order. The consonant found by
 * the first lookup can be passed straight to the second, whose table lists every non-empty
 * consonant the first can return. An unknown kana gives an empty result, while an unknown
 * consonant still gets a time.
 */
#include "voice/kana_phonemes.h"

#include <algorithm>
#include <array>

namespace pomelux {

namespace {

// One row of the kana table. Its views point at string literals, so a copy handed to a caller
// stays valid for the whole run.
struct Spelling {
    std::string_view kana;
    // The consonant is empty for the five bare vowels and for ん, whose N stands in the vowel's
    // place.
    KanaPhonemes phonemes;
};

// The model's phoneme set is the one of Japanese text-to-speech: palatalised consonants are
// phonemes of their own (ky, sh, ch, j, ...), し ち つ ふ take their own consonants, and the
// loan-word syllables (すぃ てぃ とぅ ふぁ うぃ ...) pair the plain consonant with the vowel.
// ふゅ is hy u, as the model's training texts spell it; を is sung w o like うぉ, whose code it
// shares.
constexpr std::array kSpellings{
    Spelling{"あ", {"", "a"}},    Spelling{"い", {"", "i"}},    Spelling{"う", {"", "u"}},
    Spelling{"え", {"", "e"}},    Spelling{"お", {"", "o"}},    Spelling{"か", {"k", "a"}},
    Spelling{"き", {"k", "i"}},   Spelling{"く", {"k", "u"}},   Spelling{"け", {"k", "e"}},
    Spelling{"こ", {"k", "o"}},   Spelling{"が", {"g", "a"}},   Spelling{"ぎ", {"g", "i"}},
    Spelling{"ぐ", {"g", "u"}},   Spelling{"げ", {"g", "e"}},   Spelling{"ご", {"g", "o"}},
    Spelling{"きゃ", {"ky", "a"}}, Spelling{"きゅ", {"ky", "u"}}, Spelling{"きょ", {"ky", "o"}},
    Spelling{"ぎゃ", {"gy", "a"}}, Spelling{"ぎゅ", {"gy", "u"}}, Spelling{"ぎょ", {"gy", "o"}},
    Spelling{"さ", {"s", "a"}},   Spelling{"すぃ", {"s", "i"}}, Spelling{"す", {"s", "u"}},
    Spelling{"せ", {"s", "e"}},   Spelling{"そ", {"s", "o"}},   Spelling{"ざ", {"z", "a"}},
    Spelling{"ずぃ", {"z", "i"}}, Spelling{"ず", {"z", "u"}},   Spelling{"ぜ", {"z", "e"}},
    Spelling{"ぞ", {"z", "o"}},   Spelling{"しゃ", {"sh", "a"}}, Spelling{"し", {"sh", "i"}},
    Spelling{"しゅ", {"sh", "u"}}, Spelling{"しぇ", {"sh", "e"}}, Spelling{"しょ", {"sh", "o"}},
    Spelling{"じゃ", {"j", "a"}}, Spelling{"じ", {"j", "i"}},   Spelling{"じゅ", {"j", "u"}},
    Spelling{"じぇ", {"j", "e"}}, Spelling{"じょ", {"j", "o"}}, Spelling{"た", {"t", "a"}},
    Spelling{"てぃ", {"t", "i"}}, Spelling{"とぅ", {"t", "u"}}, Spelling{"て", {"t", "e"}},
    Spelling{"と", {"t", "o"}},   Spelling{"だ", {"d", "a"}},   Spelling{"でぃ", {"d", "i"}},
    Spelling{"どぅ", {"d", "u"}}, Spelling{"で", {"d", "e"}},   Spelling{"ど", {"d", "o"}},
    Spelling{"ちゃ", {"ch", "a"}}, Spelling{"ち", {"ch", "i"}}, Spelling{"ちゅ", {"ch", "u"}},
    Spelling{"ちぇ", {"ch", "e"}}, Spelling{"ちょ", {"ch", "o"}}, Spelling{"つぁ", {"ts", "a"}},
    Spelling{"つぃ", {"ts", "i"}}, Spelling{"つ", {"ts", "u"}},  Spelling{"つぇ", {"ts", "e"}},
    Spelling{"つぉ", {"ts", "o"}}, Spelling{"な", {"n", "a"}},   Spelling{"に", {"n", "i"}},
    Spelling{"ぬ", {"n", "u"}},   Spelling{"ね", {"n", "e"}},   Spelling{"の", {"n", "o"}},
    Spelling{"にゃ", {"ny", "a"}}, Spelling{"にゅ", {"ny", "u"}}, Spelling{"にょ", {"ny", "o"}},
    Spelling{"は", {"h", "a"}},   Spelling{"ひ", {"h", "i"}},   Spelling{"ふ", {"f", "u"}},
    Spelling{"へ", {"h", "e"}},   Spelling{"ほ", {"h", "o"}},   Spelling{"ば", {"b", "a"}},
    Spelling{"び", {"b", "i"}},   Spelling{"ぶ", {"b", "u"}},   Spelling{"べ", {"b", "e"}},
    Spelling{"ぼ", {"b", "o"}},   Spelling{"ぱ", {"p", "a"}},   Spelling{"ぴ", {"p", "i"}},
    Spelling{"ぷ", {"p", "u"}},   Spelling{"ぺ", {"p", "e"}},   Spelling{"ぽ", {"p", "o"}},
    Spelling{"ひゃ", {"hy", "a"}}, Spelling{"ひゅ", {"hy", "u"}}, Spelling{"ひょ", {"hy", "o"}},
    Spelling{"びゃ", {"by", "a"}}, Spelling{"びゅ", {"by", "u"}}, Spelling{"びょ", {"by", "o"}},
    Spelling{"ぴゃ", {"py", "a"}}, Spelling{"ぴゅ", {"py", "u"}}, Spelling{"ぴょ", {"py", "o"}},
    Spelling{"ふぁ", {"f", "a"}}, Spelling{"ふぃ", {"f", "i"}}, Spelling{"ふゅ", {"hy", "u"}},
    Spelling{"ふぇ", {"f", "e"}}, Spelling{"ふぉ", {"f", "o"}}, Spelling{"ま", {"m", "a"}},
    Spelling{"み", {"m", "i"}},   Spelling{"む", {"m", "u"}},   Spelling{"め", {"m", "e"}},
    Spelling{"も", {"m", "o"}},   Spelling{"みゃ", {"my", "a"}}, Spelling{"みゅ", {"my", "u"}},
    Spelling{"みょ", {"my", "o"}}, Spelling{"や", {"y", "a"}},   Spelling{"ゆ", {"y", "u"}},
    Spelling{"よ", {"y", "o"}},   Spelling{"ら", {"r", "a"}},   Spelling{"り", {"r", "i"}},
    Spelling{"る", {"r", "u"}},   Spelling{"れ", {"r", "e"}},   Spelling{"ろ", {"r", "o"}},
    Spelling{"りゃ", {"ry", "a"}}, Spelling{"りゅ", {"ry", "u"}}, Spelling{"りょ", {"ry", "o"}},
    Spelling{"わ", {"w", "a"}},   Spelling{"うぃ", {"w", "i"}}, Spelling{"うぇ", {"w", "e"}},
    Spelling{"を", {"w", "o"}},   Spelling{"うぉ", {"w", "o"}}, Spelling{"ん", {"", "N"}},
};

struct ConsonantTime {
    std::string_view consonants;  // separated by spaces
    // In seconds, so 0.025 is 25 ms.
    double longest;
};

// The last row doubles as the default for a consonant that no row lists, so adding or moving rows
// at the end changes that default.
constexpr std::array kConsonantTimes{
    ConsonantTime{"k g ky gy t d p b py by r ry", 0.025},  // stops and flaps
    ConsonantTime{"m n my ny y w", 0.030},                  // nasals and glides
    ConsonantTime{"s sh z j ch ts", 0.032},                // fricatives and affricates
    ConsonantTime{"h hy f", 0.025},                        // breath, which voices the vowel late
};

}  // namespace

// Compares whole names between spaces rather than searching for a substring, since s would
// otherwise be found inside sh or ts. For sh, the third row yields s, then sh, and returns 0.032.
double longestConsonant(std::string_view consonant)
{
    for (const ConsonantTime& time : kConsonantTimes) {
        for (std::size_t at = 0; at < time.consonants.size();) {
            // The last name in a row has no space after it, so find gives npos; capping it at the
            // row's length keeps the step below from wrapping round to 0 and scanning the row
            // forever.
            const std::size_t end = std::min(time.consonants.find(' ', at), time.consonants.size());
            if (time.consonants.substr(at, end - at) == consonant)
                return time.longest;
            // Steps over the space; after the last name this lands one past the length and ends
            // the loop.
            at = end + 1;
        }
    }
    // An empty consonant also ends here, as no row holds an empty name, and gets 0.025.
    return kConsonantTimes.back().longest;
}

std::optional<KanaPhonemes> kanaPhonemes(std::string_view kana)
{
    // The whole string must match byte for byte, so きゃ is never taken for き and the order of the
    // rows does not matter. Katakana, an empty string or several syllables together find nothing.
    const auto it = std::find_if(kSpellings.begin(), kSpellings.end(),
                                 [kana](const Spelling& spelling) { return spelling.kana == kana; });
    if (it == kSpellings.end())
        return std::nullopt;
    return it->phonemes;
}

}  // namespace pomelux
