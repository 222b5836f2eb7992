#pragma once

#include "bank/phrase_bank.h"
#include "score/score.h"

#include <array>
#include <cstddef>
#include <deque>
#include <optional>

namespace pomelux {

class SlotControls;

/// The positions of the ten slots' pitch, length and gap controls and of the phrase pause.
struct SlotPositions {
    std::array<int, Score::kSlots> pitch{};
    std::array<int, Score::kSlots> length{};
    std::array<int, Score::kSlots> gap{};
    int phraseGap = 0;

    bool operator==(const SlotPositions&) const = default;
};

/// The controls' positions as they stand now.
SlotPositions readSlotPositions(const SlotControls& controls);

/// Moves the controls to `positions` (all pitches, then lengths, gaps and the phrase pause, as a
/// recall does); each control that really moves runs its change behaviour.
void moveSlotControls(SlotControls& controls, const SlotPositions& positions);

/// Everything an edit of the Score or the bank changes.
struct EditState {
    Score score;
    SlotPositions positions;
    PhraseBank bank;

    bool operator==(const EditState&) const = default;
};

/// A state with the phrase selected when it was taken: the selection comes back with the state,
/// but a selection alone is no edit.
struct EditSnapshot {
    EditState state;
    int selectedPhrase = 0;
};

/// The steps between the states the user made, undone and redone one at a time. A new step after
/// an undo drops what could have been redone; the oldest steps give way beyond `kMaxSteps`.
class EditHistory {
public:
    static constexpr std::size_t kMaxSteps = 200;

    /// Forgets every step: `now` is where undo stops.
    void restart(EditSnapshot now);

    /// `now` becomes a step when its state differs from the current one, and nothing is left to
    /// redo; otherwise only the current selection is brought up to date. True for a step.
    bool record(EditSnapshot now);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    /// Goes one step back (or forward) and returns the snapshot that is current then; nothing
    /// when there is no such step.
    std::optional<EditSnapshot> undo();
    std::optional<EditSnapshot> redo();

    const EditSnapshot& current() const { return m_current; }

private:
    /// The last snapshot of `from` becomes the current one, the current one goes onto `to`.
    std::optional<EditSnapshot> travel(std::deque<EditSnapshot>& from, std::deque<EditSnapshot>& to);

    EditSnapshot m_current;
    std::deque<EditSnapshot> m_undo;  // oldest first
    std::deque<EditSnapshot> m_redo;  // the next to redo last
};

}  // namespace pomelux
