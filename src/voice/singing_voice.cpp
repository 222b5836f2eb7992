#include "voice/singing_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pomelux {

// A placeholder voice: a few harmonics at the note's pitch, their weights taken from the
// syllable's code so that syllables differ in spectrum, with a short attack and release.
struct SingingVoice::State {
    double sampleRate = 48000;
    std::uint8_t code = 0;
    double frequency = 0;
    double phase = 0;
    float level = 0;
    float target = 0;
    float peak = 0;
};

SingingVoice::SingingVoice(std::shared_ptr<const SyllableBank>, double sampleRate) : m_state(std::make_unique<State>())
{
    m_state->sampleRate = sampleRate;
}

SingingVoice::~SingingVoice() = default;

void SingingVoice::selectSyllable(std::uint8_t code) { m_state->code = code; }

void SingingVoice::noteOn(int note, int velocity)
{
    m_state->frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    m_state->peak = 0.3F * static_cast<float>(velocity) / 127.0F;
    m_state->target = m_state->peak;
}

void SingingVoice::noteOff(int) { m_state->target = 0; }

void SingingVoice::release() { m_state->target = 0; }

void SingingVoice::mix(float* left, float* right, std::size_t frames)
{
    State& s = *m_state;
    const float step = static_cast<float>(1.0 / (0.01 * s.sampleRate));
    for (std::size_t k = 0; k < frames; ++k) {
        s.level += std::clamp(s.target - s.level, -step, step);
        if (s.level <= 0)
            continue;
        double sample = 0;
        for (int harmonic = 1; harmonic <= 4; ++harmonic) {
            const double weight = 1.0 / (1 + ((s.code >> (harmonic - 1)) & 3) * harmonic);
            sample += weight * std::sin(harmonic * s.phase);
        }
        s.phase = std::fmod(s.phase + 2 * std::numbers::pi * s.frequency / s.sampleRate, 2 * std::numbers::pi);
        left[k] += s.level * static_cast<float>(sample);
        right[k] += s.level * static_cast<float>(sample);
    }
}

}  // namespace pomelux
