/*
 * Checks the bank of ten phrases and the two ways it meets the rest of the program. Registration
 * copies the score and the slot controls into a phrase's records, and recall pushes them back out
 * through a RecallTarget. A phrase is eleven records: 0 to 9 hold the slots, record 0 also holds
 * the syllable count, and record 10 holds only the phrase gap. The fixture keeps bank, score,
 * controls, flags and display together, so a test can register, disturb the live side, then recall
 * and see what came back. Slots are numbered from 1 and records from 0, so slot i is record i - 1.
 */
#include "bank/lyric_list.h"
#include "bank/phrase_bank.h"
#include "bank/phrase_transfer.h"
#include "score/score.h"
#include "state/main_state.h"
#include "support/fake_slot_controls.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <stdexcept>

namespace pomelux {
namespace {

using test::FakeSlotControls;

// One syllable to enter: its kana as UTF-8 and the phoneme code expected beside it in the record.
struct Syllable {
    const char* kana;
    std::uint8_t code;
};

// A new fixture is built for each test, so phrases, score and controls do not carry over from one
// test to the next.
class PhraseBankTest : public ::testing::Test {
protected:
    void enter(std::initializer_list<Syllable> syllables)
    {
        for (const Syllable& s : syllables)
            score.enter(s.kana, s.code, true);
    }

    /// Gives every control a position of its own: slot i at pitch i, length 10 i, gap 20 + i.
    void spreadControls(int phraseGap)
    {
        // Each control of a slot gets a different position, so a copy that mixes up fields or
        // slots shows. Slot 3, for one, stands at pitch 3, length 30, gap 23.
        for (int i = 1; i <= 10; ++i) {
            slots.setPitch(i, i);
            slots.setLength(i, 10 * i);
            slots.setGap(i, 20 + i);
        }
        slots.setPhraseGap(phraseGap);
        // The fake logs every move made here. Emptying the log leaves only what the code under
        // test does afterwards.
        slots.changes.clear();
    }

    RecallTarget target()
    {
        // The target works on the fixture's own objects and its lambda holds this, so it must not
        // outlive the test.
        return {score, flags, slots, [this](const std::string& text) { display = text; }};
    }

    // Returns a reference into the bank, not a copy, so a caller can hold it and watch later
    // changes. The index counts records from 0, while k counts phrases from 1.
    static const phrase& record(const PhraseBank& bank, int k, int index)
    {
        return bank.entry(k)[static_cast<std::size_t>(index)];
    }

