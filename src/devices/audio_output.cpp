#include "devices/audio_output.h"

#include "devices/jack_audio_stream.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <thread>

namespace pomelux {

const std::vector<AudioDriver> AudioOutput::kDrivers{AudioDriver::Jack, AudioDriver::PulseAudio, AudioDriver::Alsa};

void AudioFeed::stop()
{
    // Sequentially consistent both ways: a render either sees no source or is waited for here.
    m_source.store(nullptr);
    while (m_rendering.load())
        std::this_thread::yield();
}

void AudioFeed::render(float* left, float* right, std::size_t frames, std::chrono::steady_clock::time_point end)
{
    m_rendering.store(true);
    if (AudioSource* source = m_source.load(); source && frames > 0)
        source->render(left, right, frames, end);
    m_rendering.store(false);
}

namespace {

// Without a server of its own to set the rate.
constexpr double kFluidRate = 48000;
// About 11 ms of buffering in two periods: a sung note starts soon after its key.
constexpr int kPeriodFrames = 256;
constexpr int kPeriods = 2;

void quietFluid(int, const char*, void*) {}
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// FluidSynth's audio driver for PulseAudio or ALSA, calling the program's mixing.
class FluidStream : public AudioStream {
public:
    static std::unique_ptr<FluidStream> open(AudioDriver driver, AudioFeed& feed)
    {
        std::unique_ptr<FluidStream> stream(new FluidStream);
        fluid_settings_setstr(stream->m_settings, "audio.driver", driver == AudioDriver::PulseAudio ? "pulseaudio" : "alsa");
        fluid_settings_setint(stream->m_settings, "audio.period-size", kPeriodFrames);
        fluid_settings_setint(stream->m_settings, "audio.periods", kPeriods);
        fluid_settings_setnum(stream->m_settings, "synth.sample-rate", kFluidRate);
        // A driver that cannot open is expected on most machines; only the outcome is reported.
        fluid_set_log_function(FLUID_ERR, quietFluid, nullptr);
        snd_lib_error_set_handler(quietAlsa);
        stream->m_driver = new_fluid_audio_driver2(stream->m_settings, mix, &feed);
        fluid_set_log_function(FLUID_ERR, fluid_default_log_function, nullptr);
        snd_lib_error_set_handler(nullptr);
        return stream->m_driver ? std::move(stream) : nullptr;
    }

    ~FluidStream() override
    {
        // Joins the driver's thread: no mixing runs afterwards.
        if (m_driver)
            delete_fluid_audio_driver(m_driver);
        delete_fluid_settings(m_settings);
    }
    FluidStream(const FluidStream&) = delete;
    FluidStream& operator=(const FluidStream&) = delete;

    double sampleRate() const override { return kFluidRate; }

private:
    FluidStream() : m_settings(new_fluid_settings()) {}

    static int mix(void* feed, int frames, int, float*[], int outCount, float* out[])
    {
        // The driver has zeroed the buffers: without a source the stream is silent.
        if (outCount >= 2 && frames > 0)
            static_cast<AudioFeed*>(feed)->render(out[0], out[1], static_cast<std::size_t>(frames),
                                                  std::chrono::steady_clock::now());
        return FLUID_OK;
    }

    fluid_settings_t* m_settings;
    fluid_audio_driver_t* m_driver = nullptr;
};

std::unique_ptr<AudioStream> openStream(AudioDriver driver, const std::shared_ptr<AudioFeed>& feed)
{
    if (driver == AudioDriver::Jack)
        return JackAudioStream::open(AudioOutput::kJackClientName, feed);
    return FluidStream::open(driver, *feed);
}

}  // namespace

AudioOutput::AudioOutput(AudioDriver driver, std::shared_ptr<AudioFeed> feed, std::unique_ptr<AudioStream> stream)
    : m_driver(driver), m_feed(std::move(feed)), m_stream(std::move(stream))
{
}

AudioOutput::~AudioOutput()
{
    m_feed->stop();
    m_stream.reset();
}

std::unique_ptr<AudioOutput> AudioOutput::open(std::span<const AudioDriver> drivers)
{
    for (AudioDriver driver : drivers) {
        auto feed = std::make_shared<AudioFeed>();
        if (std::unique_ptr<AudioStream> stream = openStream(driver, feed))
            return std::unique_ptr<AudioOutput>(new AudioOutput(driver, std::move(feed), std::move(stream)));
    }
    return nullptr;
}

}  // namespace pomelux
