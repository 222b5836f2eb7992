#include "voice/grain_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pomelux {

namespace {

constexpr std::size_t kWindowSteps = 1024;

std::array<float, kWindowSteps + 2> hannTable()
{
    std::array<float, kWindowSteps + 2> table{};
    for (std::size_t k = 0; k <= kWindowSteps; ++k)
        table[k] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(k) / kWindowSteps));
    return table;
}

// Built before main, never on the audio thread.
const std::array<float, kWindowSteps + 2> kHann = hannTable();

// The Hann window at `u` in 0..1 across the grain.
float hann(double u)
{
    const double at = u * kWindowSteps;
    const auto k = static_cast<std::size_t>(at);
    const auto t = static_cast<float>(at - double(k));
    return kHann[k] + t * (kHann[k + 1] - kHann[k]);
}

// Catmull-Rom interpolation of `samples` at `position`, with a sample to read on either side.
float interpolate(const float* samples, double position)
{
    const auto k = static_cast<std::ptrdiff_t>(position);
    const auto t = static_cast<float>(position - double(k));
    const float a = samples[k - 1], b = samples[k], c = samples[k + 1], d = samples[k + 2];
    return b + 0.5F * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
}

// The power of grains laid `spacing` apart, from their autocorrelation: the sum of its values
// at the multiples of the spacing, over the spacing.
double overlapPower(const std::vector<float>& autocorrelation, double spacing)
{
    const double longest = double(autocorrelation.size() - 1);
    double sum = autocorrelation[0];
    for (double lag = spacing; lag < longest; lag += spacing) {
        const auto k = static_cast<std::size_t>(lag);
        const auto t = static_cast<float>(lag - double(k));
        sum += 2.0 * (autocorrelation[k] + t * (autocorrelation[k + 1] - autocorrelation[k]));
    }
    return sum / spacing;
}

// The gain that sings the vowel as loud at `spacing` as it was recorded. Grains closer than the
// recorded periods overlap more, and a high note's harmonics can miss a low first formant:
// both would change the loudness from note to note. Within four times either way.
float grainLeveling(const std::vector<float>& autocorrelation, double period, double spacing)
{
    if (autocorrelation.size() < 2)
        return 1.0F;
    const double recorded = overlapPower(autocorrelation, period);
    const double sung = overlapPower(autocorrelation, spacing);
    if (recorded <= 0 || sung <= 0)
        return 1.0F;
    return static_cast<float>(std::clamp(std::sqrt(recorded / sung), 0.25, 4.0));
}

float levelingGain(const SungSyllable& syllable, double period, double spacing)
{
    return grainLeveling(syllable.grainAutocorrelation, period, spacing);
}

// The onset's loudest grain leveled as the loop is, as a share of the loop's gain: never more
// than all of it, as the grains around that one, which add up otherwise, would boom.
float onsetShare(const SungSyllable& syllable, double period, double spacing)
{
    const float loop = levelingGain(syllable, period, spacing);
    return std::min(1.0F, grainLeveling(syllable.onsetAutocorrelation, period, spacing) / loop);
}

}  // namespace

void GrainPlayer::start(const SungSyllable& syllable, double period, double ratio, double targetPeriod)
{
    if (syllable.marks.empty())
        return stop();
    m_syllable = &syllable;
    m_period = period;
    m_ratio = ratio;
    m_targetPeriod = targetPeriod;
    m_voicedGain = levelingGain(syllable, period, targetPeriod * ratio);
    m_onsetShare = onsetShare(syllable, period, targetPeriod * ratio);
    m_now = 0;
    m_cursor = 0;
    m_direction = 1;
    m_sourceClock = syllable.marks.front().position;
    m_nextCentre = (m_sourceClock - double(syllable.start)) / ratio;
    m_grainCount = 0;
}

void GrainPlayer::setTargetPeriod(double targetPeriod)
{
    if (!m_syllable || targetPeriod == m_targetPeriod)
        return;
    m_targetPeriod = targetPeriod;
    m_voicedGain = levelingGain(*m_syllable, m_period, targetPeriod * m_ratio);
}

void GrainPlayer::stop()
{
    m_syllable = nullptr;
    m_grainCount = 0;
}

std::size_t GrainPlayer::nearestMark(double position)
{
    const auto& marks = m_syllable->marks;
    auto distance = [&marks, position](std::size_t k) { return std::abs(marks[k].position - position); };
    while (m_cursor + 1 < marks.size() && distance(m_cursor + 1) <= distance(m_cursor))
        ++m_cursor;
    while (m_cursor > 0 && distance(m_cursor - 1) < distance(m_cursor))
        --m_cursor;
    return m_cursor;
}

