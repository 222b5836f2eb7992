/*
 * Copies a phrase between the bank and the live Score and slot controls, in either direction. Both
 * ways run over all ten slots, so what lies beyond the syllable count survives a register and
 * recall.
 */
#include "bank/phrase_transfer.h"

#include "bank/phrase_bank.h"
#include "score/score.h"
#include "score/slot_controls.h"
#include "state/main_state.h"

namespace pomelux {

namespace {

// Slot i (1..10) is record i - 1.
std::size_t record(int slot) { return static_cast<std::size_t>(slot - 1); }

}  // namespace

void registerPhrase(PhraseBank& bank, int k, const Score& score, const SlotControls& slots)
{
    PhraseEntry& entry = bank.entry(k);
    bank.setSyllableCount(k, score.count());
    for (int i = 1; i <= Score::kSlots; ++i) {
        phrase& syllable = entry[record(i)];
        syllable.PitchStep = slots.pitch(i);
        syllable.Duration = slots.length(i);
        syllable.Gap = slots.gap(i);
        syllable.PhonemeCode = score.slot(i).PhonemeCode;
        syllable.Kana = score.slot(i).ScoreText;
    }
    entry[PhraseBank::kPhraseGapRecord].Gap = slots.phraseGap();
}

void recallPhrase(const PhraseBank& bank, int k, const RecallTarget& target)
{
    // Looked up before anything in the target changes, so a k outside 1..10 throws with the target
    // untouched. It is a reference, not a copy: if a control's change behaviour alters this
    // phrase, the later steps read the altered values.
    const PhraseEntry& entry = bank.entry(k);
    target.flags.PhraseAdvance = true;
    for (int i = 1; i <= Score::kSlots; ++i) {
        ScoreSlot& slot = target.score.slot(i);
        slot.PhonemeCode = entry[record(i)].PhonemeCode;
        slot.ScoreText = entry[record(i)].Kana;
    }
    // Read through the bank, which clamps it, rather than raw from record 0.
    target.score.setCount(bank.syllableCount(k));
    // The display is optional; calling an empty std::function would throw.
    if (target.showScore)
        target.showScore(bank.lyric(k));
    // The change behaviour of each control may read the Score and its display: both are final.
    for (int i = 1; i <= Score::kSlots; ++i)
        target.controls.setPitch(i, entry[record(i)].PitchStep);
    for (int i = 1; i <= Score::kSlots; ++i)
        target.controls.setLength(i, entry[record(i)].Duration);
    for (int i = 1; i <= Score::kSlots; ++i)
        target.controls.setGap(i, entry[record(i)].Gap);
    target.controls.setPhraseGap(bank.phraseGap(k));
}

}  // namespace pomelux
