#pragma once

#include "voice/sung_syllable.h"

#include <memory>

namespace pomelux {

/// The bank as if the model had sung it at `sampleRate`: every recording band-limited and
/// resampled once, its marks moved with it, so that the audio thread reads it at its own rate
/// and nothing above the output's Nyquist frequency folds back into the voice. Takes a while and
/// allocates: never on the audio thread. Made once per rate and kept with the bank; the bank
/// itself when its rate is already `sampleRate`.
std::shared_ptr<const SungSyllableBank> resampledBank(std::shared_ptr<const SungSyllableBank> bank, double sampleRate);

/// resampledBank of a bank that renderSyllableBank made; any other bank as it is.
std::shared_ptr<const SyllableBank> bankAtRate(const std::shared_ptr<const SyllableBank>& bank, double sampleRate);

}  // namespace pomelux
