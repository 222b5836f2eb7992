/*
 * Holds the stored phrases' counts, text and erased state to the bank's rules. The count is
 * clamped both when stored and when read, so a value written straight into a record through
 * entry() still reads back in range: -3 gives 0 and 14 gives 10.
 */
#include "bank/phrase_bank.h"

#include <algorithm>

namespace pomelux {

namespace {

// An erased syllable: note C5 and the length bars' start position.
constexpr std::int32_t kErasedPitchStep = 12;
constexpr std::int32_t kErasedDuration = 96;

}  // namespace

int PhraseBank::validSyllableCount(std::int32_t stored) { return std::clamp(stored, 0, kSyllables); }

int PhraseBank::syllableCount(int k) const { return validSyllableCount(entry(k)[0].SyllableCount); }

void PhraseBank::setSyllableCount(int k, int count) { entry(k)[0].SyllableCount = validSyllableCount(count); }

std::string PhraseBank::lyric(int k) const
{
    const PhraseEntry& records = entry(k);
    std::string text;
    // Joins all ten syllable records whatever the count says, so Kana stored beyond the count
    // still shows.
    for (int i = 0; i < kSyllables; ++i)
        text += records[static_cast<std::size_t>(i)].Kana;
    return text;
}

void PhraseBank::erase(int k)
{
    PhraseEntry& records = entry(k);
    for (int i = 0; i < kSyllables; ++i) {
        phrase& record = records[static_cast<std::size_t>(i)];
        record.Kana.clear();
        record.SyllableCount = 0;
        record.PhonemeCode = 0;
        record.PitchStep = kErasedPitchStep;
        record.Duration = kErasedDuration;
        record.Gap = 0;
    }
}

}  // namespace pomelux
