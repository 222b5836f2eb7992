/*
 * Turns typed text into keyboard syllables in two stages. toUnits decodes the UTF-8, drops spaces
 * and yields one Unit per character, sending runs of Latin letters through romajiUnits so that
 * kana and romaji end up in the same form. splitLyrics then matches the units with kanaByText,
 * pairs before singles. Unreadable input travels along as a kNoKana unit, and its typed text is
 * collected with that of unmatched kana; one refusal empties the syllables.
 */
#include "lyrics/lyric_text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace pomelux {

namespace {

struct RomajiSpelling {
    std::string_view romaji;
    std::string_view kana;
};

// Hepburn and Kunrei spellings side by side, with the common spellings of the extended
// syllables; "x" and "l" write a small kana on its own. Which kana the keyboard sings is the
// KanaTable's business: a spelling of a kana it lacks (ぢ, づ) is refused there.
constexpr RomajiSpelling kRomajiTable[] = {
    // romaji  kana
    {"a", "あ"}, {"i", "い"}, {"u", "う"}, {"e", "え"}, {"o", "お"},
    {"ka", "か"}, {"ki", "き"}, {"ku", "く"}, {"ke", "け"}, {"ko", "こ"},
    {"kya", "きゃ"}, {"kyu", "きゅ"}, {"kyo", "きょ"},
    {"ga", "が"}, {"gi", "ぎ"}, {"gu", "ぐ"}, {"ge", "げ"}, {"go", "ご"},
    {"gya", "ぎゃ"}, {"gyu", "ぎゅ"}, {"gyo", "ぎょ"},
    {"sa", "さ"}, {"shi", "し"}, {"si", "し"}, {"su", "す"}, {"se", "せ"}, {"so", "そ"},
    {"swi", "すぃ"},
    {"sha", "しゃ"}, {"sya", "しゃ"}, {"shu", "しゅ"}, {"syu", "しゅ"}, {"she", "しぇ"}, {"sye", "しぇ"},
    {"sho", "しょ"}, {"syo", "しょ"},
    {"za", "ざ"}, {"ji", "じ"}, {"zi", "じ"}, {"zu", "ず"}, {"ze", "ぜ"}, {"zo", "ぞ"},
    {"zwi", "ずぃ"},
    {"ja", "じゃ"}, {"zya", "じゃ"}, {"jya", "じゃ"}, {"ju", "じゅ"}, {"zyu", "じゅ"}, {"jyu", "じゅ"},
    {"je", "じぇ"}, {"zye", "じぇ"}, {"jye", "じぇ"}, {"jo", "じょ"}, {"zyo", "じょ"}, {"jyo", "じょ"},
    {"ta", "た"}, {"chi", "ち"}, {"ti", "ち"}, {"tsu", "つ"}, {"tu", "つ"}, {"te", "て"}, {"to", "と"},
    {"thi", "てぃ"}, {"twu", "とぅ"},
    {"cha", "ちゃ"}, {"tya", "ちゃ"}, {"chu", "ちゅ"}, {"tyu", "ちゅ"}, {"che", "ちぇ"}, {"tye", "ちぇ"},
    {"cho", "ちょ"}, {"tyo", "ちょ"},
    {"tsa", "つぁ"}, {"tsi", "つぃ"}, {"tse", "つぇ"}, {"tso", "つぉ"},
    {"da", "だ"}, {"di", "ぢ"}, {"du", "づ"}, {"de", "で"}, {"do", "ど"},
    {"dhi", "でぃ"}, {"dwu", "どぅ"},
    {"na", "な"}, {"ni", "に"}, {"nu", "ぬ"}, {"ne", "ね"}, {"no", "の"},
    {"nya", "にゃ"}, {"nyu", "にゅ"}, {"nyo", "にょ"},
    {"ha", "は"}, {"hi", "ひ"}, {"fu", "ふ"}, {"hu", "ふ"}, {"he", "へ"}, {"ho", "ほ"},
    {"hya", "ひゃ"}, {"hyu", "ひゅ"}, {"hyo", "ひょ"},
    {"fa", "ふぁ"}, {"fi", "ふぃ"}, {"fyu", "ふゅ"}, {"fe", "ふぇ"}, {"fo", "ふぉ"},
    {"ba", "ば"}, {"bi", "び"}, {"bu", "ぶ"}, {"be", "べ"}, {"bo", "ぼ"},
    {"bya", "びゃ"}, {"byu", "びゅ"}, {"byo", "びょ"},
    {"pa", "ぱ"}, {"pi", "ぴ"}, {"pu", "ぷ"}, {"pe", "ぺ"}, {"po", "ぽ"},
    {"pya", "ぴゃ"}, {"pyu", "ぴゅ"}, {"pyo", "ぴょ"},
    {"ma", "ま"}, {"mi", "み"}, {"mu", "む"}, {"me", "め"}, {"mo", "も"},
    {"mya", "みゃ"}, {"myu", "みゅ"}, {"myo", "みょ"},
    {"ya", "や"}, {"yu", "ゆ"}, {"yo", "よ"},
    {"ra", "ら"}, {"ri", "り"}, {"ru", "る"}, {"re", "れ"}, {"ro", "ろ"},
    {"rya", "りゃ"}, {"ryu", "りゅ"}, {"ryo", "りょ"},
    {"wa", "わ"}, {"wi", "うぃ"}, {"we", "うぇ"}, {"wo", "を"},
    {"xa", "ぁ"}, {"xi", "ぃ"}, {"xu", "ぅ"}, {"xe", "ぇ"}, {"xo", "ぉ"},
    {"xya", "ゃ"}, {"xyu", "ゅ"}, {"xyo", "ょ"}, {"xtu", "っ"}, {"xtsu", "っ"},
    {"la", "ぁ"}, {"li", "ぃ"}, {"lu", "ぅ"}, {"le", "ぇ"}, {"lo", "ぉ"},
    {"lya", "ゃ"}, {"lyu", "ゅ"}, {"lyo", "ょ"}, {"ltu", "っ"}, {"ltsu", "っ"},
};
// The length of "xtsu" and "ltsu". romajiUnits tries nothing longer, so a longer spelling added to
// the table needs this raised.
constexpr std::size_t kLongestRomaji = 4;

// Marks bytes that decode could not read; toUnits gives it no kana, so it ends up refused.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kNoKana = 0;

/// One character to be matched: its kana (kNoKana when it has none) and what the user typed for it.
struct Unit {
    char32_t kana;
    // Both units of a two-kana spelling carry the whole of it: "kya" gives き and ゃ, each typed as
    // "kya".
    std::string typed;
};

// Picks the number of bytes from the size of the code point: あ, U+3042, takes three and becomes E3
// 81 82.
std::string encode(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Does not fail on malformed input: what cannot be read becomes kReplacement and decoding goes on
// from the next byte.
std::u32string decode(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Zero stands for a continuation byte (80 to BF) where a lead byte is expected.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > utf8.size()) {
            out += kReplacement;
            ++i;
            continue;
        }
        // The shift leaves the lead's payload bits: for three bytes the mask is 0F, so E3
        // contributes 3.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        out += valid ? c : kReplacement;
        // After a bad continuation byte only the lead is skipped, so a readable character right
        // behind it is not lost.
        i += valid ? length : 1;
    }
    return out;
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

/// Latin letters typed full-width, as a Japanese input method may give them, become ASCII.
char32_t narrowLatin(char32_t c)
{
    // Full-width capitals and small letters lie 0x20 apart, as in ASCII, so one offset serves
    // both: U+FF41 becomes U+0061.
    if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return c - 0xFF21 + U'A';
    return c;
}

// The apostrophe belongs to the run so that romajiUnits sees "n'" in one piece.
bool isLatin(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'\''; }

char toLower(char32_t c) { return static_cast<char>(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c); }

bool isVowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }

