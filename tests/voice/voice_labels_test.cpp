/*
 * Checks how a kana becomes phonemes and then full-context labels. kanaPhonemes gives an optional
 * consonant and vowel, and syllableLabels turns that pair into one label per phoneme, led by a
 * silence. The tests hold every key of KanaTable to a fixed phoneme set, compare chosen spellings
 * through the labels' centre phonemes, and pin the context and prosody fields of a single
 * syllable.
 */
#include "score/kana_table.h"
#include "voice/full_context_label.h"
#include "voice/kana_phonemes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pomelux {
namespace {

// The phoneme a label is about: p3, between '-' and '+'.
std::string centre(const std::string& label)
{
    const auto minus = label.find('-');
    // Both searches take the first match, since later fields such as "/A:0+1+1/" reuse these
    // signs. In "xx^xx-sil+ky=a" they stand at 5 and 9, so three characters, "sil", are kept.
    return label.substr(minus + 1, label.find('+') - minus - 1);
}

std::vector<std::string> centres(std::string_view kana)
{
    std::vector<std::string> phones;
    // The optional is dereferenced unchecked, so callers must pass a kana that has a spelling.
    for (const std::string& label : syllableLabels(*kanaPhonemes(kana)))
        phones.push_back(centre(label));
    return phones;
}

TEST(KanaPhonemes, EveryKeyIsSpelledInTheModelsPhonemes)
{
    // The phonemes the model's questions ask about.
    const std::set<std::string_view> consonants{"", "k", "ky", "g", "gy", "s", "sh", "z", "j", "t", "ch", "ts", "d",
                                                 "n", "ny", "h", "hy", "f", "b", "by", "p", "py", "m", "my", "y",
                                                 "r", "ry", "w"};
    // "N" counts as a vowel: ん is spelled with an empty consonant, as あ is.
    const std::set<std::string_view> vowels{"a", "i", "u", "e", "o", "N"};
    for (const KanaKey& key : KanaTable) {
        const auto phonemes = kanaPhonemes(key.kana);
        // Fatal, because the next lines dereference the optional.
        ASSERT_TRUE(phonemes.has_value()) << key.kana;
        EXPECT_TRUE(consonants.contains(phonemes->consonant)) << key.kana;
        EXPECT_TRUE(vowels.contains(phonemes->vowel)) << key.kana;
    }
    EXPECT_FALSE(kanaPhonemes("ぢ").has_value());
    EXPECT_FALSE(kanaPhonemes("ka").has_value());
}

TEST(KanaPhonemes, SpellingsOfTheKinds)
{
    // The first kana alone does not settle the consonant: ふぁ keeps "f" but ふゅ takes "hy".
    const struct {
        std::string_view kana;
        std::vector<std::string> phones;
    } cases[] = {
        {"あ", {"sil", "a"}},        {"か", {"sil", "k", "a"}},   {"きゃ", {"sil", "ky", "a"}},
        {"し", {"sil", "sh", "i"}},  {"ち", {"sil", "ch", "i"}},  {"つ", {"sil", "ts", "u"}},
        {"ふ", {"sil", "f", "u"}},   {"じょ", {"sil", "j", "o"}}, {"すぃ", {"sil", "s", "i"}},
        {"てぃ", {"sil", "t", "i"}}, {"とぅ", {"sil", "t", "u"}}, {"でぃ", {"sil", "d", "i"}},
        {"ふぁ", {"sil", "f", "a"}}, {"ふゅ", {"sil", "hy", "u"}}, {"つぉ", {"sil", "ts", "o"}},
        {"うぃ", {"sil", "w", "i"}}, {"を", {"sil", "w", "o"}},   {"ん", {"sil", "N"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centres(c.kana), c.phones) << c.kana;
}

TEST(FullContextLabel, PhonemeContextAndProsodyOfAOneMoraPhrase)
{
    const auto labels = syllableLabels({"ky", "a"});
    // Fatal, because the labels are indexed up to 2 below.
    ASSERT_EQ(labels.size(), 3u);
    // Text before the first slash is the five-phoneme window, which moves on one phoneme per
    // label; "xx" fills places beyond either end.
    EXPECT_EQ(labels[0].substr(0, labels[0].find('/')), "xx^xx-sil+ky=a");
    EXPECT_EQ(labels[1].substr(0, labels[1].find('/')), "xx^sil-ky+a=sil");
    EXPECT_EQ(labels[2].substr(0, labels[2].find('/')), "sil^ky-a+sil=xx");
    // The mora: accent type 1 on the first of one mora, in one phrase of one breath group.
    for (const std::string& label : {labels[1], labels[2]}) {
        EXPECT_NE(label.find("/A:0+1+1/"), std::string::npos) << label;
        EXPECT_NE(label.find("/F:1_1#0_xx@1_1|1_1/"), std::string::npos) << label;
        EXPECT_NE(label.find("/I:1-1@1+1&1-1|1+1/"), std::string::npos) << label;
        EXPECT_TRUE(label.ends_with("/K:1+1-1")) << label;
    }
    // The silence has no mora of its own and sees the phrase as the next one.
    EXPECT_NE(labels[0].find("/A:xx+xx+xx/"), std::string::npos);
    EXPECT_NE(labels[0].find("/G:1_1%0_xx_xx/"), std::string::npos);
    EXPECT_NE(labels[0].find("/J:1_1/"), std::string::npos);
    for (const std::string& label : labels) {
        std::size_t fields = 0;
        for (char field = 'A'; field <= 'K'; ++field)
            fields += label.find(std::string("/") + field + ":") != std::string::npos;
        // A to K is eleven letters, and each adds at most one however often it occurs.
        EXPECT_EQ(fields, 11u) << label;
    }
}

}  // namespace
}  // namespace pomelux
