#pragma once

#include "voice/model_singer.h"
#include "voice/syllable_bank.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace pomelux {

/// Where a grain of the flat-pitched recording is centred: on a pulse of the voice where it is
/// voiced, on a regular grid where it is not.
struct PitchMark {
    std::int32_t position;
    bool voiced;
};

/// One syllable as the voice sings it: the recording at flat pitch from the start of its sound
/// to the end of its sustain loop, with a period of silence before and after so that a grain
/// never reads outside it.
struct SungSyllable {
    std::vector<float> samples;
    std::size_t start = 0;  // the sample where the sound begins, the one a note-on sings first
    std::vector<PitchMark> marks;
    std::size_t loopFirst = 0;  // marks of the vowel's steady periods that a held note
    std::size_t loopLast = 0;   // sings back and forth between
    /// The sample where the vowel's voice begins: all before it, from `start`, is the consonant.
    std::size_t vowelStart = 0;
    /// From `paceFrom` to `vowelStart` the consonant is sung `consonantPace` times faster than
    /// recorded (1: as recorded), so that it lasts no longer than a singer holds it; its first
    /// moment, a stop's burst, keeps its own time.
    std::size_t paceFrom = 0;
    double consonantPace = 1;
    /// The autocorrelation of a loop grain at lags 0 to its length: how loud its grains add up
    /// at any spacing, so that every note sings the vowel at the same level.
    std::vector<float> grainAutocorrelation;
    /// The same of the loudest voiced grain before the loop, at mark `onsetMark`: a voiced
    /// consonant or a vowel's onset adds up otherwise than the held vowel, and at a high note
    /// the loop's leveling alone would boom there.
    std::size_t onsetMark = 0;
    std::vector<float> onsetAutocorrelation;

    std::size_t memoryBytes() const
    {
        return (samples.capacity() + grainAutocorrelation.capacity() + onsetAutocorrelation.capacity()) * sizeof(float)
               + marks.capacity() * sizeof(PitchMark);
    }
};

/// The syllable of `singing`, sung at a flat `period`: its pitch marks, the loop over periods of
/// its held vowel, the sound from its onset to the loop's end at the level every syllable shares,
/// and its consonant paced to last at most `longestConsonant` seconds.
SungSyllable sungSyllable(const FlatSinging& singing, std::size_t period, double longestConsonant);

/// The autocorrelation of `syllable`'s grain at mark `mark`, two `period`s long under a Hann
/// window.
std::vector<float> grainAutocorrelation(const SungSyllable& syllable, std::size_t mark, std::size_t period);

/// The bank renderSyllableBank makes: every syllable at one flat period, found by its code.
class SungSyllableBank : public SyllableBank {
public:
    SungSyllableBank(double sampleRate, double period, std::vector<SungSyllable> syllables,
                     const std::array<std::int16_t, 128>& indexOfCode)
        : m_sampleRate(sampleRate), m_period(period), m_syllables(std::move(syllables)), m_indexOfCode(indexOfCode)
    {
    }

    std::size_t memoryBytes() const override
    {
        std::size_t bytes = sizeof(*this) + m_syllables.capacity() * sizeof(SungSyllable);
        for (const SungSyllable& syllable : m_syllables)
            bytes += syllable.memoryBytes();
        return bytes;
    }

    double sampleRate() const override { return m_sampleRate; }
    /// The period of the flat pitch, in samples: the spacing of the marks.
    double period() const { return m_period; }
    const std::vector<SungSyllable>& syllables() const { return m_syllables; }
    const std::array<std::int16_t, 128>& indexOfCode() const { return m_indexOfCode; }
    /// The syllable of PhonemeCode `code`, if the keyboard has it.
    const SungSyllable* syllable(std::uint8_t code) const
    {
        if (code >= m_indexOfCode.size() || m_indexOfCode[code] < 0)
            return nullptr;
        return &m_syllables[static_cast<std::size_t>(m_indexOfCode[code])];
    }

    /// The copy of this bank at `sampleRate` that `make` makes at the first call for that rate,
    /// kept with the bank so that every voice at one rate shares it. Not on the audio thread.
    std::shared_ptr<const SungSyllableBank> keptAt(double sampleRate,
                                                   const std::function<std::shared_ptr<const SungSyllableBank>()>& make) const
    {
        std::lock_guard lock(m_keptMutex);
        auto& kept = m_kept[sampleRate];
        if (!kept)
            kept = make();
        return kept;
    }

private:
    double m_sampleRate;
    double m_period;
    std::vector<SungSyllable> m_syllables;
    std::array<std::int16_t, 128> m_indexOfCode;
    mutable std::mutex m_keptMutex;
    mutable std::map<double, std::shared_ptr<const SungSyllableBank>> m_kept;
};

}  // namespace pomelux
