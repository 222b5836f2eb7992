/*
 * Collects the caller's samples into chunks and passes them through a bounded queue to one worker
 * thread, which encodes them in order. A single mutex and condition variable serve both
 * directions: the worker waits for chunks, the caller for room. An exception from the encoder ends
 * the worker and is rethrown to the caller by its next hand-over or by finish().
 */
#include "devices/encoding_thread.h"

#include <utility>

namespace pomelux {

namespace {

constexpr double kChunkSeconds = 1;
constexpr std::size_t kMostChunks = 4;

}  // namespace

EncodingThread::EncodingThread(AudioFormat format, double sampleRate, int channels)
    : m_encoder(format, sampleRate, channels),
      m_chunkSamples(static_cast<std::size_t>(kChunkSeconds * sampleRate) * static_cast<std::size_t>(channels)),
      m_thread([this] { run(); })
{
}

EncodingThread::~EncodingThread() { stop(true); }

void EncodingThread::stop(bool abandon)
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Once set, the flag stays: finish() calls stop(false), which must not undo an
        // abandonment.
        m_abandoned = m_abandoned || abandon;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void EncodingThread::run()
{
    for (;;) {
        std::vector<float> chunk;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_abandoned || !m_chunks.empty() || m_closed; });
            // After closing, the queue is still emptied first; only abandoning drops what waits.
            if (m_abandoned || m_chunks.empty())
                return;
            chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
        }
        m_changed.notify_all();
        try {
            m_encoder.write(chunk);
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_abandoned = true;
            m_changed.notify_all();
            return;
        }
    }
}

void EncodingThread::hand(std::vector<float> chunk)
{
    {
        std::unique_lock lock(m_mutex);
        // A failure must end this wait too, as the dead worker will never make room.
        m_changed.wait(lock, [this] { return m_failure || m_chunks.size() < kMostChunks; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_chunks.push_back(std::move(chunk));
    }
    m_changed.notify_all();
}

void EncodingThread::write(std::span<const float> interleaved)
{
    m_pending.insert(m_pending.end(), interleaved.begin(), interleaved.end());
    if (m_pending.size() >= m_chunkSamples)
        hand(std::exchange(m_pending, {}));
}

std::vector<std::uint8_t> EncodingThread::finish()
{
    if (!m_pending.empty())
        hand(std::exchange(m_pending, {}));
    stop(false);
    if (m_failure)
        std::rethrow_exception(m_failure);
    // The worker has been joined, so the encoder now belongs to the caller's thread alone.
    return m_encoder.finish();
}

}  // namespace pomelux
