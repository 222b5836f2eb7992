/*
 * Turns a phrase into bars on a time axis. scoreRoll and bankRoll gather notes, unit and pause
 * from the Score or the bank; RollLayout then adds up milliseconds and scales them to pixels. The
 * sums mirror the sends and waits of the performance, so a change to its timing must be made here
 * too.
 */
#include "perform/piano_roll.h"

#include "bank/phrase_bank.h"
#include "midi/midi_link.h"
#include "perform/continuous_reading.h"
#include "perform/read_aloud.h"
#include "score/score.h"
#include "score/slot_controls.h"

#include <algorithm>
#include <cmath>

namespace pomelux {

RollLayout::RollLayout(const RollPhrase& phrase, const RollFrame& frame) : m_frame(frame)
{
    int now = 0;
    // With a 5 ms unit and a 100 ms settle time, a first note of length 40 and gap 10 sounds from
    // 100 to 300 and puts the next lyric at 350.
    for (const RollNote& note : phrase.notes) {
        RollBar bar;
        bar.lyricMs = now;
        bar.noteMs = now + MidiLink::kSysExSettleMs;
        bar.noteEndMs = bar.noteMs + std::max(0, note.length) * phrase.unitMs;
        bar.nextMs = bar.noteEndMs + std::max(0, note.gap) * phrase.unitMs;
        now = bar.nextMs;
        m_bars.push_back(bar);
    }
    m_totalMs = now + std::max(0, phrase.pauseMs);
    // A second pass, because x() divides by m_totalMs, known only once the notes and the pause are
    // added up.
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        RollBar& bar = m_bars[i];
        const int left = x(bar.noteMs);
        bar.rect = {left, y(phrase.notes[i].pitch), x(bar.noteEndMs) - left, frame.rowHeight};
    }
    const int pauseLeft = x(now);
    m_pause = {pauseLeft, frame.top, x(m_totalMs) - pauseLeft, (SlotControls::kMaxPitchStep + 1) * frame.rowHeight};
}

int RollLayout::x(double ms) const
{
    // A phrase with no notes and no pause has no duration to divide by.
    if (m_totalMs <= 0)
        return m_frame.left;
    const double clamped = std::clamp(ms, 0.0, static_cast<double>(m_totalMs));
    return m_frame.left + static_cast<int>(std::lround(clamped * m_frame.width / m_totalMs));
}

int RollLayout::y(int pitch) const
{
    return m_frame.top + std::clamp(pitch, 0, SlotControls::kMaxPitchStep) * m_frame.rowHeight;
}

RollPhrase scoreRoll(const Score& score, const SlotControls& slotControls)
{
    RollPhrase roll;
    roll.unitMs = kReadAloudUnitMs;
    roll.pauseMs = slotControls.phraseGap();
    for (int k = 1; k <= score.count(); ++k)
        roll.notes.push_back(
            {slotControls.pitch(k), slotControls.length(k), slotControls.gap(k), score.slot(k).ScoreText});
    return roll;
}

RollPhrase bankRoll(const PhraseBank& bank, int k, int speedPosition)
{
    RollPhrase roll;
    roll.unitMs = continuousUnitMs(speedPosition);
    // The bank's gap is in time units, unlike the Score's milliseconds, and the last phrase gets
    // none. At position 3 a gap of 20 gives 140 ms.
    roll.pauseMs = k < PhraseBank::kPhrases ? bank.phraseGap(k) * roll.unitMs : 0;
    const PhraseEntry& entry = bank.entry(k);
    for (int r = 0; r < bank.syllableCount(k); ++r) {
        const phrase& record = entry[static_cast<std::size_t>(r)];
        roll.notes.push_back({record.PitchStep, record.Duration, record.Gap, record.Kana});
    }
    return roll;
}

}  // namespace pomelux
