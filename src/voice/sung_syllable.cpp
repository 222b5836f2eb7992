#include "voice/sung_syllable.h"

#include "voice/pitch_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pomelux {

namespace {

// A held note sings back and forth over this many periods of the held vowel: they are alike, so
// two are enough.
constexpr std::size_t kLoopPeriods = 2;
// The filter still rings with what came before the hold for a little while.
constexpr double kSettling = 0.002;
// Every syllable's vowel is brought to this RMS level, so that velocity alone sets loudness.
constexpr double kVowelLevel = 0.12;
// The sound starts where it first reaches this level (after leveling); a millisecond before it
// is kept so that the onset is not cut.
constexpr float kOnsetLevel = 0.004F;
constexpr double kPreroll = 0.001;
// No period before the held vowel is sung louder than this over it.
constexpr double kLoudestSwell = 2.0;
// The first moment of a consonant, a stop's burst, is sung as recorded however fast the rest.
constexpr double kConsonantHead = 0.008;
// Cubic interpolation reads one sample before and two after the position.
constexpr std::size_t kInterpolationReach = 3;

struct Loop {
    std::size_t first;
    std::size_t last;
};

// The last kLoopPeriods marks whose grains lie wholly in the held, voiced part of the vowel.
Loop heldLoop(const std::vector<PitchMark>& marks, const FlatSinging& singing, std::size_t period)
{
    std::size_t heldEnd = singing.heldFrom;
    while (heldEnd < singing.voicedFrames.size() && singing.voicedFrames[heldEnd])
        ++heldEnd;
    const auto p = static_cast<std::int64_t>(period);
    const auto begin = static_cast<std::int64_t>(singing.heldFrom * singing.framePeriod) + p +
                       static_cast<std::int64_t>(kSettling * double(singing.sampleRate));
    const auto end = static_cast<std::int64_t>(heldEnd * singing.framePeriod) - p;
    std::size_t first = marks.size(), last = marks.size();
    for (std::size_t k = 0; k < marks.size(); ++k) {
        if (marks[k].voiced && marks[k].position >= begin && marks[k].position <= end) {
            first = std::min(first, k);
            last = k;
        }
    }
    if (last == marks.size()) {
        // The model left nothing held and voiced: the loop holds whatever was sung last.
        return {marks.size() - 2, marks.size() - 2};
    }
    return {std::max(first, last + 1 - std::min(last + 1, kLoopPeriods)), last};
}

// Where the vowel's voice begins: at the vowel's first frame as the model timed it, or, where
// the vowel starts breathed (after k, t, p, h), at the first pulse of the voice that reaches its
// held periods.
std::ptrdiff_t vowelOnset(const std::vector<PitchMark>& marks, const Loop& loop, const FlatSinging& singing)
{
    std::size_t voiced = loop.first;
    while (voiced > 0 && marks[voiced - 1].voiced)
        --voiced;
    return std::max<std::ptrdiff_t>(marks[voiced].position, static_cast<std::ptrdiff_t>(singing.vowelFrom * singing.framePeriod));
}

double level(std::span<const float> samples)
{
    double sum = 0;
    for (float sample : samples)
        sum += double(sample) * sample;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// The grain around `mark`: two periods under a Hann window.
std::vector<float> grain(std::span<const float> samples, std::int32_t mark, std::size_t period)
{
    std::vector<float> cut(2 * period, 0.0F);
    for (std::size_t k = 0; k < cut.size(); ++k) {
        const auto at = static_cast<std::ptrdiff_t>(mark) - static_cast<std::ptrdiff_t>(period) + static_cast<std::ptrdiff_t>(k);
        if (at >= 0 && at < static_cast<std::ptrdiff_t>(samples.size()))
            cut[k] = samples[static_cast<std::size_t>(at)] *
                     static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * double(k) / double(period)));
    }
    return cut;
}

// The period of `syllable` centred on `mark`.
std::span<const float> periodAround(const SungSyllable& syllable, std::int32_t mark, std::size_t period)
{
    const std::span<const float> samples(syllable.samples);
    const auto from = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, mark - static_cast<std::ptrdiff_t>(period / 2)));
    return samples.subspan(from, std::min(period, samples.size() - from));
}

// The model sings a vowel's onset louder than its held part, which lies where an utterance
// fades; after m or w up to ten times, which would boom at every note's start. Each voiced
// period before the loop louder than kLoudestSwell over the loop is brought down to it, the
// gain drawn straight from mark to mark.
void evenOnset(SungSyllable& syllable, std::size_t period)
{
    const auto& marks = syllable.marks;
    const auto around = [&syllable, period](std::int32_t mark) { return periodAround(syllable, mark, period); };
    const double loudest = kLoudestSwell * level(around(marks[syllable.loopFirst].position));
    std::vector<float> gains(syllable.loopFirst + 1, 1.0F);
    for (std::size_t k = 0; k < syllable.loopFirst; ++k) {
        const double here = level(around(marks[k].position));
        if (marks[k].voiced && here > loudest)
            gains[k] = static_cast<float>(loudest / here);
    }
    for (std::size_t k = 0; k < syllable.loopFirst; ++k) {
        const auto from = static_cast<std::size_t>(std::max(0, marks[k].position));
        const auto to = static_cast<std::size_t>(marks[k + 1].position);
        for (std::size_t n = from; n < to; ++n) {
            const float t = float(n - from) / float(to - from);
            syllable.samples[n] *= gains[k] + t * (gains[k + 1] - gains[k]);
        }
    }
}

