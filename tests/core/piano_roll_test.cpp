/*
 * Checks how a phrase becomes a piano roll. scoreRoll and bankRoll collect notes, a time unit and
 * a pause into a RollPhrase, and RollLayout turns that into a timeline in milliseconds and then
 * into rectangles in a frame. The horizontal scale comes from the phrase's total time, so the
 * whole phrase fills the frame's width whatever its length.
 */
#include "bank/phrase_bank.h"
#include "perform/piano_roll.h"
#include "score/score.h"
#include "support/fake_slot_controls.h"

#include <gtest/gtest.h>

namespace pomelux {
namespace {

// 1 px = 10 ms from x 40, rows 8 px high from y 20.
constexpr RollFrame kFrame{40, 20, 687, 8};

// Each syllable takes 100 ms of lyric and then length plus gap, in units of 5 ms. Row 3 starts at
// 680, its note at 780, and it ends at 780 + (384 + 96) * 5 = 3180. Its bar lies at x 40 + 780 /
// 10 = 118, is 384 * 5 / 10 = 192 wide, and has y 20 + 60 * 8 = 500. The gap moves the next
// syllable but does not widen the bar.
TEST(PianoRollTest, BarsFromPitchLengthAndGapThenThePause)
{
    const struct {
        int pitch, length, gap;   // the slot
        int lyricMs, nextMs;      // its timeline: lyric, then 100 ms, the note and the gap
        RollRect bar;             // x y width height
    } rows[] = {
        // pitch len  gap   lyric  next   bar
        {0, 0, 0, 0, 100, {50, 20, 0, 8}},
        {24, 96, 0, 100, 680, {60, 212, 48, 8}},
        {60, 384, 96, 680, 3180, {118, 500, 192, 8}},
        {0, 96, 96, 3180, 4240, {368, 20, 48, 8}},
        {24, 0, 96, 4240, 4820, {474, 212, 0, 8}},
        {60, 384, 0, 4820, 6840, {532, 500, 192, 8}},
    };
    // The pause of 30 ms brings the total from 6840 to 6870, which gives exactly 10 ms per pixel
    // in a frame 687 wide.
    RollPhrase phrase{{}, 30, 5};
    for (const auto& row : rows)
        phrase.notes.push_back({row.pitch, row.length, row.gap, "あ"});
    const RollLayout layout(phrase, kFrame);
    ASSERT_EQ(layout.bars().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i + 1);
        const RollBar& bar = layout.bars()[i];
        EXPECT_EQ(bar.lyricMs, rows[i].lyricMs);
        EXPECT_EQ(bar.noteMs, rows[i].lyricMs + 100);
        EXPECT_EQ(bar.nextMs, rows[i].nextMs);
        EXPECT_EQ(bar.rect, rows[i].bar);
    }
    EXPECT_EQ(layout.totalMs(), 6870);
    EXPECT_EQ(layout.pause(), (RollRect{724, 20, 3, 61 * 8})) << "the phrase pause across every row, to the end";
    EXPECT_EQ(layout.x(0), 40);
    EXPECT_EQ(layout.x(6870), 40 + 687);
    EXPECT_EQ(layout.x(99999), 40 + 687) << "held to the frame";
}

// With no notes and no pause the total time is 0, so there is no scale to divide by, and x must
// give the left edge. A pause alone is the whole time and fills the frame.
TEST(PianoRollTest, AnEmptyPhraseHasNoBarsAndOnlyItsPause)
{
    const RollLayout empty({{}, 0, 5}, kFrame);
    EXPECT_TRUE(empty.bars().empty());
    EXPECT_EQ(empty.x(100), 40);
    const RollLayout pause({{}, 96, 5}, kFrame);
    EXPECT_EQ(pause.pause(), (RollRect{40, 20, 687, 61 * 8}));
}

// Slot 1's controls are not touched, so its 24 and 96 are where the fake starts them. Slot 2 is
// moved to tell the two apart.
TEST(PianoRollTest, TheScoreRollReadsTheSungSlotsFromTheirControls)
{
    Score score;
    score.enter("か", 0x05, true);
    score.enter("きゃ", 0x07, true);
    test::FakeSlotControls slots;
    slots.setPitch(2, 60);
    slots.setLength(2, 384);
    slots.setGap(2, 96);
    slots.setPhraseGap(40);
    const RollPhrase roll = scoreRoll(score, slots);
    ASSERT_EQ(roll.notes.size(), 2u) << "only the slots the read-aloud sings";
    EXPECT_EQ(roll.notes[0].pitch, 24);
    EXPECT_EQ(roll.notes[0].length, 96);
    EXPECT_EQ(roll.notes[1].pitch, 60);
    EXPECT_EQ(roll.notes[1].length, 384);
    EXPECT_EQ(roll.notes[1].gap, 96);
    EXPECT_EQ(roll.notes[1].kana, "きゃ");
    EXPECT_EQ(roll.unitMs, 5);
    EXPECT_EQ(roll.pauseMs, 40) << "the phrase pause bar counts milliseconds";
}

TEST(PianoRollTest, TheBankRollTakesItsUnitFromTheSpeedAndPhraseTenHasNoPause)
{
    PhraseBank bank;
    for (int k : {3, 10}) {
        bank.entry(k)[0] = {"う", 0, 0x03, 12, 50, 7};
        // Has to follow the assignment of record 0, which writes a count of 0 along with the other
        // fields.
        bank.setSyllableCount(k, 1);
        bank.entry(k)[PhraseBank::kPhraseGapRecord].Gap = 20;
    }
    // Speed 7 gives a unit of 3 ms, and the stored gap of 20 counts in those units: 20 * 3 = 60
    // ms. The score roll above takes its pause directly as milliseconds.
    const RollPhrase three = bankRoll(bank, 3, 7);
    ASSERT_EQ(three.notes.size(), 1u);
    EXPECT_EQ(three.notes[0].pitch, 12);
    EXPECT_EQ(three.notes[0].length, 50);
    EXPECT_EQ(three.notes[0].gap, 7);
    EXPECT_EQ(three.unitMs, 3);
    EXPECT_EQ(three.pauseMs, 60);
    EXPECT_EQ(bankRoll(bank, 10, 5).pauseMs, 0) << "continuous reading waits no phrase gap after phrase 10";
    EXPECT_TRUE(bankRoll(bank, 4, 5).notes.empty());
}

}  // namespace
}  // namespace pomelux
