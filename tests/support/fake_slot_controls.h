/*
 * Keeps ten slots and one phrase gap as integers, so that tests can drive and read them without a
 * window. Each setter goes through one helper that clamps the position, stores it and logs the
 * move in `changes`. A call that leaves the position as it was leaves no trace in the log.
 */
#pragma once

#include "score/slot_controls.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace pomelux::test {

/// Slot controls as plain positions with the bars' ranges and defaults; logs every change
/// that really moved a control ("pitch 3 = 0"), as change handlers would see them.
class FakeSlotControls : public SlotControls {
public:
    FakeSlotControls()
    {
        // Filled directly and not through set(), so `changes` is still empty when a test starts.
        m_pitch.fill(24);
        m_length.fill(96);
        m_gap.fill(0);
    }

    int pitch(int slot) const override { return m_pitch.at(index(slot)); }
    int length(int slot) const override { return m_length.at(index(slot)); }
    int gap(int slot) const override { return m_gap.at(index(slot)); }
    int phraseGap() const override { return m_phraseGap; }

    void setPitch(int slot, int position) override { set(m_pitch.at(index(slot)), position, kMaxPitchStep, "pitch", slot); }
    void setLength(int slot, int position) override { set(m_length.at(index(slot)), position, kMaxLength, "length", slot); }
    void setGap(int slot, int position) override { set(m_gap.at(index(slot)), position, kMaxGap, "gap", slot); }
    void setPhraseGap(int position) override { set(m_phraseGap, position, kMaxPhraseGap, "phraseGap", 0); }

    std::vector<std::string> changes;

private:
    // Slots count from 1. Slot 0 wraps to a huge index, and slot 11 gives 10, so at() throws for
    // both.
    static std::size_t index(int slot) { return static_cast<std::size_t>(slot - 1); }

    void set(int& control, int position, int max, const char* what, int slot)
    {
        // Clamping comes before the comparison: setPitch(3, -5) on a fresh object stores 0 and
        // logs "pitch 3 = 0", and a second such call logs nothing.
        const int clamped = std::clamp(position, 0, max);
        if (clamped == control)
            return;
        control = clamped;
        // Slot 0 stands for a control without slots, and the log then leaves the number out.
        changes.push_back(std::string(what) + (slot ? " " + std::to_string(slot) : "") + " = " +
                          std::to_string(clamped));
    }

    std::array<int, 10> m_pitch{};
    std::array<int, 10> m_length{};
    std::array<int, 10> m_gap{};
    int m_phraseGap = 0;
};

}  // namespace pomelux::test