// The loudest voiced mark before the loop, or the loop's first when none is.
std::size_t loudestOnset(const SungSyllable& syllable, std::size_t period)
{
    std::size_t loudest = syllable.loopFirst;
    double most = 0;
    for (std::size_t k = 0; k < syllable.loopFirst; ++k) {
        const double here = syllable.marks[k].voiced ? level(periodAround(syllable, syllable.marks[k].position, period)) : 0;
        if (here > most) {
            most = here;
            loudest = k;
        }
    }
    return loudest;
}

std::vector<float> autocorrelation(const std::vector<float>& signal)
{
    std::vector<float> lags(signal.size() + 1, 0.0F);
    for (std::size_t lag = 0; lag < signal.size(); ++lag) {
        double sum = 0;
        for (std::size_t k = 0; k + lag < signal.size(); ++k)
            sum += double(signal[k]) * signal[k + lag];
        lags[lag] = static_cast<float>(sum);
    }
    return lags;
}

}  // namespace

std::vector<float> grainAutocorrelation(const SungSyllable& syllable, std::size_t mark, std::size_t period)
{
    return autocorrelation(grain(syllable.samples, syllable.marks[mark].position, period));
}

SungSyllable sungSyllable(const FlatSinging& singing, std::size_t period, double longestConsonant)
{
    // Too short to hold a loop: the syllable is left out of the bank.
    if (singing.samples.size() < 4 * period)
        return {};
    const std::span<const float> sung(singing.samples);
    const auto marks = pitchMarks(sung, singing.voicedFrames, singing.framePeriod, period);
    const Loop loop = heldLoop(marks, singing, period);
    const auto p = static_cast<std::ptrdiff_t>(period);
    const auto inSung = [&sung](std::ptrdiff_t at) {
        return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(at, 0, static_cast<std::ptrdiff_t>(sung.size())));
    };
    const std::size_t loopBegin = inSung(marks[loop.first].position - p / 2);
    const std::size_t loopEnd = inSung(marks[loop.last].position + p / 2);
    const double vowel = level(sung.subspan(loopBegin, loopEnd - loopBegin));
    const auto gain = static_cast<float>(vowel > 0 ? kVowelLevel / vowel : 1.0);

    const auto onset = std::find_if(sung.begin(), sung.end(), [gain](float s) { return std::abs(s * gain) >= kOnsetLevel; });
    const auto preroll = static_cast<std::ptrdiff_t>(kPreroll * double(singing.sampleRate));
    const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(0, (onset - sung.begin()) - preroll);
    const std::size_t end = inSung(marks[loop.last].position + p);

    // Silence of a period and the interpolation's reach on either side: no grain reads outside.
    const std::size_t pad = period + kInterpolationReach;
    SungSyllable syllable;
    syllable.start = pad;
    syllable.samples.assign(pad, 0.0F);
    for (std::size_t k = static_cast<std::size_t>(begin); k < end; ++k)
        syllable.samples.push_back(sung[k] * gain);
    syllable.samples.resize(syllable.samples.size() + pad, 0.0F);
    // The marks from the first grain that reaches the sound to the loop's end.
    std::size_t first = 0;
    while (marks[first].position + p <= begin)
        ++first;
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(pad) - begin;
    for (std::size_t k = first; k <= loop.last; ++k)
        syllable.marks.push_back({static_cast<std::int32_t>(marks[k].position + shift), marks[k].voiced});
    syllable.loopFirst = std::max(loop.first, first) - first;
    syllable.loopLast = loop.last - first;
    evenOnset(syllable, period);
    const std::ptrdiff_t voice = std::min<std::ptrdiff_t>(std::max(vowelOnset(marks, loop, singing), begin), marks[loop.first].position);
    syllable.vowelStart = static_cast<std::size_t>(voice + shift);
    const double rate = double(singing.sampleRate);
    const double consonant = double(syllable.vowelStart - syllable.start) / rate;
    const double head = std::min(kConsonantHead, consonant);
    syllable.paceFrom = syllable.start + static_cast<std::size_t>(head * rate);
    syllable.consonantPace = std::max(1.0, (consonant - head) / (longestConsonant - head));
    syllable.grainAutocorrelation = grainAutocorrelation(syllable, syllable.loopLast, period);
    syllable.onsetMark = loudestOnset(syllable, period);
    syllable.onsetAutocorrelation = grainAutocorrelation(syllable, syllable.onsetMark, period);
    syllable.samples.shrink_to_fit();
    syllable.marks.shrink_to_fit();
    return syllable;
}

}  // namespace pomelux