void GrainPlayer::layNextGrain()
{
    const auto& marks = m_syllable->marks;
    const std::size_t k = nearestMark(m_sourceClock);
    const PitchMark mark = marks[k];
    if (m_grainCount < kMaxGrains)
        m_grains[m_grainCount++] = voicedBlend(k, {m_nextCentre, mark.position, mark.position, 0.0F, mark.voiced ? voicedGain(mark.position) : 1.0F});
    // The consonant is read faster than it was recorded, its grains still laid at their own
    // spacing, so that the vowel begins on time; never past the vowel's first grain.
    const double vowelStart = double(m_syllable->vowelStart);
    const bool inConsonant = m_sourceClock < vowelStart;
    const double pace = inConsonant && m_sourceClock >= double(m_syllable->paceFrom) ? m_syllable->consonantPace : 1.0;
    if (mark.voiced) {
        m_nextCentre += m_targetPeriod;
        m_sourceClock += m_direction * m_targetPeriod * m_ratio * pace;
    } else {
        // Unvoiced sound is laid down grain for grain as it was recorded.
        const double spacing = k + 1 < marks.size() ? marks[k + 1].position - mark.position : m_period;
        m_nextCentre += spacing / m_ratio;
        m_sourceClock = pace == 1.0 ? mark.position + spacing : m_sourceClock + spacing * pace;
    }
    if (inConsonant && m_sourceClock > vowelStart)
        m_sourceClock = vowelStart;
    const double loopFirst = marks[m_syllable->loopFirst].position;
    const double loopLast = marks[m_syllable->loopLast].position;
    if (m_sourceClock > loopLast) {
        m_sourceClock = std::max(loopFirst, 2 * loopLast - m_sourceClock);
        m_direction = -1;
    } else if (m_direction < 0 && m_sourceClock < loopFirst) {
        m_sourceClock = std::min(loopLast, 2 * loopFirst - m_sourceClock);
        m_direction = 1;
    }
}

float GrainPlayer::voicedGain(double source) const
{
    // From the onset's loudest grain to the loop, its leveling gives way to the loop's.
    const double onset = m_syllable->marks[m_syllable->onsetMark].position;
    const double held = m_syllable->marks[m_syllable->loopFirst].position;
    if (source >= held || held <= onset)
        return m_voicedGain;
    const auto t = static_cast<float>(std::clamp((source - onset) / (held - onset), 0.0, 1.0));
    return m_voicedGain * (m_onsetShare + t * (1.0F - m_onsetShare));
}

GrainPlayer::Grain GrainPlayer::voicedBlend(std::size_t nearest, Grain grain) const
{
    // Between two periods of the voice, a grain of each in proportion: where the vowel changes,
    // a high note repeats each period several times, and a grain cut around one period alone
    // would change by steps that a short ear hears as a wavering pitch.
    const auto& marks = m_syllable->marks;
    const std::size_t before = marks[nearest].position <= m_sourceClock || nearest == 0 ? nearest : nearest - 1;
    if (before + 1 >= marks.size() || !marks[before].voiced || !marks[before + 1].voiced)
        return grain;
    const double from = marks[before].position, to = marks[before + 1].position;
    grain.source = marks[before].position;
    grain.next = marks[before + 1].position;
    grain.blend = static_cast<float>(std::clamp((m_sourceClock - from) / (to - from), 0.0, 1.0));
    return grain;
}

void GrainPlayer::renderGrain(const Grain& grain, float* out, std::int64_t from, std::int64_t to) const
{
    const double half = m_period / m_ratio;
    // Output samples under the window whose reads stay inside the recording.
    const double length = double(m_syllable->samples.size());
    const auto earliest = std::min(grain.source, grain.next), latest = std::max(grain.source, grain.next);
    const double lowest = grain.centre + std::max(-half, (1.0 - earliest) / m_ratio);
    const double highest = grain.centre + std::min(half, (length - 3.0 - latest) / m_ratio);
    const auto first = std::max(from, static_cast<std::int64_t>(std::floor(lowest)) + 1);
    const auto last = std::min(to, static_cast<std::int64_t>(std::ceil(highest)));
    const float* samples = m_syllable->samples.data();
    for (std::int64_t n = first; n < last; ++n) {
        const double offset = (double(n) - grain.centre) * m_ratio;
        const float window = hann(0.5 + 0.5 * offset / m_period);
        const float here = interpolate(samples, grain.source + offset);
        const float sample = grain.blend > 0 ? here + grain.blend * (interpolate(samples, grain.next + offset) - here) : here;
        out[n - from] += grain.gain * window * sample;
    }
}

void GrainPlayer::render(float* out, std::size_t frames)
{
    if (!m_syllable)
        return;
    const auto end = m_now + static_cast<std::int64_t>(frames);
    const double half = m_period / m_ratio;
    while (m_nextCentre - half < double(end))
        layNextGrain();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < m_grainCount; ++k) {
        renderGrain(m_grains[k], out, m_now, end);
        if (m_grains[k].centre + half > double(end))
            m_grains[kept++] = m_grains[k];
    }
    m_grainCount = kept;
    m_now = end;
}

}  // namespace pomelux
