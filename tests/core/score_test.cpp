/*
 * Checks the pitch-name tables and the score that holds the entered syllables. The tables are
 * indexed by pitch step, counted downwards from the highest note. The score keeps up to ten
 * syllables in slots numbered from 1, and the tests enter, replace, erase and clear them while
 * comparing the count, the joined display text and the slots' codes.
 */
#include "score/note_names.h"
#include "score/score.h"

#include <gtest/gtest.h>

namespace pomelux {
namespace {

TEST(NoteNames, NameEveryPitchStepBySharps)
{
    const NoteNames& letters = NoteNameTable();
    const NoteNames& solfege = SolfegeNameTable();
    // Step 0 is the top, C6, and each step goes down a semitone: 12 steps are an octave, so 24 is
    // C4 and 60 is C1.
    const std::pair<int, const char*> letterCases[] = {
        {0, "C6"}, {1, "B5"}, {2, "A#5"}, {12, "C5"}, {24, "C4"}, {59, "C#1"}, {60, "C1"}};
    for (auto [step, name] : letterCases)
        EXPECT_EQ(letters[step], name) << step;
    const std::pair<int, const char*> solfegeCases[] = {
        {0, "ド6"}, {1, "シ5"}, {2, "ラ#5"}, {6, "ファ#5"}, {24, "ド4"}, {60, "ド1"}};
    for (auto [step, name] : solfegeCases)
        EXPECT_EQ(solfege[step], name) << step;
    // The tables are longer than the 61 named steps, and the entries beyond them are empty rather
    // than absent.
    for (int step = 61; step < kNoteNameEntries; ++step) {
        EXPECT_TRUE(letters[step].empty());
        EXPECT_TRUE(solfege[step].empty());
    }
}

TEST(Score, ReadingModeKeepsSyllablesUpToTen)
{
    Score score;
    for (int i = 0; i < 11; ++i)
        score.enter("か", 0x05, true);
    EXPECT_EQ(score.count(), 10);
    EXPECT_EQ(score.displayText(), "かかかかかかかかかか");
    EXPECT_EQ(score.slot(10).PhonemeCode, 0x05);
}

TEST(Score, OutsideReadingModeTheNextPressReplacesTheText)
{
    Score score;
    score.enter("か", 0x05, true);
    score.enter("さ", 0x15, false);
    score.enter("た", 0x29, false);
    // Outside reading mode a press shows after the kept か but is not counted and fills no slot, so
    // た takes the place of さ.
    EXPECT_EQ(score.count(), 1);
    EXPECT_EQ(score.displayText(), "かた");
    EXPECT_EQ(score.slot(2).PhonemeCode, 0);
}

TEST(Score, EraseLastAndClear)
{
    Score score;
    EXPECT_FALSE(score.eraseLast());
    score.enter("あ", 0x00, true);
    score.enter("きゃ", 0x0F, true);
    score.enter("ん", 0x7F, true);
    EXPECT_TRUE(score.eraseLast());
    EXPECT_EQ(score.count(), 2);
    EXPECT_EQ(score.displayText(), "あきゃ");
    // An erased slot goes back to code 0, which is also the code given for あ above. The count, not
    // the code, tells whether a slot is filled.
    EXPECT_EQ(score.slot(3).PhonemeCode, 0);
    score.clear();
    EXPECT_EQ(score.count(), 0);
    EXPECT_EQ(score.displayText(), "");
    EXPECT_EQ(score.slot(1).PhonemeCode, 0);
}

TEST(Score, SlotPositionsInTheDisplayCountCharacters)
{
    Score score;
    score.enter("あ", 0x00, true);
    score.enter("きゃ", 0x0F, true);
    score.enter("ん", 0x7F, true);
    EXPECT_EQ(score.textStart(1), 0);
    EXPECT_EQ(score.textLength(1), 1);
    // きゃ is one syllable of two characters, so the starts are 0, 1 and 3. Bytes would give other
    // numbers, as a kana takes three in UTF-8.
    EXPECT_EQ(score.textStart(2), 1);
    EXPECT_EQ(score.textLength(2), 2);
    EXPECT_EQ(score.textStart(3), 3);
    EXPECT_EQ(score.textStart(10), 4);  // past the count: an empty place at the end
    EXPECT_EQ(score.textLength(10), 0);
}

}  // namespace
}  // namespace pomelux
