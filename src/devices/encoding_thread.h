#pragma once

#include "devices/sound_file_encoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace pomelux {

/// A SoundFileEncoder on a thread of its own: the caller hands it frames and goes on rendering
/// while they are encoded, Ogg Vorbis costing about as much as the render. A few seconds of
/// sound at most wait between the two; a caller that gets further ahead waits for the encoder.
class EncodingThread {
public:
    /// Throws as the encoder does, at once, when libsndfile refuses the format.
    EncodingThread(AudioFormat format, double sampleRate, int channels);
    /// Drops what was not finished.
    ~EncodingThread();
    EncodingThread(const EncodingThread&) = delete;
    EncodingThread& operator=(const EncodingThread&) = delete;

    /// Appends whole frames, the channels' samples interleaved; throws the encoder's failure.
    void write(std::span<const float> interleaved);
    /// The complete file once everything handed over is encoded; throws the encoder's failure.
    std::vector<std::uint8_t> finish();

private:
    void run();
    void hand(std::vector<float> chunk);
    void stop(bool abandon);

    SoundFileEncoder m_encoder;
    std::size_t m_chunkSamples;
    std::vector<float> m_pending;  // the caller's, until a chunk is full
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<float>> m_chunks;
    bool m_closed = false;
    bool m_abandoned = false;
    std::exception_ptr m_failure;
    std::thread m_thread;  // last: it starts once the rest exists
};

}  // namespace pomelux