    PhraseBank bank;
    Score score;
    FakeSlotControls slots;
    LoopFlags flags;
    // Starts as a text no lyric produces, so a recall that shows an empty lyric can be told from
    // one that shows nothing at all.
    std::string display = "unchanged";
};

// A fresh phrase differs from an erased one: here pitch step and duration are 0, while erase sets
// them to 12 and 96. The inner loop also covers record 10, so the phrase gap starts at 0 too.
TEST_F(PhraseBankTest, StartsWithEveryRecordZero)
{
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(bank.syllableCount(k), 0);
        EXPECT_EQ(bank.lyric(k), "");
        for (const phrase& r : bank.entry(k)) {
            EXPECT_TRUE(r.Kana.empty());
            EXPECT_EQ(r.SyllableCount, 0);
            EXPECT_EQ(r.PhonemeCode, 0);
            EXPECT_EQ(r.PitchStep, 0);
            EXPECT_EQ(r.Duration, 0);
            EXPECT_EQ(r.Gap, 0);
        }
    }
}

// Phrase numbers are one-based, so both 0 and 11 have to throw. registerPhrase must pass the same
// exception on to its caller.
TEST_F(PhraseBankTest, OnlyPhrasesOneToTenExist)
{
    EXPECT_THROW(bank.entry(0), std::out_of_range);
    EXPECT_THROW(bank.entry(11), std::out_of_range);
    EXPECT_THROW(bank.erase(11), std::out_of_range);
    EXPECT_THROW(registerPhrase(bank, 0, score, slots), std::out_of_range);
}

// Four syllables are entered but all ten control positions are stored. Records 4 to 9 therefore
// have no kana and code 0, yet still hold the pitch, length and gap of slots 5 to 10.
TEST_F(PhraseBankTest, RegistrationCopiesAllTenSlotsWhateverTheCount)
{
    enter({{"あ", 0x00}, {"きゃ", 0x0F}, {"さ", 0x15}, {"ん", 0x7F}});
    spreadControls(33);
    registerPhrase(bank, 3, score, slots);

    EXPECT_EQ(bank.syllableCount(3), 4);
    EXPECT_EQ(bank.lyric(3), "あきゃさん");
    const Syllable expected[] = {{"あ", 0x00}, {"きゃ", 0x0F}, {"さ", 0x15}, {"ん", 0x7F}};
    for (int i = 1; i <= 10; ++i) {
        const phrase& r = record(bank, 3, i - 1);
        EXPECT_EQ(r.Kana, i <= 4 ? expected[i - 1].kana : "") << i;
        EXPECT_EQ(r.PhonemeCode, i <= 4 ? expected[i - 1].code : 0) << i;
        EXPECT_EQ(r.PitchStep, i) << i;
        EXPECT_EQ(r.Duration, 10 * i) << i;
        EXPECT_EQ(r.Gap, 20 + i) << i;
        if (i > 1) {
            EXPECT_EQ(r.SyllableCount, 0) << "only record 0 carries the count";
        }
    }
    // Record 10 uses Gap alone; its other fields stay as they were in a fresh bank.
    const phrase& gap = record(bank, 3, 10);
    EXPECT_EQ(gap.Gap, 33);
    EXPECT_TRUE(gap.Kana.empty());
    EXPECT_EQ(gap.SyllableCount + gap.PhonemeCode + gap.PitchStep + gap.Duration, 0);
    for (int k : {1, 2, 4, 10})
        EXPECT_EQ(bank.syllableCount(k) + bank.phraseGap(k), 0) << "phrase " << k << " untouched";
}

// Registration takes a snapshot. Moving the controls afterwards, here the gap from 40 to 90 and
// pitch 1 from 1 to 50, must not reach the stored phrase.
TEST_F(PhraseBankTest, PhraseGapIsTakenAtRegistration)
{
    spreadControls(40);
    registerPhrase(bank, 1, score, slots);
    slots.setPhraseGap(90);
    slots.setPitch(1, 50);
    EXPECT_EQ(bank.phraseGap(1), 40);
    EXPECT_EQ(record(bank, 1, 0).PitchStep, 1);
}

TEST_F(PhraseBankTest, AnEmptyScoreOverwritesWithCountZeroAndAnEmptyLyric)
{
    enter({{"か", 0x05}, {"さ", 0x15}, {"た", 0x29}});
    registerPhrase(bank, 10, score, slots);
    // Proves that phrase 10 really held something, so the empty lyric below can only come from the
    // second registration.
    ASSERT_EQ(bank.lyric(10), "かさた");
    score.clear();
    registerPhrase(bank, 10, score, slots);
    EXPECT_EQ(bank.syllableCount(10), 0);
    EXPECT_EQ(bank.lyric(10), "");
    EXPECT_EQ(record(bank, 10, 0).PhonemeCode, 0);
}

// Code may keep a reference to an entry or record while phrases are registered and erased. Both
// operations must therefore assign into the existing records; replacing the storage would leave
// such references dangling.
TEST_F(PhraseBankTest, RecordsStayInPlaceWhileTheBankChanges)
{
    const PhraseEntry* entry = &bank.entry(4);
    const phrase& second = record(bank, 4, 1);
    enter({{"か", 0x05}, {"き", 0x06}});
    registerPhrase(bank, 4, score, slots);
    EXPECT_EQ(second.Kana, "き");
    bank.erase(4);
    EXPECT_EQ(second.Duration, 96);
    EXPECT_EQ(&bank.entry(4), entry);
}

// Two phrases are registered with the same content, so phrase 3 shows that only phrase 2 is
// erased.
TEST_F(PhraseBankTest, EraseResetsTheSyllablesAndKeepsThePhraseGap)
{
    enter({{"か", 0x05}, {"き", 0x06}, {"く", 0x07}});
    spreadControls(55);
    registerPhrase(bank, 2, score, slots);
    registerPhrase(bank, 3, score, slots);
    bank.erase(2);

    EXPECT_EQ(bank.lyric(2), "");
    // Stops before record 10 on purpose: erase leaves the phrase gap alone, which is checked on
    // its own below.
    for (int i = 0; i < 10; ++i) {
        const phrase& r = record(bank, 2, i);
        EXPECT_TRUE(r.Kana.empty()) << i;
        EXPECT_EQ(r.SyllableCount, 0) << i;
        EXPECT_EQ(r.PhonemeCode, 0) << i;
        EXPECT_EQ(r.PitchStep, 12) << i;
        EXPECT_EQ(r.Duration, 96) << i;
        EXPECT_EQ(r.Gap, 0) << i;
    }
    EXPECT_EQ(bank.phraseGap(2), 55);
    EXPECT_EQ(bank.lyric(3), "かきく") << "other phrases stay";
}

TEST_F(PhraseBankTest, SyllableCountStaysWithinTheScoreWhateverIsStored)
{
    // Both ends of the range 0 to 10 are tried with their neighbours, so -1 becomes 0 and 11
    // becomes 10, along with the extremes of the integer type.
    const std::pair<std::int32_t, int> cases[] = {
        {INT_MIN, 0}, {-1, 0}, {0, 0}, {7, 7}, {10, 10}, {11, 10}, {1000, 10}, {INT_MAX, 10}};
    for (auto [stored, valid] : cases) {
        bank.setSyllableCount(5, stored);
        EXPECT_EQ(bank.entry(5)[0].SyllableCount, valid) << stored << " is held to the range when stored";
        // Writes the field directly, past setSyllableCount, so the raw number is really in the
        // record and syllableCount has to limit it on reading.
        bank.entry(6)[0].SyllableCount = stored;
        EXPECT_EQ(bank.syllableCount(6), valid) << stored << " is held to the range when read";
    }
}

// Score and controls are filled first, so anything that recall fails to overwrite stays visible.
// An empty phrase is recalled like any other: it clears what is there instead of being skipped.
TEST_F(PhraseBankTest, RecallOfANeverRegisteredPhraseEmptiesScoreAndControls)
{
    enter({{"か", 0x05}, {"き", 0x06}});
    spreadControls(20);
    recallPhrase(bank, 7, target());

    EXPECT_TRUE(flags.PhraseAdvance);
    EXPECT_EQ(score.count(), 0);
    EXPECT_EQ(display, "");
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(score.slot(i).ScoreText, "") << i;
        EXPECT_EQ(score.slot(i).PhonemeCode, 0) << i;
        EXPECT_EQ(slots.pitch(i), 0) << i;
        EXPECT_EQ(slots.length(i), 0) << i;
        EXPECT_EQ(slots.gap(i), 0) << i;
    }
    EXPECT_EQ(slots.phraseGap(), 0);
}

