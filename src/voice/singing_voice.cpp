#include "voice/singing_voice.h"

#include "voice/bank_resampler.h"
#include "voice/grain_player.h"
#include "voice/sung_syllable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pomelux {

namespace {

constexpr std::size_t kBlock = 256;
// Fades in seconds: the onset's against a click where the sound starts, the release's after a
// note-off, and the quicker one of a note that a new note-on cuts short.
constexpr double kAttack = 0.001;
constexpr double kRelease = 0.03;
constexpr double kCutShort = 0.008;
// The pitches the grains can carry: far beyond the module's own range on both sides.
constexpr double kLowestPitch = 40.0;
constexpr double kHighestPitch = 1600.0;

// The vibrato, the bend and the wander move the pitch and level once per this many samples: a
// fraction of a millisecond, well inside one grain.
constexpr std::size_t kInflectionStep = 32;

// One note being sung: its grains, its envelope and what keeps it alive.
struct Part {
    GrainPlayer player;
    VocalModulation modulation;
    int note = -1;
    double period = 0;  // of the note, in output samples, before its inflection
    float gain = 0;
    float envelope = 0;
    float step = 0;  // change of the envelope per sample
    float level = 1;  // the inflection's gain, reaching its next value by the sub-block's end
    float levelStep = 0;
    std::size_t untilInflection = 0;
    bool releasing = false;

    void fadeOut(float perSample)
    {
        if (!player.sounding())
            return;
        step = releasing ? std::min(step, -perSample) : -perSample;
        releasing = true;
    }

    double inflectedPeriod(const VocalInflection& inflection, double sampleRate) const
    {
        return std::clamp(period * std::exp2(-inflection.cents / 1200), sampleRate / kHighestPitch, sampleRate / kLowestPitch);
    }

    void inflect(const VocalControls& controls, double sampleRate)
    {
        const VocalInflection inflection = modulation.advance(double(kInflectionStep) / sampleRate, controls);
        player.setTargetPeriod(inflectedPeriod(inflection, sampleRate));
        levelStep = (inflection.gain - level) / float(kInflectionStep);
        untilInflection = kInflectionStep;
    }

    void mixInto(float* left, float* right, float* block, std::size_t frames, const VocalControls& controls, double sampleRate)
    {
        for (std::size_t done = 0; done < frames && player.sounding();) {
            if (untilInflection == 0)
                inflect(controls, sampleRate);
            const std::size_t count = std::min(untilInflection, frames - done);
            mixPiece(left + done, right + done, block, count);
            untilInflection -= count;
            done += count;
        }
    }

    void mixPiece(float* left, float* right, float* block, std::size_t frames)
    {
        std::fill(block, block + frames, 0.0F);
        player.render(block, frames);
        for (std::size_t k = 0; k < frames; ++k) {
            envelope = std::min(1.0F, envelope + step);
            if (envelope <= 0) {
                player.stop();
                return;
            }
            level += levelStep;
            const float sample = gain * envelope * level * block[k];
            left[k] += sample;
            right[k] += sample;
        }
    }
};

// A seed of its own for every note of a voice.
std::uint32_t noteSeed(std::uint32_t seed, std::uint32_t count)
{
    std::uint32_t x = seed * 0x9E3779B9U ^ (count + 0x7F4A7C15U);
    x ^= x >> 16;
    x *= 0x85EBCA6BU;
    x ^= x >> 13;
    x *= 0xC2B2AE35U;
    return x ^ (x >> 16);
}

}  // namespace

struct SingingVoice::State {
    std::shared_ptr<const SungSyllableBank> bank;
    double sampleRate = 48000;
    const SungSyllable* chosen = nullptr;
    std::array<Part, 2> parts;  // the note sung and the one it cut short
    std::size_t current = 0;
    std::array<float, kBlock> block{};
    VocalControls controls;
    std::uint32_t seed = 0;
    std::uint32_t notesBegun = 0;

    float perSample(double seconds) const { return static_cast<float>(1.0 / (seconds * sampleRate)); }
};

SingingVoice::SingingVoice(std::shared_ptr<const SyllableBank> bank, double sampleRate, std::uint32_t seed)
    : m_state(std::make_unique<State>())
{
    m_state->seed = seed;
    // Only renderSyllableBank's banks hold recordings; any other bank sings nothing. Read at
    // another rate than its own, a recording would fold what lies above the output's Nyquist
    // frequency back into the voice.
    m_state->bank = resampledBank(std::dynamic_pointer_cast<const SungSyllableBank>(bank), sampleRate);
    m_state->sampleRate = sampleRate;
    // Until a lyric chooses, the voice sings あ.
    if (m_state->bank)
        m_state->chosen = m_state->bank->syllable(0);
}

SingingVoice::~SingingVoice() = default;

void SingingVoice::selectSyllable(std::uint8_t code)
{
    if (!m_state->bank)
        return;
    if (const SungSyllable* syllable = m_state->bank->syllable(code))
        m_state->chosen = syllable;
}

void SingingVoice::noteOn(int note, int velocity)
{
    State& s = *m_state;
    if (velocity <= 0)
        return noteOff(note);
    if (!s.chosen)
        return;
    s.parts[s.current].fadeOut(s.perSample(kCutShort));
    s.current = 1 - s.current;
    Part& part = s.parts[s.current];
    const double pitch = std::clamp(440.0 * std::pow(2.0, (note - 69) / 12.0), kLowestPitch, kHighestPitch);
    part.period = s.sampleRate / pitch;
    part.modulation = VocalModulation(noteSeed(s.seed, s.notesBegun++));
    const VocalInflection inflection = part.modulation.advance(0, s.controls);
    const auto& bank = *s.bank;
    part.player.start(*s.chosen, bank.period(), bank.sampleRate() / s.sampleRate, part.inflectedPeriod(inflection, s.sampleRate));
    part.level = inflection.gain;
    part.levelStep = 0;
    part.untilInflection = kInflectionStep;
    part.note = note;
    part.gain = static_cast<float>(std::min(velocity, 127)) / 127.0F;
    part.envelope = 0;
    part.step = s.perSample(kAttack);
    part.releasing = false;
}

void SingingVoice::noteOff(int note)
{
    State& s = *m_state;
    Part& part = s.parts[s.current];
    if (part.note == note && !part.releasing)
        part.fadeOut(s.perSample(kRelease));
}

void SingingVoice::release()
{
    for (Part& part : m_state->parts)
        part.fadeOut(m_state->perSample(kRelease));
}

void SingingVoice::setControls(const VocalControls& controls) { m_state->controls = controls; }

void SingingVoice::mix(float* left, float* right, std::size_t frames)
{
    State& s = *m_state;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min(kBlock, frames - done);
        for (Part& part : s.parts)
            part.mixInto(left + done, right + done, s.block.data(), count, s.controls, s.sampleRate);
        done += count;
    }
}

}  // namespace pomelux
