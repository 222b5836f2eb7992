#pragma once

#include "score/score.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pomelux {

/// The pending releases of the ten slots struck over the serial link. Each slot keeps the exact
/// note-off of the note it last started, so moving its pitch bar, changing the voice or
/// recalling a phrase while it rings still ends the note that sounds.
class ReleaseCounters {
public:
    /// The note-off to send before slot k (1..10) starts a note whose own note-off is `noteOff`:
    /// the ringing note's while its release is pending, else `noteOff` itself.
    std::uint32_t cutBefore(int slot, std::uint32_t noteOff) const;

    /// Slot k started a note ended by `noteOff`; when `ringing`, its release is pending and counts
    /// passes from 0.
    void strike(int slot, std::uint32_t noteOff, bool ringing);

    /// The end of a pass: every pending slot counts it, and those that have rung `ringPasses`
    /// passes or more are released. Returns their note-offs in slot order.
    std::vector<std::uint32_t> pass(int ringPasses);

    /// Whether slot k's note waits for its release.
    bool pending(int slot) const { return at(slot).pending; }
    /// The passes slot k's note has rung so far.
    int counter(int slot) const { return at(slot).counter; }

private:
    struct Slot {
        bool pending = false;
        int counter = 0;
        std::uint32_t noteOff = 0;
    };

    Slot& at(int slot) { return m_slots.at(static_cast<std::size_t>(slot - 1)); }
    const Slot& at(int slot) const { return m_slots.at(static_cast<std::size_t>(slot - 1)); }

    std::array<Slot, Score::kSlots> m_slots{};
};

}  // namespace pomelux
