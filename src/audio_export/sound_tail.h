#pragma once

#include <cstddef>

namespace pomelux {

/// Where a song's sound file ends: at the performance's end, or later where the effects' tail
/// has died away. Rendering goes on past the end until the sound has stayed under −90 dBFS for
/// two seconds, or for five seconds at most; the file ends where that quiet began.
class SoundTail {
public:
    static constexpr float kQuietPeak = 3.1622777e-5F;  // −90 dBFS
    static constexpr double kQuietSeconds = 2;
    static constexpr double kLongestTailSeconds = 5;

    /// A performance that ends at frame `endFrame` of `sampleRate` frames a second.
    SoundTail(std::size_t endFrame, double sampleRate);

    /// The next `frames` frames were rendered, none louder than `peak`.
    void heard(std::size_t frames, float peak);
    /// Whether the rendering may stop.
    bool ended() const;
    /// The frames rendered so far that the file certainly holds; once ended, all it holds.
    std::size_t fileFrames() const;
    /// The frames rendered so far.
    std::size_t rendered() const { return m_rendered; }
    /// The frames a rendering is likely to take, for its progress: the end and the quiet after it.
    std::size_t expectedFrames() const { return m_endFrame + m_quietFrames; }

private:
    std::size_t m_endFrame;
    std::size_t m_quietFrames;
    std::size_t m_longestFrames;
    std::size_t m_rendered = 0;
    std::size_t m_lastSound = 0;  // one past the last frame of a block louder than kQuietPeak
};

}  // namespace pomelux