// The erased values 12, 96 and 0 reach the controls like registered ones, and the pause of 45
// survives both the erase and the recall.
TEST_F(PhraseBankTest, RecallOfAnErasedPhraseGivesTheErasedPositionsAndItsOldPhraseGap)
{
    enter({{"か", 0x05}});
    spreadControls(45);
    registerPhrase(bank, 8, score, slots);
    bank.erase(8);
    recallPhrase(bank, 8, target());

    EXPECT_EQ(score.count(), 0);
    EXPECT_EQ(display, "");
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(slots.pitch(i), 12) << i;
        EXPECT_EQ(slots.length(i), 96) << i;
        EXPECT_EQ(slots.gap(i), 0) << i;
    }
    EXPECT_EQ(slots.phraseGap(), 45);
}

TEST_F(PhraseBankTest, RecallFillsScoreAndDisplayThenMovesPitchesLengthsGapsAndThePause)
{
    enter({{"あ", 0x00}, {"きゃ", 0x0F}, {"ん", 0x7F}});
    spreadControls(33);
    registerPhrase(bank, 5, score, slots);

    score.clear();
    // Every control is moved away from its registered position, so recall has to change each one.
    // Slot 1, for example, must go from 60, 384, 96 back to 1, 10, 21.
    for (int i = 1; i <= 10; ++i) {
        slots.setPitch(i, 60);
        slots.setLength(i, 384);
        slots.setGap(i, 96);
    }
    slots.setPhraseGap(96);
    slots.changes.clear();
    RecallTarget recall = target();
    // Writes the display call into the same log as the control moves, which makes their order
    // comparable. The count is read at the moment of the call, so it is 3 only if the score was
    // filled before the text is shown.
    recall.showScore = [this](const std::string& text) {
        slots.changes.push_back("show " + text + " count " + std::to_string(score.count()));
    };
    recallPhrase(bank, 5, recall);

    // The log is 32 entries long: one display, ten pitches, ten lengths, ten gaps and one phrase
    // gap. All slots finish one kind of control before the next kind begins.
    std::vector<std::string> expected{"show あきゃん count 3"};
    for (int i = 1; i <= 10; ++i)
        expected.push_back("pitch " + std::to_string(i) + " = " + std::to_string(i));
    for (int i = 1; i <= 10; ++i)
        expected.push_back("length " + std::to_string(i) + " = " + std::to_string(10 * i));
    for (int i = 1; i <= 10; ++i)
        expected.push_back("gap " + std::to_string(i) + " = " + std::to_string(20 + i));
    expected.push_back("phraseGap = 33");
    EXPECT_EQ(slots.changes, expected);
    EXPECT_EQ(score.slot(2).ScoreText, "きゃ");
    EXPECT_EQ(score.slot(3).PhonemeCode, 0x7F);
}

