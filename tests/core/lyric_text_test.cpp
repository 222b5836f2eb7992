/*
 * Splits typed lyrics, in kana or Latin letters, into the syllables of the kana keyboard and
 * checks both the accepted syllables and the refused pieces. The tests call splitLyrics directly;
 * kanaOf reduces its result to plain texts for comparison.
 */
#include "lyrics/lyric_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pomelux::test {
namespace {

using Texts = std::vector<std::string>;

Texts kanaOf(const LyricSplit& split)
{
    Texts kana;
    for (const KanaKey& key : split.syllables)
        kana.emplace_back(key.kana);
    return kana;
}

TEST(LyricText, SplitsIntoTheKeyboardsSyllablesOrNamesWhatItRefuses)
{
    // One refused piece empties the whole syllable list, so "さくら2q" yields no syllables although
    // its first three are fine, and only the offending pieces are named. An n before another
    // consonant or at the end is ん: "konnichiwa" splits as ko, n, ni, and a third n changes
    // nothing because "nn" is also one ん.
    const struct {
        const char* typed;
        Texts syllables;
        Texts refused;
    } cases[] = {
        // typed            syllables                                refused
        {"さくら", {"さ", "く", "ら"}, {}},
        {"サクラ", {"さ", "く", "ら"}, {}},
        {"sakura", {"さ", "く", "ら"}, {}},
        {"SaKuRa", {"さ", "く", "ら"}, {}},
        {"ｓａｋｕｒａ", {"さ", "く", "ら"}, {}},  // full-width, as an input method may type it
        {"kyarameru", {"きゃ", "ら", "め", "る"}, {}},
        {"キャラメル", {"きゃ", "ら", "め", "る"}, {}},
        {"ちぇっく", {}, {"っ"}},
        {"chekku", {}, {"k"}},  // the doubled consonant is the small っ
        {"nn", {"ん"}, {}},
        {"n", {"ん"}, {}},
        {"konnichiwa", {"こ", "ん", "に", "ち", "わ"}, {}},
        {"konnnichiwa", {"こ", "ん", "に", "ち", "わ"}, {}},
        {"kin'en", {"き", "ん", "え", "ん"}, {}},
        {"うぉ", {"うぉ"}, {}},
        {"を", {"を"}, {}},
        {"wo", {"を"}, {}},
        {"uxo", {"うぉ"}, {}},
        {"うお", {"う", "お"}, {}},
        // Hepburn and Kunrei spell the same syllables.
        {"shi si", {"し", "し"}, {}},
        {"tsu tu", {"つ", "つ"}, {}},
        {"fu hu", {"ふ", "ふ"}, {}},
        {"chi ti", {"ち", "ち"}, {}},
        {"ji zi", {"じ", "じ"}, {}},
        {"kyo", {"きょ"}, {}},
        {"sha sya", {"しゃ", "しゃ"}, {}},
        {"fa thi twu", {"ふぁ", "てぃ", "とぅ"}, {}},
        {"さ く　ら", {"さ", "く", "ら"}, {}},  // spaces only separate
        // Small kana only as parts of the table's syllables.
        {"ゃ", {}, {"ゃ"}},
        {"きぃ", {}, {"ぃ"}},
        {"ぢ", {}, {"ぢ"}},
        {"di", {}, {"di"}},
        {"ラーメン", {}, {"ー"}},
        {"さくら2q", {}, {"2", "q"}},
        {"abc", {}, {"b", "c"}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        const LyricSplit split = splitLyrics(c.typed);
        EXPECT_EQ(kanaOf(split), c.syllables) << c.typed;
        EXPECT_EQ(split.refused, c.refused) << c.typed;
    }
}

TEST(LyricText, EachSyllableCarriesItsButtonsCode)
{
    const LyricSplit split = splitLyrics("をうぉかん");
    // The indices below need four entries, so a wrong split stops the test here. うぉ must be taken
    // as one syllable, not as う followed by a stray ぉ.
    ASSERT_EQ(split.syllables.size(), 4u);
    EXPECT_EQ(split.syllables[0].button, 45);
    EXPECT_EQ(split.syllables[1].button, 126);
    EXPECT_EQ(split.syllables[0].code, split.syllables[1].code) << "を and うぉ share 7A";
    EXPECT_EQ(split.syllables[2].code, 0x05);
    EXPECT_EQ(split.syllables[3].kana, "ん");
}

TEST(LyricText, BrokenUtf8IsRefusedNotMisread)
{
    // E3 81 begins a three-byte character whose last byte is absent. The two bytes count as one
    // refusal, and the valid さ before them is dropped too.
    const LyricSplit split = splitLyrics("さ\xE3\x81");
    EXPECT_TRUE(split.syllables.empty());
    EXPECT_EQ(split.refused.size(), 1u);
}

}  // namespace
}  // namespace pomelux::test
