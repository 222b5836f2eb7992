/*
 * Turns edits into undoable steps by taking snapshots of the Score, slot positions, bank and
 * phrase selection. A step records the state before and after its edit, and undo and redo share
 * travel, which records pending changes and then restores the snapshot reached. Changes to the
 * history end in changed(), which refreshes the menu and calls the owner's callback.
 */
#include "session/history_commands.h"

#include "bank/phrase_controls.h"
#include "perform/kana_controls.h"
#include "session/loop_runner.h"
#include "state/main_state.h"

#include <utility>

namespace pomelux {

HistoryCommands::HistoryCommands(MainState& state, PhraseBank& bank, const LoopRunner& loops, const Views& views,
                                 std::function<void()> changed)
    : m_state(state), m_bank(bank), m_loops(loops), m_views(views), m_changed(std::move(changed))
{
}

EditSnapshot HistoryCommands::snapshot() const
{
    return {{m_state.score, readSlotPositions(m_views.slotControls), m_bank}, m_views.phrases.selectedPhrase()};
}

void HistoryCommands::changed()
{
    showMenu();
    if (m_changed)
        m_changed();
}

void HistoryCommands::takeStep()
{
    // record says whether a step was added; when it was not, neither the menu nor the callback is
    // troubled.
    if (m_history.record(snapshot()))
        changed();
}

void HistoryCommands::step(const std::function<void()>& edit)
{
    // Records what was changed by hand beforehand. If a bar was moved and a command then runs, the
    // first undo takes back the command and the second the bar.
    takeStep();
    try {
        edit();
    } catch (...) {
        // What the edit did before it threw stays in place, so it is recorded as a step before the
        // exception goes on.
        takeStep();
        throw;
    }
    takeStep();
}

void HistoryCommands::restart()
{
    m_history.restart(snapshot());
    changed();
}

bool HistoryCommands::canUndo() const { return !m_loops.running() && m_history.canUndo(); }
bool HistoryCommands::canRedo() const { return !m_loops.running() && m_history.canRedo(); }

void HistoryCommands::showMenu() { m_views.menu.showUndoable(canUndo(), canRedo()); }

void HistoryCommands::undo() { travel(&EditHistory::undo); }

void HistoryCommands::redo() { travel(&EditHistory::redo); }

void HistoryCommands::travel(std::optional<EditSnapshot> (EditHistory::*way)())
{
    if (m_loops.running())
        return;
    // A bar moved by hand since the last step is recorded here, so an undo takes back that move
    // and not the step before it.
    takeStep();
    if (const std::optional<EditSnapshot> reached = (m_history.*way)())
        restore(*reached);
    changed();
}

void HistoryCommands::restore(const EditSnapshot& snapshot)
{
    // The Score and its display first: the controls' change behaviour reads both, as in a recall.
    m_state.score = snapshot.state.score;
    m_views.kana.showScore(m_state.score.displayText());
    moveSlotControls(m_views.slotControls, snapshot.state.positions);
    for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
        // Phrases that already match are skipped, so their records and lyric boxes are not written
        // again.
        if (m_bank.entry(k) == snapshot.state.bank.entry(k))
            continue;
        m_bank.entry(k) = snapshot.state.bank.entry(k);  // in place, as every writer of the bank
        m_views.phrases.setLyric(k, m_bank.lyric(k));
    }
    // Zero means no phrase was selected in the snapshot; the present selection then stays.
    if (snapshot.selectedPhrase != 0)
        m_views.phrases.selectPhrase(snapshot.selectedPhrase);
}

}  // namespace pomelux
