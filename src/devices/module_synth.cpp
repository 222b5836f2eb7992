#include "devices/module_synth.h"

#include "devices/voice_send_ring.h"
#include "midi/lyric_message.h"
#include "midi/midi_vocabulary.h"
#include "voice/singing_voice.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace pomelux {

struct ModuleSynth::Fluid {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    Fluid() = default;
    Fluid(const Fluid&) = delete;
    Fluid& operator=(const Fluid&) = delete;
    ~Fluid()
    {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

namespace {

constexpr int kVoiceChannel = 0;  // channel 1
constexpr int kNoNote = -1;
// The sound is made in pieces of this size, into buffers made once; with the latency of the
// voice's sends, within the ring that hands them to the effects.
constexpr std::size_t kChunk = 1024;
static_assert(kChunk + VoiceSendRing::kLatency * 2 <= VoiceSendRing::kFrames);
// FluidSynth's default modulators send CC91 and CC93 at 127 with a fifth of the voice into the
// reverb and the chorus; it sends a voice before its centre pan takes 3 dB off each side.
constexpr float kFullSend = 0.2F * std::numbers::sqrt2_v<float>;

constexpr auto kFlatEq = static_cast<std::uint8_t>(OutputEqualizer::Type::Flat);

// The module's vibrato, NRPN 70/04 its rate and 70/03 its type.
constexpr int kVibratoParameters = 0x70;
constexpr int kVibratoRate = 0x04;
constexpr int kVibratoType = 0x03;

constexpr std::uint8_t kAny = 0xFF;  // a device number: any matches
constexpr int kDeviceNumber = 0x10;

// The resets of a General MIDI module, without F0 and F7: each puts the voice back to its
// start as FluidSynth puts its channels.
constexpr std::array<std::uint8_t, 4> kGmOn{0x7E, kAny, 0x09, 0x01};
constexpr std::array<std::uint8_t, 4> kGm2On{0x7E, kAny, 0x09, 0x03};
constexpr std::array<std::uint8_t, 7> kXgOn{0x43, kAny, 0x4C, 0x00, 0x00, 0x7E, 0x00};
constexpr std::array<std::uint8_t, 9> kGsReset{0x41, kAny, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};
// The XG parameter change of the master EQ type; its last byte is the type.
constexpr std::array<std::uint8_t, 7> kXgEqType{0x43, kAny, 0x4C, 0x02, 0x40, 0x00, kAny};

bool matches(std::span<const std::uint8_t> payload, std::span<const std::uint8_t> pattern)
{
    return payload.size() == pattern.size() &&
           std::equal(pattern.begin(), pattern.end(), payload.begin(),
                      [](std::uint8_t want, std::uint8_t got) { return want == kAny || want == got; });
}

bool isReset(std::span<const std::uint8_t> payload)
{
    return matches(payload, kGmOn) || matches(payload, kGm2On) || matches(payload, kXgOn) ||
           matches(payload, kGsReset);
}

// The General MIDI curve of volume and expression, about 40 log10 of each.
float controllerGain(int volume, int expression)
{
    const float v = static_cast<float>(volume) / 127.0F, e = static_cast<float>(expression) / 127.0F;
    return v * v * e * e;
}

float sendLevel(int controller) { return kFullSend * static_cast<float>(controller) / 127.0F; }

void quiet(int, const char*, void*) {}

}  // namespace

ModuleSynth::ModuleSynth(double sampleRate, const std::filesystem::path& soundFont,
                         const std::optional<std::filesystem::path>& voiceSendPlugin)
    : m_sampleRate(sampleRate),
      m_send(VoiceSend::open(voiceSendPlugin)),
      m_fluid(std::make_unique<Fluid>()),
      m_equalizer(sampleRate),
      m_voiceLeft(std::make_unique<float[]>(kChunk)),
      m_voiceRight(std::make_unique<float[]>(kChunk)),
      m_mixLeft(std::make_unique<float[]>(kChunk)),
      m_mixRight(std::make_unique<float[]>(kChunk))
{
    // FluidSynth's warnings about the SoundFont's own oddities are no concern of the user's.
    fluid_set_log_function(FLUID_WARN, quiet, nullptr);
    fluid_set_log_function(FLUID_INFO, quiet, nullptr);
    fluid_set_log_function(FLUID_DBG, quiet, nullptr);
    m_fluid->settings = new_fluid_settings();
    fluid_settings_setnum(m_fluid->settings, "synth.sample-rate", sampleRate);
    // Only the audio thread calls the synth once it plays: its API lock would guard nothing.
    fluid_settings_setint(m_fluid->settings, "synth.threadsafe-api", 0);
    // The device number of the program's XG and GS messages: FluidSynth takes their resets itself.
    fluid_settings_setint(m_fluid->settings, "synth.device-id", kDeviceNumber);
    // Its LADSPA unit runs before its reverb and chorus: the voice's plugin feeds them there.
    fluid_settings_setint(m_fluid->settings, "synth.ladspa.active", m_send ? 1 : 0);
    m_fluid->synth = new_fluid_synth(m_fluid->settings);
    if (m_send && !m_send->attach(m_fluid->synth))
        m_send.reset();
    if (fluid_synth_sfload(m_fluid->synth, soundFont.c_str(), 1) == FLUID_FAILED)
        std::fprintf(stderr, "pomelux: the SoundFont %s cannot be read; the built-in module plays no instrument\n",
                     soundFont.c_str());
    fluid_synth_program_change(m_fluid->synth, kVoiceChannel, kFallbackProgram);
}

ModuleSynth::~ModuleSynth() = default;

bool ModuleSynth::post(std::span<const std::uint8_t> bytes, Clock::time_point at) { return m_queue.push(bytes, at); }

void ModuleSynth::giveVoice(std::shared_ptr<const SyllableBank> bank)
{
    if (m_ownedVoice || !bank)
        return;
    m_ownedVoice = std::make_unique<SingingVoice>(std::move(bank), m_sampleRate);
    m_voice.store(m_ownedVoice.get(), std::memory_order_release);
}

void ModuleSynth::render(float* left, float* right, std::size_t frames, Clock::time_point end)
{
    takeUpVoice();
    const auto length = std::chrono::duration<double>(static_cast<double>(frames) / m_sampleRate);
    const auto start = end - std::chrono::duration_cast<Clock::duration>(length);
    std::size_t done = 0;
    while (const TimedMidiQueue::Message* message = m_queue.front()) {
        if (message->at >= end)
            break;  // it, and all queued after it, belong to a later buffer
        const double since = std::chrono::duration<double>(message->at - start).count() * m_sampleRate;
        const auto at = std::clamp(static_cast<std::size_t>(std::max(since, 0.0)), done, frames);
        renderSpan(left + done, right + done, at - done);
        done = at;
        apply(message->view());
        m_queue.pop();
    }
    renderSpan(left + done, right + done, frames - done);
}

void ModuleSynth::takeUpVoice()
{
    SingingVoice* voice = m_voice.load(std::memory_order_acquire);
    if (voice == m_singing)
        return;
    // What channel 1 started in FluidSynth must not ring on under the voice.
    fluid_synth_all_notes_off(m_fluid->synth, kVoiceChannel);
    m_singing = voice;
    m_singing->selectSyllable(m_syllable);
    m_singing->setControls(m_vocalControls);
}

void ModuleSynth::renderSpan(float* left, float* right, std::size_t frames)
{
    for (std::size_t done = 0; done < frames; done += kChunk)
        renderChunk(left + done, right + done, std::min(kChunk, frames - done));
}

// The voice is made first, so that its sends are there for every block FluidSynth renders; the
// voice itself is added at its own sample, the EQ type then made over the whole of it.
void ModuleSynth::renderChunk(float* left, float* right, std::size_t frames)
{
    renderVoice(frames);
    float* mixLeft = m_mixLeft.get();
    float* mixRight = m_mixRight.get();
    std::fill_n(mixLeft, frames, 0.0F);
    std::fill_n(mixRight, frames, 0.0F);
    // The effects go into the dry buffers: the stream has two channels.
    std::array<float*, 4> effects{mixLeft, mixRight, mixLeft, mixRight};
    std::array<float*, 2> dry{mixLeft, mixRight};
    fluid_synth_process(m_fluid->synth, static_cast<int>(frames), static_cast<int>(effects.size()), effects.data(),
                        static_cast<int>(dry.size()), dry.data());
    for (std::size_t k = 0; k < frames; ++k) {
        mixLeft[k] += m_voiceLeft[k];
        mixRight[k] += m_voiceRight[k];
    }
    m_equalizer.process(mixLeft, mixRight, frames);
    for (std::size_t k = 0; k < frames; ++k) {
        left[k] += mixLeft[k];
        right[k] += mixRight[k];
    }
}

void ModuleSynth::renderVoice(std::size_t frames)
{
    std::fill_n(m_voiceLeft.get(), frames, 0.0F);
    std::fill_n(m_voiceRight.get(), frames, 0.0F);
    if (m_singing) {
        m_singing->mix(m_voiceLeft.get(), m_voiceRight.get(), frames);
        const float gain = controllerGain(m_volume, m_expression);
        for (std::size_t k = 0; k < frames; ++k) {
            m_voiceLeft[k] *= gain;
            m_voiceRight[k] *= gain;
        }
    }
    // Silence too: the plugin counts on a frame for every frame FluidSynth renders.
    if (m_send)
        m_send->write(m_voiceLeft.get(), m_voiceRight.get(), frames, sendLevel(m_reverb), sendLevel(m_chorus));
}

void ModuleSynth::apply(std::span<const std::uint8_t> bytes)
{
    if (bytes[0] == kSysExStart)
        applySysEx(bytes);
    else if (bytes[0] == kSystemReset) {
        fluid_synth_system_reset(m_fluid->synth);
        resetVoice();
        m_equalizer.select(kFlatEq);
    } else if (isChannelStatus(bytes[0]))
        applyChannel(bytes);
}

void ModuleSynth::applyChannel(std::span<const std::uint8_t> bytes)
{
    const int status = statusKind(bytes[0]), channel = bytes[0] & kChannelMask;
    const int data1 = bytes.size() > 1 ? bytes[1] & kDataMax : 0;
    const int data2 = bytes.size() > 2 ? bytes[2] & kDataMax : 0;
    std::optional<ParameterSelection::Entry> entry;
    if (status == kControlChange)
        entry = m_parameters[static_cast<std::size_t>(channel)].follow(data1, data2);
    if (channel == kVoiceChannel) {
        keepVoiceControls(status, data1, data2, entry);  // also for the voice, should it come
        if (m_singing) {
            applyVoice(status, data1, data2);
            return;
        }
    }
    fluid_synth_t* synth = m_fluid->synth;
    switch (status) {
    case kNoteOff:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case kNoteOn:
        if (data2 == 0)
            fluid_synth_noteoff(synth, channel, data1);
        else
            fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case kPolyPressure:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case kControlChange:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case kProgramChange:
        // Without the voice, channel 1 keeps its stand-in whatever the program asks for.
        if (channel != kVoiceChannel)
            fluid_synth_program_change(synth, channel, data1);
        break;
    case kChannelPressure:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case kPitchBend:
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        break;
    }
}

void ModuleSynth::keepVoiceControls(int status, int data1, int data2, std::optional<ParameterSelection::Entry> entry)
{
    const VocalControls before = m_vocalControls;
    if (status == kPitchBend)
        m_vocalControls.pitchBend = data1 | (data2 << 7);
    else if (status != kControlChange)
        return;
    else if (data1 == kVolumeController)
        m_volume = data2;
    else if (data1 == kExpressionController)
        m_expression = data2;
    else if (data1 == kModulationController)
        m_vocalControls.modulation = data2;
    else if (data1 == kReverbSendController)
        m_reverb = data2;
    else if (data1 == kChorusSendController)
        m_chorus = data2;
    else if (data1 == kResetAllControllers) {
        m_expression = 127;
        m_vocalControls = {};
    } else if (entry && entry->msb == kVibratoParameters && entry->lsb == kVibratoRate)
        m_vocalControls.vibratoRate = entry->value;
    else if (entry && entry->msb == kVibratoParameters && entry->lsb == kVibratoType)
        m_vocalControls.vibratoType = entry->value;
    if (m_singing && m_vocalControls != before)
        m_singing->setControls(m_vocalControls);
}

void ModuleSynth::applyVoice(int status, int data1, int data2)
{
    if (status == kNoteOn && data2 > 0) {
        m_singing->noteOn(data1, data2);
        m_voiceNote = data1;
    } else if ((status == kNoteOff || status == kNoteOn) && data1 == m_voiceNote) {
        m_singing->noteOff(data1);  // the end of a note sung before leaves the one now sung
        m_voiceNote = kNoNote;
    } else if (status == kControlChange && (data1 == kAllSoundOff || data1 >= kAllNotesOff)) {
        m_singing->release();  // the channel mode messages from 123 up all end the notes
        m_voiceNote = kNoNote;
    }
}

void ModuleSynth::applySysEx(std::span<const std::uint8_t> bytes)
{
    if (isLyricMessage(bytes)) {
        m_syllable = bytes[7];
        if (m_singing)
            m_singing->selectSyllable(m_syllable);
        return;
    }
    if (bytes.size() < 3 || bytes.back() != kSysExEnd)
        return;
    const auto payload = bytes.subspan(1, bytes.size() - 2);
    if (matches(payload, kXgEqType)) {
        m_equalizer.select(payload.back());
        return;
    }
    int handled = 0;
    fluid_synth_sysex(m_fluid->synth, reinterpret_cast<const char*>(payload.data()), static_cast<int>(payload.size()),
                      nullptr, nullptr, &handled, 0);
    if (!isReset(payload))
        return;
    // A reset to another device number resets this module all the same.
    if (!handled)
        fluid_synth_system_reset(m_fluid->synth);
    resetVoice();
    m_equalizer.select(kFlatEq);
}

void ModuleSynth::resetVoice()
{
    m_volume = 100;
    m_expression = 127;
    m_reverb = 0;
    m_chorus = 0;
    m_vocalControls = {};
    for (ParameterSelection& selection : m_parameters)
        selection.reset();
    if (m_singing) {
        m_singing->setControls(m_vocalControls);
        m_singing->release();
    }
    m_voiceNote = kNoNote;
    // A reset gives every channel program 0; channel 1's stand-in stays.
    fluid_synth_program_change(m_fluid->synth, kVoiceChannel, kFallbackProgram);
}

}  // namespace pomelux
