/*
 * Drives a whole session through its edits and compares what the fakes and the session hold before
 * an edit, after it, and after undo and redo. The fixture builds a common ground and restarts the
 * history there, so the setup cannot be undone. Commands become steps by themselves, while a bar
 * moved by hand becomes one when takeStep() is called or the next command comes. The last test
 * works on a bare EditHistory without a session.
 */
#include "files/project_file.h"
#include "history/edit_history.h"
#include "score/kana_table.h"
#include "support/session_fixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace pomelux::test {
namespace {

/// What an undo must give back, as the fakes show it.
struct Shown {
    Score score;
    std::string display;
    // Read back from the slot controls, not from the state, so an undo that restored only the
    // state would still compare unequal.
    SlotPositions positions;
    PhraseBank bank;
    std::array<std::string, PhraseBank::kPhrases> boxes;
    int selected = 0;

    bool operator==(const Shown&) const = default;
};

class HistoryTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session.ports().connectPort();  // what an undo might send would be heard
        // Phrase 2 holds か さ at pitch 10, and the Score holds あ: the ground the edits stand on.
        press(6);
        press(11);
        slotControls.setPitch(1, 10);
        phrases.selected = 2;
        session.phrases().registerPhrase();
        // Phrase 2 keeps かさ while the Score gets a different lyric, so registering the Score there
        // later makes a visible change.
        session.score().clearScore();
        press(1);
        phrases.selected = 4;
        // Undo stops at the state held here. It has to follow the last change of the setup, or
        // that change would count as a step.
        session.history().restart();
        midi.messages.clear();
    }

    // button must be in the kana table, since the result of the lookup is dereferenced at once.
    void press(int button) { session.score().pressKana(*kanaByButton(button)); }

    Shown shown() const
    {
        return {session.state().score, kana.display, readSlotPositions(slotControls), session.bank(), phrases.boxes,
                phrases.selected};
    }

    HistoryCommands& history() { return session.history(); }
};

using Edit = std::pair<const char*, std::function<void()>>;

TEST_F(HistoryTest, EachEditUndoesToTheStateBeforeItAndRedoesToTheStateAfter)
{
    random.script.assign({5, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4});  // the spread, then ten pitches that do not mirror
    const Edit edits[] = {
        // edit                 what the user does
        {"recall", [&] { session.phrases().recallPhrase(2); }},
        {"registration", [&] { session.phrases().registerPhrase(); }},
        {"erase", [&] { session.phrases().erasePhrase(2); }},
        {"melody generation", [&] { session.melody().generateMelody(); }},
        {"kana press", [&] { press(11); }},
        {"typed lyrics", [&] { session.score().enterLyrics("sakura"); }},
        {"BS", [&] { session.score().eraseLastSyllable(); }},
        {"消去", [&] { session.score().clearScore(); }},
        {"a bar moved by hand", [&] {
             slotControls.setLength(3, 200);
             slotControls.setGap(3, 40);
             history().takeStep();
         }},
    };
    // The edits share one session, and each round ends undone, so the next edit starts from the
    // same ground. The erase, for one, needs phrase 2 still filled.
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        const Shown before = shown();
        edit();
        const Shown after = shown();
        // An edit that changed nothing would let the undo check pass without proving anything, so
        // the test stops here.
        ASSERT_NE(after, before);
        EXPECT_TRUE(undoMenu.undo);
        // The edit may have sounded, as a kana press does; from here on only what undo and redo
        // send would be recorded.
        midi.messages.clear();

        history().undo();
        EXPECT_EQ(shown(), before);
        EXPECT_TRUE(undoMenu.redo);
        history().redo();
        EXPECT_EQ(shown(), after);
        // A second undo shows that a redone step can be undone again, and brings back the ground
        // for the next round.
        history().undo();
        EXPECT_EQ(shown(), before);
        EXPECT_TRUE(midi.sent().empty()) << "undo and redo sing nothing and send nothing";
    }
}

TEST_F(HistoryTest, StepsUndoOneAtATimeAndANewEditDropsWhatCouldBeRedone)
{
    const Shown ground = shown();
    press(6);
    const Shown oneKana = shown();
    session.score().enterLyrics("sakura");
    history().undo();
    EXPECT_EQ(shown(), oneKana) << "typed lyrics are one step, however many syllables";
    history().undo();
    EXPECT_EQ(shown(), ground);
    EXPECT_FALSE(undoMenu.undo);

    history().redo();
    EXPECT_EQ(shown(), oneKana);
    // The typed lyrics are still waiting to be redone here. This press makes the Score あかあ and
    // drops them, so the redo below leaves あ in slot 3.
    press(1);
    EXPECT_FALSE(undoMenu.redo);
    history().redo();
    EXPECT_EQ(session.state().score.slot(3).ScoreText, "あ") << "nothing was left to redo";
}