TEST_F(PhraseBankTest, RecallChangesNothingInTheBank)
{
    enter({{"か", 0x05}, {"き", 0x06}});
    spreadControls(10);
    registerPhrase(bank, 1, score, slots);
    // A full copy, taken after registration, that later changes to the bank cannot touch.
    const PhraseBank before = bank;
    recallPhrase(bank, 1, target());
    for (int k = 1; k <= 10; ++k)
        for (int i = 0; i <= 10; ++i) {
            // Compares all six fields of all eleven records, so a change to a field that recall
            // does not use would show as well.
            const phrase& a = record(before, k, i);
            const phrase& b = record(bank, k, i);
            EXPECT_EQ(std::tie(a.Kana, a.SyllableCount, a.PhonemeCode, a.PitchStep, a.Duration, a.Gap),
                      std::tie(b.Kana, b.SyllableCount, b.PhonemeCode, b.PitchStep, b.Duration, b.Gap));
        }
}

TEST(LyricList, JoinsTenLinesByCrLfWithNoneAfterTheLast)
{
    const std::array<std::string, 10> empty{};
    EXPECT_EQ(lyricListText(empty), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    const std::array<std::string, 10> some{"あいう", "", "きゃ", "", "", "", "", "", "", "ん"};
    EXPECT_EQ(lyricListText(some), "あいう\r\n\r\nきゃ\r\n\r\n\r\n\r\n\r\n\r\n\r\nん");
}

}  // namespace
}  // namespace pomelux
