#include "voice/bank_resampler.h"

#include <soxr.h>

#include <cmath>
#include <stdexcept>

namespace pomelux {

namespace {

// soxr's very high quality: linear phase, so that the marks keep their place in the waveform,
// a pass band to 91 % of the lower Nyquist frequency and a stop band far under the voice's own
// noise, at a cost that lets a whole bank be resampled in a blink.
soxr_quality_spec_t quality() { return soxr_quality_spec(SOXR_VHQ | SOXR_LINEAR_PHASE, 0); }

std::vector<float> resampled(const std::vector<float>& samples, double ratio)
{
    if (samples.empty())
        return {};
    std::vector<float> out(static_cast<std::size_t>(std::lround(double(samples.size()) * ratio)), 0.0F);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t spec = quality();
    std::size_t written = 0;
    if (const soxr_error_t error = soxr_oneshot(1.0, ratio, 1, samples.data(), samples.size(), nullptr, out.data(),
                                                out.size(), &written, &io, &spec, nullptr))
        throw std::runtime_error(error);
    out.resize(written);
    return out;
}

std::int32_t moved(std::int32_t position, double ratio) { return static_cast<std::int32_t>(std::lround(position * ratio)); }

SungSyllable resampled(const SungSyllable& syllable, double period, double ratio)
{
    SungSyllable out;
    out.samples = resampled(syllable.samples, ratio);
    out.start = static_cast<std::size_t>(std::lround(double(syllable.start) * ratio));
    out.marks.reserve(syllable.marks.size());
    for (const PitchMark& mark : syllable.marks)
        out.marks.push_back({moved(mark.position, ratio), mark.voiced});
    out.loopFirst = syllable.loopFirst;
    out.loopLast = syllable.loopLast;
    out.vowelStart = static_cast<std::size_t>(std::lround(double(syllable.vowelStart) * ratio));
    out.paceFrom = static_cast<std::size_t>(std::lround(double(syllable.paceFrom) * ratio));
    out.consonantPace = syllable.consonantPace;
    // Measured again rather than resampled: cut off at lag 0, the autocorrelation would ring
    // there, and the leveling reads its first value most.
    out.onsetMark = syllable.onsetMark;
    if (!out.marks.empty()) {
        const auto outPeriod = static_cast<std::size_t>(std::lround(period * ratio));
        out.grainAutocorrelation = grainAutocorrelation(out, out.loopLast, outPeriod);
        out.onsetAutocorrelation = grainAutocorrelation(out, out.onsetMark, outPeriod);
    }
    return out;
}

std::shared_ptr<const SungSyllableBank> resampled(const SungSyllableBank& bank, double sampleRate)
{
    const double ratio = sampleRate / bank.sampleRate();
    std::vector<SungSyllable> syllables;
    syllables.reserve(bank.syllables().size());
    for (const SungSyllable& syllable : bank.syllables())
        syllables.push_back(resampled(syllable, bank.period(), ratio));
    return std::make_shared<SungSyllableBank>(sampleRate, bank.period() * ratio, std::move(syllables), bank.indexOfCode());
}

}  // namespace

std::shared_ptr<const SungSyllableBank> resampledBank(std::shared_ptr<const SungSyllableBank> bank, double sampleRate)
{
    if (!bank || bank->sampleRate() == sampleRate)
        return bank;
    return bank->keptAt(sampleRate, [&bank, sampleRate] { return resampled(*bank, sampleRate); });
}

}  // namespace pomelux

namespace pomelux {

std::shared_ptr<const SyllableBank> bankAtRate(const std::shared_ptr<const SyllableBank>& bank, double sampleRate)
{
    if (auto sung = std::dynamic_pointer_cast<const SungSyllableBank>(bank))
        return resampledBank(std::move(sung), sampleRate);
    return bank;
}

}  // namespace pomelux