std::optional<std::string_view> romajiKana(std::string_view romaji)
{
    for (const RomajiSpelling& spelling : kRomajiTable)
        if (spelling.romaji == romaji)
            return spelling.kana;
    return std::nullopt;
}

void appendKana(std::vector<Unit>& units, std::string_view kana, const std::string& typed)
{
    for (char32_t c : decode(kana))
        units.push_back({c, typed});
}

/// A run of romaji as kana: "n" is ん unless a vowel or "y" follows (then it begins the
/// syllable), and "nn" is one ん where no vowel follows; a doubled consonant is a small っ.
void romajiUnits(std::string_view run, std::vector<Unit>& units)
{
    // Past the end this gives NUL, which is neither a vowel nor "y", so a final "n" becomes ん
    // without a separate check.
    const auto at = [&](std::size_t i) { return i < run.size() ? run[i] : '\0'; };
    for (std::size_t i = 0; i < run.size();) {
        const char c = run[i];
        // Only an apostrophe that did not directly follow a ん's "n" gets here, and it is refused.
        if (c == '\'') {
            units.push_back({kNoKana, "'"});
            ++i;
            continue;
        }
        if (c == 'n' && !isVowel(at(i + 1)) && at(i + 1) != 'y') {
            // "konna" has a vowel after the second "n", so only the first is taken as ん and "na"
            // remains, giving こんな. In "honn" both letters go into one ん.
            const bool imeDouble = at(i + 1) == 'n' && !isVowel(at(i + 2)) && at(i + 2) != 'y';
            // The apostrophe is consumed with the "n", so "n'i" reads as んい where "ni" would be に.
            const bool apostrophe = at(i + 1) == '\'';
            const std::size_t length = imeDouble || apostrophe ? 2 : 1;
            appendKana(units, "ん", std::string(run.substr(i, length)));
            i += length;
            continue;
        }
        // The "tc" case covers Hepburn spellings such as "matcha", まっちゃ. Vowels are left out, so
        // "aa" stays ああ.
        const bool doubled = !isVowel(c) && c != 'n' && (at(i + 1) == c || (c == 't' && at(i + 1) == 'c'));
        if (doubled) {
            appendKana(units, "っ", std::string(1, c));
            // Only the first consonant is used up; the second still has to begin the next
            // syllable, as in "kka".
            ++i;
            continue;
        }
        bool matched = false;
        // Limiting the length to what is left of the run keeps the typed text exact at its end.
        for (std::size_t length = std::min(kLongestRomaji, run.size() - i); length > 0 && !matched; --length) {
            if (const auto kana = romajiKana(run.substr(i, length))) {
                appendKana(units, *kana, std::string(run.substr(i, length)));
                i += length;
                matched = true;
            }
        }
        // Just one letter is given up, so the rest of the run is still read and further refusals
        // are found.
        if (!matched) {
            units.push_back({kNoKana, std::string(1, c)});
            ++i;
        }
    }
}

