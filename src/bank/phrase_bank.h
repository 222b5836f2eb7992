#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pomelux {

/// One stored syllable of a phrase.
struct phrase {
    std::string Kana;                 // the syllable's ScoreText; empty for an unused slot
    std::int32_t SyllableCount = 0;   // the phrase's syllable count, in record 0 only
    std::uint8_t PhonemeCode = 0;
    std::int32_t PitchStep = 0;       // MIDI note = 96 - PitchStep
    std::int32_t Duration = 0;        // sung length, time units
    std::int32_t Gap = 0;             // silence after the syllable; in record 10, the PhraseGap

    bool operator==(const phrase&) const = default;
};

/// Records 0..9 are syllables 1..10; record 10 holds only the PhraseGap in its `Gap`.
using PhraseEntry = std::array<phrase, 11>;

/// The ten stored phrases. Entries live in place for the bank's whole life: a reader may hold
/// a reference to a record while registration or erase change it.
class PhraseBank {
public:
    static constexpr int kPhrases = 10;
    static constexpr int kSyllables = 10;
    static constexpr int kPhraseGapRecord = 10;

    /// Phrase k, numbered 1..10; throws std::out_of_range for any other k.
    PhraseEntry& entry(int k) { return m_entries.at(index(k)); }
    const PhraseEntry& entry(int k) const { return m_entries.at(index(k)); }

    /// Phrase k's syllable count (record 0), always within 0..10 whatever was stored.
    int syllableCount(int k) const;
    /// Stores phrase k's syllable count, held to 0..10.
    void setSyllableCount(int k, int count);

    /// The silence after phrase k, the `Gap` of record 10.
    int phraseGap(int k) const { return entry(k)[kPhraseGapRecord].Gap; }

    /// Phrase k's lyric: the `Kana` of records 0..9 joined, as its lyric box shows it.
    std::string lyric(int k) const;

    /// Empties syllables 1..10 of phrase k to the erased defaults; the PhraseGap stays.
    void erase(int k);

    /// The count that the bank's readers may rely on, for any stored value.
    static int validSyllableCount(std::int32_t stored);

    bool operator==(const PhraseBank&) const = default;

private:
    static std::size_t index(int k) { return static_cast<std::size_t>(k - 1); }

    std::array<PhraseEntry, kPhrases> m_entries{};
};

}  // namespace pomelux
