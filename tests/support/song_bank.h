#pragma once

#include "bank/phrase_bank.h"

#include <cstdint>

namespace pomelux::test {

/// A bank of `phrases` phrases of `syllables` syllables each, the syllables of codes 05..0E (か to
/// そ) at pitches a fourth apart at most, at the slots' start length (96 units), a short gap after
/// each syllable and phrase.
inline PhraseBank songBank(int phrases = PhraseBank::kPhrases, int syllables = PhraseBank::kSyllables)
{
    PhraseBank bank;
    for (int k = 1; k <= phrases; ++k) {
        PhraseEntry& entry = bank.entry(k);
        for (int r = 0; r < syllables; ++r) {
            phrase& syllable = entry[static_cast<std::size_t>(r)];
            syllable.Kana = "か";
            syllable.PhonemeCode = static_cast<std::uint8_t>(0x05 + (k + r) % 10);
            syllable.PitchStep = 24 + 2 * ((k + r) % 7);
            syllable.Duration = 96;
            syllable.Gap = 8;
        }
        bank.setSyllableCount(k, syllables);
        entry[PhraseBank::kPhraseGapRecord].Gap = 24;
    }
    return bank;
}

}  // namespace pomelux::test