std::vector<Unit> toUnits(std::string_view utf8)
{
    const std::u32string text = decode(utf8);
    std::vector<Unit> units;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = narrowLatin(text[i]);
        // A space ends a run of romaji, so "n a" becomes ん and あ, not な; it leaves no unit itself.
        if (isSpace(c)) {
            ++i;
        } else if (isLatin(c)) {
            std::string run;
            while (i < text.size() && isLatin(narrowLatin(text[i])))
                run += toLower(narrowLatin(text[i++]));
            romajiUnits(run, units);
        } else {
            // These katakana lie 0x60 above their hiragana: ア, U+30A2, becomes あ, U+3042. Other
            // characters, the long mark ー among them, keep their code, and the typed text keeps
            // the original form.
            const bool katakana = c >= U'\u30A1' && c <= U'\u30F6';
            units.push_back({katakana ? c - 0x60 : c == kReplacement ? kNoKana : c, encode(text[i])});
            ++i;
        }
    }
    return units;
}

}  // namespace

LyricSplit splitLyrics(std::string_view utf8)
{
    const std::vector<Unit> units = toUnits(utf8);
    LyricSplit split;
    // Searching before adding keeps one copy of each text, in order of first appearance.
    const auto refuse = [&](const std::string& typed) {
        if (std::ranges::find(split.refused, typed) == split.refused.end())
            split.refused.push_back(typed);
    };
    for (std::size_t i = 0; i < units.size();) {
        if (units[i].kana == kNoKana) {
            refuse(units[i].typed);
            ++i;
            continue;
        }
        const std::string one = encode(units[i].kana);
        // The pair goes first because き alone would also match and leave the ゃ of きゃ behind. A
        // unit without kana cannot be the second half.
        if (i + 1 < units.size() && units[i + 1].kana != kNoKana) {
            if (const auto key = kanaByText(one + encode(units[i + 1].kana))) {
                split.syllables.push_back(*key);
                i += 2;
                continue;
            }
        }
        if (const auto key = kanaByText(one))
            split.syllables.push_back(*key);
        else
            refuse(units[i].typed);
        ++i;
    }
    // Cleared only after the loop, so that the caller gets the full list of refusals.
    if (!split.refused.empty())
        split.syllables.clear();
    return split;
}

}  // namespace pomelux
