#pragma once

#include "voice/sung_syllable.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace pomelux {

/// Sings one SungSyllable at another pitch by pitch-synchronous overlap-add: grains two
/// recorded periods long, Hann-windowed and centred on the pitch marks, are laid down one target
/// period apart where the syllable is voiced and at their own spacing where it is not, so the
/// consonant keeps its own time while the vowel takes the note's pitch with its own formants.
/// The recording is read at its own rate whatever the output's, interpolated, and once at the
/// loop it sings the loop's periods back and forth for as long as it is left sounding. Never
/// allocates.
class GrainPlayer {
public:
    /// Starts `syllable`, recorded at a flat `period` (in its samples), at a pitch of
    /// `targetPeriod` output samples; `ratio` is the recording's sample rate over the output's.
    void start(const SungSyllable& syllable, double period, double ratio, double targetPeriod);
    void stop();
    /// Sings on at `targetPeriod` output samples from the next grain on, at the level `start` gives that pitch.
    void setTargetPeriod(double targetPeriod);
    bool sounding() const { return m_syllable != nullptr; }
    /// Adds the next `frames` output samples into `out`.
    void render(float* out, std::size_t frames);

private:
    struct Grain {
        double centre;           // in output samples since the start
        std::int32_t source;     // the mark it is cut around
        std::int32_t next;       // and the one after, blended in by `blend`
        float blend;
        float gain;
    };

    void layNextGrain();
    Grain voicedBlend(std::size_t nearest, Grain grain) const;
    float voicedGain(double source) const;
    std::size_t nearestMark(double position);
    void renderGrain(const Grain& grain, float* out, std::int64_t from, std::int64_t to) const;

    // Enough for the highest pitch the voice sings, whose grains overlap the most.
    static constexpr std::size_t kMaxGrains = 48;

    const SungSyllable* m_syllable = nullptr;
    double m_period = 0;
    double m_ratio = 1;
    double m_targetPeriod = 0;
    float m_voicedGain = 1;
    float m_onsetShare = 1;  // of m_voicedGain, at the onset's loudest grain
    std::int64_t m_now = 0;
    double m_nextCentre = 0;
    double m_sourceClock = 0;
    int m_direction = 1;
    std::size_t m_cursor = 0;
    std::array<Grain, kMaxGrains> m_grains{};
    std::size_t m_grainCount = 0;
};

}  // namespace pomelux
