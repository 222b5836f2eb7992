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

/// One stereo stream to the computer's default audio output through FluidSynth's audio driver,
/// with the program's own mixing callback. It plays silence until it is given a source.
class AudioOutput {
public:
    static constexpr const char* kJackClientName = "Pomelux-module";
    /// JACK when a server runs (no server is ever started), then PulseAudio (which PipeWire also
    /// serves), then ALSA's default device.
    static const std::vector<AudioDriver> kDrivers;

    /// The stream of the first of `drivers` that opens; nothing when none does.
    static std::unique_ptr<AudioOutput> open(std::span<const AudioDriver> drivers);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    double sampleRate() const { return m_sampleRate; }
    AudioDriver driver() const { return m_driver; }

    /// From the next buffer on `source` fills the stream; it must outlive this output.
    void play(AudioSource& source) { m_source.store(&source, std::memory_order_release); }

    struct Driver;

private:
    AudioOutput(AudioDriver driver, double sampleRate);
    static int mix(void* self, int frames, int effectCount, float* effects[], int outCount, float* out[]);

    AudioDriver m_driver;
    double m_sampleRate;
    std::atomic<AudioSource*> m_source{nullptr};
    std::unique_ptr<Driver> m_fluidDriver;  // last: stopped before the rest goes
};

}  // namespace pomelux
