/*
 * Checks the table behind the kana buttons: button numbers and places must not repeat, codes must
 * fit in seven bits, and sample kana must sit where a kana chart has them. Lookup by button number
 * is checked too, including a number that has no key.
 */
#include "score/kana_table.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace pomelux {
namespace {

TEST(KanaTable, EveryButtonOnceAndEveryPlaceOnce)
{
    std::set<int> buttons;
    // The block is part of the place because both blocks count their columns from 0: あ and きゃ are
    // each at column 0, row 0.
    std::set<std::tuple<KanaBlock, int, int>> places;
    for (const KanaKey& key : KanaTable) {
        // insert() reports false in second when the value was already there, which is how a
        // duplicate shows.
        EXPECT_TRUE(buttons.insert(key.button).second) << "Button" << key.button;
        EXPECT_TRUE(places.insert({key.block, key.column, key.row}).second) << key.kana;
        EXPECT_LE(key.code, 0x7F);
        EXPECT_GE(key.row, 0);
        EXPECT_LT(key.row, 5);
    }
    EXPECT_EQ(buttons.size(), 123u);
    EXPECT_EQ(*buttons.begin(), 1);
    // The numbers run from 1 to 137 with gaps: 123 keys leave 14 of them unused.
    EXPECT_EQ(*buttons.rbegin(), 137);
}

TEST(KanaTable, CodesWithoutAButtonAndTheSharedOne)
{
    // A multiset keeps repeats, so a shared code counts as 2. Of 128 seven-bit codes six have no
    // button, which leaves 122 for 123 keys, so at least one has to be shared.
    std::multiset<int> codes;
    for (const KanaKey& key : KanaTable)
        codes.insert(key.code);
    for (int unused : {0x33, 0x34, 0x7B, 0x7C, 0x7D, 0x7E})
        EXPECT_EQ(codes.count(unused), 0u) << unused;
    EXPECT_EQ(codes.count(0x7A), 2u);
    EXPECT_EQ(kanaByButton(45)->kana, "を");
    EXPECT_EQ(kanaByButton(126)->kana, "うぉ");
    EXPECT_EQ(kanaByButton(126)->code, 0x7A);
    EXPECT_EQ(kanaByButton(46)->code, 0x7F);
    EXPECT_FALSE(kanaByButton(117).has_value());
}

TEST(KanaTable, LaidOutLikeAKanaChart)
{
    struct Place {
        const char* kana;
        KanaBlock block;
        int column;
        int row;
    };
    // Rows may have holes: ゆ is in row 2 and よ in row 4 of the same column.
    const Place places[] = {
        // kana   block                 column row
        {"あ", KanaBlock::Plain, 0, 0},
        {"お", KanaBlock::Plain, 0, 4},
        {"し", KanaBlock::Plain, 2, 1},
        {"つ", KanaBlock::Plain, 3, 2},
        {"ゆ", KanaBlock::Plain, 7, 2},
        {"よ", KanaBlock::Plain, 7, 4},
        {"を", KanaBlock::Plain, 9, 2},
        {"ん", KanaBlock::Plain, 9, 4},
        {"が", KanaBlock::Plain, 10, 0},
        {"で", KanaBlock::Plain, 12, 3},
        {"ど", KanaBlock::Plain, 12, 4},
        {"ぽ", KanaBlock::Plain, 14, 4},
        {"きゃ", KanaBlock::Contracted, 0, 0},
        {"しょ", KanaBlock::Contracted, 2, 3},
        {"りょ", KanaBlock::Contracted, 10, 2},
        {"うぉ", KanaBlock::Contracted, 11, 2},
        {"ずぃ", KanaBlock::Contracted, 12, 1},
        {"どぅ", KanaBlock::Contracted, 14, 3},
        {"ふぉ", KanaBlock::Contracted, 15, 4},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.kana);
        const auto it = std::find_if(KanaTable.begin(), KanaTable.end(),
                                     [&](const KanaKey& key) { return key.kana == place.kana; });
        // Has to stop the test when a kana is missing, since the lines below dereference the
        // iterator.
        ASSERT_NE(it, KanaTable.end());
        EXPECT_EQ(it->block, place.block);
        EXPECT_EQ(it->column, place.column);
        EXPECT_EQ(it->row, place.row);
    }
}

}  // namespace
}  // namespace pomelux
