/*
 * Tracks the frames rendered and the last loud block to decide when rendering stops and where the
 * file ends.
 */
#include "audio_export/sound_tail.h"

#include <algorithm>

namespace pomelux {

SoundTail::SoundTail(std::size_t endFrame, double sampleRate)
    : m_endFrame(endFrame),
      m_quietFrames(static_cast<std::size_t>(kQuietSeconds * sampleRate)),
      m_longestFrames(static_cast<std::size_t>(kLongestTailSeconds * sampleRate))
{
}

void SoundTail::heard(std::size_t frames, float peak)
{
    m_rendered += frames;
    if (peak > kQuietPeak)
        m_lastSound = m_rendered;
}

bool SoundTail::ended() const
{
    // At 48000 frames a second, with the end at 100000 and m_lastSound at 120000, this holds from
    // 216000 on, and the file keeps 120000.
    return m_rendered >= m_endFrame &&
           (m_rendered - m_lastSound >= m_quietFrames || m_rendered >= m_endFrame + m_longestFrames);
}

std::size_t SoundTail::fileFrames() const
{
    if (m_rendered >= m_endFrame + m_longestFrames)
        return m_rendered;
    return std::min(m_rendered, std::max(m_endFrame, m_lastSound));
}

}  // namespace pomelux
