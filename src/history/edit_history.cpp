/*
 * Copies the slot controls' positions out and back, and keeps a linear undo history of snapshots.
 * The current snapshot sits in neither deque: recording pushes it onto the undo deque, while undo
 * and redo swap it with the back of one deque and the other. The history touches no control, so a
 * returned snapshot takes effect only once its receiver applies it.
 */
#include "history/edit_history.h"

#include "score/slot_controls.h"

#include <utility>

namespace pomelux {

namespace {

// Slots count from 1; slot 0 would wrap to a huge index, which the arrays' checked access refuses
// by throwing.
std::size_t at(int slot) { return static_cast<std::size_t>(slot - 1); }

}  // namespace

SlotPositions readSlotPositions(const SlotControls& controls)
{
    SlotPositions positions;
    for (int k = 1; k <= Score::kSlots; ++k) {
        positions.pitch.at(at(k)) = controls.pitch(k);
        positions.length.at(at(k)) = controls.length(k);
        positions.gap.at(at(k)) = controls.gap(k);
    }
    positions.phraseGap = controls.phraseGap();
    return positions;
}

void moveSlotControls(SlotControls& controls, const SlotPositions& positions)
{
    for (int k = 1; k <= Score::kSlots; ++k)
        controls.setPitch(k, positions.pitch.at(at(k)));
    for (int k = 1; k <= Score::kSlots; ++k)
        controls.setLength(k, positions.length.at(at(k)));
    for (int k = 1; k <= Score::kSlots; ++k)
        controls.setGap(k, positions.gap.at(at(k)));
    controls.setPhraseGap(positions.phraseGap);
}

void EditHistory::restart(EditSnapshot now)
{
    m_current = std::move(now);
    m_undo.clear();
    m_redo.clear();
}

bool EditHistory::record(EditSnapshot now)
{
    // Redo steps survive this path, so selecting another phrase after an undo does not lose them.
    if (now.state == m_current.state) {
        m_current.selectedPhrase = now.selectedPhrase;
        return false;
    }
    m_undo.push_back(std::exchange(m_current, std::move(now)));
    if (m_undo.size() > kMaxSteps)
        m_undo.pop_front();
    m_redo.clear();
    return true;
}

std::optional<EditSnapshot> EditHistory::travel(std::deque<EditSnapshot>& from, std::deque<EditSnapshot>& to)
{
    if (from.empty())
        return std::nullopt;
    // The exchange moves out of the back element, so the pop must follow to remove the emptied
    // snapshot.
    to.push_back(std::exchange(m_current, std::move(from.back())));
    from.pop_back();
    return m_current;
}

std::optional<EditSnapshot> EditHistory::undo() { return travel(m_undo, m_redo); }

std::optional<EditSnapshot> EditHistory::redo() { return travel(m_redo, m_undo); }

}  // namespace pomelux
