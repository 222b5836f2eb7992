#include "devices/builtin_module.h"

#include "devices/module_synth.h"
#include "devices/voice_bank_loader.h"
#include "voice/voice_model.h"

#include <chrono>

namespace pomelux {

BuiltinModule::BuiltinModule() : BuiltinModule(nullptr, AudioOutput::kDrivers) {}

BuiltinModule::BuiltinModule(std::shared_ptr<VoiceBankLoader> voice, std::vector<AudioDriver> drivers,
                             std::filesystem::path soundFont)
    : m_voice(std::move(voice)), m_drivers(std::move(drivers)), m_soundFont(std::move(soundFont))
{
}

BuiltinModule::~BuiltinModule() { close(); }

VoiceBankLoader& BuiltinModule::voice()
{
    if (!m_voice)
        m_voice = VoiceBankLoader::shared();
    m_voiceAsked = true;
    return *m_voice;
}

// Before the first connect nothing is prepared: whether a model file is there says all, found
// without reading it.
bool BuiltinModule::voiceExpected() const
{
    return m_voice ? m_voice->state() != VoiceBankLoader::State::Missing : findVoiceModel().has_value();
}

std::string BuiltinModule::name()
{
    if (!m_voiceAsked)
        return voiceExpected() ? kName : kVoicelessName;
    switch (m_voice->state()) {
    case VoiceBankLoader::State::Rendering: return kPreparingName;
    case VoiceBankLoader::State::Ready: return kName;
    case VoiceBankLoader::State::Missing: return kVoicelessName;
    }
    return kName;
}

std::vector<std::string> BuiltinModule::portNames() { return {name()}; }

bool BuiltinModule::open(const std::string& portName)
{
    close();
    m_failure.reset();
    // Any of its names: the voice may have got ready, or turned out missing, since the list was made.
    if (portIdentity(portName) != kBuiltinPortName) {
        m_failure = OpenFailure{.cause = "not the built-in module's port"};
        return false;
    }
    m_output = AudioOutput::open(m_drivers);
    if (!m_output) {
        m_failure = OpenFailure{kNoAudioText, "no audio output (JACK, PulseAudio, ALSA) could be opened"};
        return false;
    }
    voice();
    m_synth = std::make_unique<ModuleSynth>(m_output->sampleRate(), m_soundFont);
    takeVoiceWhenReady();
    m_output->play(*m_synth);
    return true;
}

bool BuiltinModule::openVirtual()
{
    close();
    return false;
}

void BuiltinModule::close()
{
    m_output.reset();
    m_synth.reset();
}

void BuiltinModule::send(std::span<const std::uint8_t> bytes, DueTime due)
{
    if (!m_synth)
        return;
    takeVoiceWhenReady();
    m_synth->post(bytes, due + kDeliveryLatency);
}

// Until the bank has rendered, and been resampled to the output's rate, channel 1 sings in
// FluidSynth; from then on with the voice.
void BuiltinModule::takeVoiceWhenReady()
{
    if (m_synth->hasVoice() || m_voice->state() != VoiceBankLoader::State::Ready)
        return;
    if (auto bank = m_voice->bank(m_synth->sampleRate()))
        m_synth->giveVoice(std::move(bank));
}

}  // namespace pomelux
