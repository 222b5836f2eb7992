/*
 * Runs the bank commands against fakes of the phrase panel, slot controls and kana display, and
 * checks the bank, the lyric boxes, the selected phrase and the Score afterwards. Each test puts
 * syllables straight into the Score with enter, then sets phrases.selected, because registering
 * stores into the phrase selected at that moment.
 */
#include "session/bank_commands.h"
#include "support/command_fixture.h"
#include "support/fake_kana_controls.h"
#include "support/fake_slot_controls.h"

#include <gtest/gtest.h>

namespace pomelux::test {
namespace {

/// The bank's commands on the phrase panel, the slot controls and the Score display alone.
class BankCommandsTest : public CommandFakes {
protected:
    void enter(const char* syllable, std::uint8_t code) { state.score.enter(syllable, code, true); }

    FakePhraseControls phrases;
    FakeSlotControls slotControls;
    FakeKanaControls kana;
    BankCommands commands{context, {.phrases = phrases, .slotControls = slotControls, .kana = kana}};
};

TEST_F(BankCommandsTest, RegisterStoresTheScoreShowsItsLyricAndSelectsTheNextPhrase)
{
    enter("か", 0x20);
    enter("さ", 0x28);
    const struct {
        int selected;
        int selectedAfter;
    } cases[] = {{3, 4}, {10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        // The Score is filled once for both cases: registering leaves it as it is, so phrase 3 and
        // then phrase 10 get か and さ. The selection moves from 3 to 4 but stays at 10, the last
        // phrase.
        phrases.selected = c.selected;
        commands.registerPhrase();
        EXPECT_EQ(bank.syllableCount(c.selected), 2);
        EXPECT_EQ(phrases.boxes.at(static_cast<std::size_t>(c.selected - 1)), "かさ");
        EXPECT_EQ(phrases.selected, c.selectedAfter);
    }

    phrases.selected = 0;
    const PhraseBank before = bank;
    commands.registerPhrase();
    EXPECT_EQ(bank.lyric(1), before.lyric(1)) << "with no phrase selected nothing is stored";
    EXPECT_EQ(phrases.selected, 0);
}

TEST_F(BankCommandsTest, RecallSelectsThePhraseAndFillsTheScoreAndEraseEmptiesIt)
{
    enter("あ", 0x00);
    phrases.selected = 6;
    commands.registerPhrase();
    // Emptied here, so the single syllable counted after the recall can only have come from phrase
    // 6.
    state.score.clear();

    commands.recallPhrase(6);
    EXPECT_EQ(phrases.selected, 6);
    EXPECT_EQ(state.score.count(), 1);
    EXPECT_EQ(kana.display, "あ");
    EXPECT_TRUE(state.flags.PhraseAdvance) << "a running pass is cut";

    commands.erasePhrase(6);
    EXPECT_EQ(bank.syllableCount(6), 0);
    EXPECT_EQ(phrases.boxes[5], "");
    EXPECT_TRUE(errors.reported.empty());
}

}  // namespace
}  // namespace pomelux::test
