#pragma once

#include "audio_export/audio_format.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pomelux {

/// Sound encoded by libsndfile into memory: WAV and FLAC of 16-bit samples, clipped where the
/// mix goes past full scale, or Ogg Vorbis. Throws std::runtime_error with libsndfile's words
/// when it cannot.
class SoundFileEncoder {
public:
    SoundFileEncoder(AudioFormat format, double sampleRate, int channels);
    ~SoundFileEncoder();
    SoundFileEncoder(const SoundFileEncoder&) = delete;
    SoundFileEncoder& operator=(const SoundFileEncoder&) = delete;

    /// Appends whole frames, the channels' samples interleaved.
    void write(std::span<const float> interleaved);
    /// The complete file; nothing can be written after.
    std::vector<std::uint8_t> finish();

private:
    struct Memory;

    int m_channels;
    std::unique_ptr<Memory> m_memory;
    void* m_file = nullptr;  // the SNDFILE, whose header stays in the .cpp
};

}  // namespace pomelux
