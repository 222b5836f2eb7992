#include "devices/audio_output.h"

#include "devices/jack_midi_out.h"
#include "devices/timed_worker.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <jack/jack.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace pomelux {

struct AudioOutput::Driver {
    fluid_settings_t* settings = nullptr;
    fluid_audio_driver_t* driver = nullptr;

    Driver() : settings(new_fluid_settings()) {}
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    ~Driver()
    {
        if (driver)
            delete_fluid_audio_driver(driver);
        delete_fluid_settings(settings);
    }
};

const std::vector<AudioDriver> AudioOutput::kDrivers{AudioDriver::Jack, AudioDriver::PulseAudio, AudioDriver::Alsa};

namespace {

// Where there is no server of its own to set the rate.
constexpr double kDefaultRate = 48000;
// About 11 ms of buffering in two periods: a sung note starts soon after its key.
constexpr int kPeriodFrames = 256;
constexpr int kPeriods = 2;

void quiet(const char*) {}
void quietFluid(int, const char*, void*) {}
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The rate of the JACK server that clients reach now; nothing when none runs, or when it does
// not answer within the JACK calls' time-out (a hung server would otherwise hold the window).
// Never starts one.
std::optional<double> runningJackRate()
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    std::function<std::optional<double>()> probe = []() -> std::optional<double> {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        const auto options = static_cast<jack_options_t>(JackNoStartServer | (server ? JackServerName : 0));
        jack_status_t status{};
        jack_client_t* client = jack_client_open("Pomelux-probe", options, &status, server);
        if (!client)
            return std::nullopt;
        const double rate = jack_get_sample_rate(client);
        jack_client_close(client);
        return rate;
    };
    return jackControl().call(std::move(probe)).value_or(std::nullopt);
}

// The settings of `driver`, with its rate; nothing when it has no chance to open.
std::optional<double> configure(fluid_settings_t* settings, AudioDriver driver)
{
    double rate = kDefaultRate;
    switch (driver) {
    case AudioDriver::Jack: {
        const std::optional<double> jackRate = runningJackRate();
        if (!jackRate)
            return std::nullopt;
        rate = *jackRate;
        fluid_settings_setstr(settings, "audio.driver", "jack");
        fluid_settings_setstr(settings, "audio.jack.id", AudioOutput::kJackClientName);
        fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
        if (const char* server = std::getenv("JACK_DEFAULT_SERVER"))
            fluid_settings_setstr(settings, "audio.jack.server", server);
        break;
    }
    case AudioDriver::PulseAudio:
        fluid_settings_setstr(settings, "audio.driver", "pulseaudio");
        break;
    case AudioDriver::Alsa:
        fluid_settings_setstr(settings, "audio.driver", "alsa");
        break;
    }
    fluid_settings_setint(settings, "audio.period-size", kPeriodFrames);
    fluid_settings_setint(settings, "audio.periods", kPeriods);
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    return rate;
}

}  // namespace

AudioOutput::AudioOutput(AudioDriver driver, double sampleRate) : m_driver(driver), m_sampleRate(sampleRate) {}

AudioOutput::~AudioOutput() = default;

std::unique_ptr<AudioOutput> AudioOutput::open(std::span<const AudioDriver> drivers)
{
    // A driver that cannot open is expected on most machines; only the outcome is reported.
    fluid_set_log_function(FLUID_ERR, quietFluid, nullptr);
    snd_lib_error_set_handler(quietAlsa);
    struct Restore {
        ~Restore()
        {
            fluid_set_log_function(FLUID_ERR, fluid_default_log_function, nullptr);
            snd_lib_error_set_handler(nullptr);
        }
    } restore;
    for (AudioDriver driver : drivers) {
        auto fluid = std::make_unique<Driver>();
        const std::optional<double> rate = configure(fluid->settings, driver);
        if (!rate)
            continue;
        std::unique_ptr<AudioOutput> output(new AudioOutput(driver, *rate));
        fluid->driver = new_fluid_audio_driver2(fluid->settings, mix, output.get());
        if (!fluid->driver)
            continue;
        output->m_fluidDriver = std::move(fluid);
        return output;
    }
    return nullptr;
}

int AudioOutput::mix(void* self, int frames, int, float*[], int outCount, float* out[])
{
    AudioSource* source = static_cast<AudioOutput*>(self)->m_source.load(std::memory_order_acquire);
    // The driver has zeroed the buffers: without a source the stream is silent.
    if (source && outCount >= 2 && frames > 0)
        source->render(out[0], out[1], static_cast<std::size_t>(frames), std::chrono::steady_clock::now());
    return FLUID_OK;
}

}  // namespace pomelux
