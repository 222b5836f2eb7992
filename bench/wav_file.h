#pragma once

#include <sndfile.h>

#include <cstdio>
#include <span>
#include <string>

namespace pomelux::bench {

/// Writes `interleaved` frames of `channels` channels as a 16-bit WAV file; false, and a line on
/// stderr, when it cannot.
inline bool writeWav(const std::string& path, double rate, int channels, std::span<const float> interleaved)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // Clipped rather than wrapped where the mix goes past full scale.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    const bool written = sf_writef_float(file, interleaved.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

}  // namespace pomelux::bench
