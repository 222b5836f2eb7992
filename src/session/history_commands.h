#pragma once

#include "history/edit_history.h"
#include "session/edit_steps.h"

#include <functional>
#include <optional>

namespace pomelux {

class KanaControls;
class LoopRunner;
class PhraseBank;
class PhraseControls;
class SlotControls;
struct MainState;

/// The edit menu's two items, "元に戻す" and "やり直し".
class UndoControls {
public:
    virtual ~UndoControls() = default;
    virtual void showUndoable(bool undo, bool redo) = 0;
};

/// "編集(&E)": every edit of the Score and the bank as a step that undoes and redoes. An undo
/// puts back the Score, its display, the slot controls, the bank with its lyric boxes and the
/// phrase selection, and sends nothing: the slot controls' change behaviour runs (the labels,
/// the Score display's selection) but sends no message, and no syllable is sung again. Nothing
/// undoes while a loop runs.
class HistoryCommands : public EditSteps {
public:
    struct Views {
        SlotControls& slotControls;
        PhraseControls& phrases;
        KanaControls& kana;  // the Score display
        UndoControls& menu;
    };

    /// `changed` runs after every step, undo, redo and restart: the bank may differ now.
    HistoryCommands(MainState& state, PhraseBank& bank, const LoopRunner& loops, const Views& views,
                    std::function<void()> changed);

    void step(const std::function<void()>& edit) override;
    void restart() override;

    /// What the user changed by hand since the last step (a bar moved) becomes a step.
    void takeStep();
    /// "元に戻す": a change by hand not yet a step is undone first, as a step of its own.
    void undo();
    /// "やり直し".
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    /// The menu's items as things stand; a loop starting or ending changes what they allow.
    void showMenu();

private:
    /// An undo or a redo: a change by hand not yet a step is taken first.
    void travel(std::optional<EditSnapshot> (EditHistory::*way)());
    EditSnapshot snapshot() const;
    void restore(const EditSnapshot& snapshot);
    void changed();

    MainState& m_state;
    PhraseBank& m_bank;
    const LoopRunner& m_loops;
    Views m_views;
    std::function<void()> m_changed;
    EditHistory m_history;
};

}  // namespace pomelux