TEST_F(HistoryTest, ABarMovedByHandBeforeACommandIsAStepOfItsOwn)
{
    const Shown ground = shown();
    slotControls.setPitch(5, 0);  // the move's end not yet told
    const Shown moved = shown();
    // The press first has to record the pending move. Were both joined in one step, the first undo
    // would go straight back to ground and skip moved.
    press(6);
    history().undo();
    EXPECT_EQ(shown(), moved);
    history().undo();
    EXPECT_EQ(shown(), ground);
}

TEST_F(HistoryTest, UndoOfARegistrationGivesBackThePhraseItsLyricBoxAndTheSelection)
{
    phrases.selected = 2;
    session.phrases().registerPhrase();
    // The boxes count from 0 and the phrases from 1, so boxes[1] belongs to phrase 2. Registering
    // also moves the selection on, from 2 to 3.
    EXPECT_EQ(phrases.boxes[1], "あ");
    EXPECT_EQ(phrases.selected, 3);
    history().undo();
    EXPECT_EQ(phrases.boxes[1], "かさ");
    EXPECT_EQ(session.bank().lyric(2), "かさ");
    EXPECT_EQ(phrases.selected, 2);
}

TEST_F(HistoryTest, ASelectionAloneIsNoStep)
{
    phrases.selected = 7;
    // restart() ran with phrase 4 selected. No step is recorded here, yet the undo below gives
    // back 7 and not 4, so the new selection is taken over without a step.
    history().takeStep();
    EXPECT_FALSE(undoMenu.undo);
    press(6);
    phrases.selected = 9;
    history().undo();
    EXPECT_EQ(phrases.selected, 7) << "the selection in force when the undone step began";
}

TEST_F(HistoryTest, NothingUndoesWhileALoopRuns)
{
    press(6);
    std::vector<std::pair<bool, bool>> menuInLoop;
    // Runs inside the loop, at time 1 of the virtual clock. The single pair expected in menuInLoop
    // also proves that the callback ran, and ran once.
    pacer.at(1, [&] {
        menuInLoop.emplace_back(undoMenu.undo, undoMenu.redo);
        history().undo();
    });
    session.performances().readAloud();
    EXPECT_THAT(menuInLoop, ::testing::ElementsAre(std::pair{false, false}));
    EXPECT_EQ(session.state().score.count(), 2) << "the undo asked for during the loop did nothing";
    EXPECT_TRUE(undoMenu.undo) << "the loop's end gives the menu back";
}

TEST_F(HistoryTest, OpenAndNewAreNoStepsAndForgetEveryStep)
{
    fileStore.files["song.kns"] = writeProjectFile(PhraseBank{});
    fileChooser.saveAnswer = SaveAnswer::Discard;
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"open", [&] {
             fileChooser.chosen = "song.kns";
             session.files().openProject();
         }},
        {"new", [&] { session.files().newProject(); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // Gives each command a step to forget; without it the menu would be off anyway.
        press(6);
        command();
        EXPECT_FALSE(undoMenu.undo);
        EXPECT_FALSE(undoMenu.redo);
        // Had a step survived, this would bring syllables back. The count stays 0 because both
        // commands leave the Score empty.
        history().undo();
        EXPECT_EQ(session.state().score.count(), 0);
    }
}

TEST_F(HistoryTest, ACancelledOpenEmptiedTheScoreAndThatUndoes)
{
    const Shown ground = shown();
    fileChooser.saveAnswer = SaveAnswer::Discard;
    // No file is chosen in this test, so the open ends as cancelled, but the Score has been
    // emptied by then and that counts as a step.
    session.files().openProject();
    EXPECT_EQ(session.state().score.count(), 0);
    history().undo();
    EXPECT_EQ(shown(), ground);
}

TEST_F(HistoryTest, TheTitleFollowsEveryStepAndEveryUndo)
{
    fileChooser.chosen = "song.kns";
    session.files().saveProjectAs();
    EXPECT_EQ(song.path, "song.kns");
    EXPECT_FALSE(song.changed);
    session.phrases().erasePhrase(2);
    EXPECT_TRUE(song.changed);
    history().undo();
    EXPECT_FALSE(song.changed) << "back as it was saved";
    // The press is a step like the others, but song.changed stays false because it touches only
    // the Score.
    press(6);
    EXPECT_FALSE(song.changed) << "the Score is not in the file";
}

TEST(EditHistoryLimit, TheOldestStepsGiveWay)
{
    EditHistory history;
    for (int step = 1; step <= static_cast<int>(EditHistory::kMaxSteps) + 5; ++step) {
        EditSnapshot snapshot;
        // A different gap in each snapshot shows at the end which one is the oldest still kept.
        snapshot.state.positions.phraseGap = step;
        history.record(snapshot);
    }
    int undone = 0;
    while (history.undo())
        ++undone;
    EXPECT_EQ(undone, static_cast<int>(EditHistory::kMaxSteps));
    // With a limit of 100, gaps 1 to 105 would be recorded, and 100 undos from 105 end at 5. The
    // limit counts undos, so one more snapshot than that is kept.
    EXPECT_EQ(history.current().state.positions.phraseGap, 5);
}

}  // namespace
}  // namespace pomelux::test
