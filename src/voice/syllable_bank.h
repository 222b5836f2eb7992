#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace pomelux {

/// Every syllable of the kana keyboard, sung once by the voice model at a flat pitch and kept
/// ready to be shifted to any note. Immutable once rendered, so the audio thread reads it freely.
class SyllableBank {
public:
    virtual ~SyllableBank() = default;
    /// What the bank's samples and marks occupy, in bytes.
    virtual std::size_t memoryBytes() const = 0;
    /// The sample rate of its recordings.
    virtual double sampleRate() const = 0;
};

/// Renders the bank from the HTS voice model at `model`. Takes long and blocks: call it on a
/// worker thread. Nothing when the model cannot be read.
std::shared_ptr<const SyllableBank> renderSyllableBank(const std::filesystem::path& model);

}  // namespace pomelux
