#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace pomelux {

/// The systems an audio stream can go through, in the order the program tries them.
enum class AudioDriver { Jack, PulseAudio, Alsa };

/// What fills the stream: called on the audio thread, adding `frames` frames that end at `end`.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void render(float* left, float* right, std::size_t frames,
                        std::chrono::steady_clock::time_point end) = 0;
};

/// The source an audio thread renders, handed over without a lock. It outlives the stream that
/// reads it, since a JACK client whose server has gone is never closed.
class AudioFeed {
public:
    void play(AudioSource& source) { m_source.store(&source); }
    /// From now on the stream plays silence; returns once no render of the source runs.
    void stop();
    /// The audio thread: adds the source's frames, if there is one, to the zeroed buffers.
    void render(float* left, float* right, std::size_t frames, std::chrono::steady_clock::time_point end);

private:
    std::atomic<AudioSource*> m_source{nullptr};
    std::atomic<bool> m_rendering{false};
};

/// An open stream of one audio system, which renders an AudioFeed.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual double sampleRate() const = 0;
    /// Whether the stream has gone with its server; false for systems that never say so.
    virtual bool lost() const { return false; }
};

/// One stereo stream to the computer's audio output with the program's own mixing: on JACK a
/// client of the program's own (JackAudioStream), on PulseAudio and ALSA FluidSynth's audio driver
/// with a mixing callback. It plays silence until it is given a source.
class AudioOutput {
public:
    static constexpr const char* kJackClientName = "Pomelux-module";
    /// JACK when a server runs (no server is ever started), then PulseAudio (which PipeWire also
    /// serves), then ALSA's default device.
    static const std::vector<AudioDriver> kDrivers;

    /// The stream of the first of `drivers` that opens; nothing when none does.
    static std::unique_ptr<AudioOutput> open(std::span<const AudioDriver> drivers);
    /// No render of the source runs once it has returned.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    double sampleRate() const { return m_stream->sampleRate(); }
    AudioDriver driver() const { return m_driver; }
    /// Whether the stream has gone: its JACK server shut it down.
    bool lost() const { return m_stream->lost(); }

    /// From the next buffer on `source` fills the stream; it must outlive this output.
    void play(AudioSource& source) { m_feed->play(source); }

private:
    AudioOutput(AudioDriver driver, std::shared_ptr<AudioFeed> feed, std::unique_ptr<AudioStream> stream);

    AudioDriver m_driver;
    std::shared_ptr<AudioFeed> m_feed;
    std::unique_ptr<AudioStream> m_stream;
};

}  // namespace pomelux
