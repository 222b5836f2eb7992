#include "serial/release_counters.h"

namespace pomelux {

std::uint32_t ReleaseCounters::cutBefore(int slot, std::uint32_t noteOff) const
{
    const Slot& s = at(slot);
    return s.pending ? s.noteOff : noteOff;
}

void ReleaseCounters::strike(int slot, std::uint32_t noteOff, bool ringing)
{
    Slot& s = at(slot);
    s.noteOff = noteOff;
    if (ringing) {
        s.pending = true;
        s.counter = 0;
    }
}

std::vector<std::uint32_t> ReleaseCounters::pass(int ringPasses)
{
    std::vector<std::uint32_t> released;
    for (Slot& s : m_slots) {
        if (!s.pending)
            continue;
        // At or past the bar's value: a bar lowered while the note rings releases it at once,
        // instead of never.
        if (++s.counter >= ringPasses) {
            s.counter = 0;
            s.pending = false;
            released.push_back(s.noteOff);
        }
    }
    return released;
}

}  // namespace pomelux
