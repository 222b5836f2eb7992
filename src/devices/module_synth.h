#pragma once

#include "devices/audio_output.h"
#include "devices/output_equalizer.h"
#include "devices/timed_midi_queue.h"
#include "midi/parameter_selection.h"
#include "voice/vocal_modulation.h"
#include "devices/voice_send.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace pomelux {

class SingingVoice;
class SyllableBank;

/// The built-in module's sound: FluidSynth's General MIDI instruments and drums with the singing
/// voice on channel 1, all through FluidSynth's reverb and chorus and the XG EQ type, played by
/// timed MIDI messages. One thread posts the messages; the audio
/// thread renders, and applies each message at the sample of its time, without blocking,
/// allocating or locking.
class ModuleSynth : public AudioSource {
public:
    using Clock = TimedMidiQueue::Clock;
    /// What channel 1 plays in FluidSynth while there is no voice: GM "Voice Oohs".
    static constexpr int kFallbackProgram = 53;

    /// FluidSynth at `sampleRate` with the SoundFont at `soundFont` (silent, and said so on
    /// stderr, when it cannot be read). The voice reaches the effects through the plugin at
    /// `voiceSendPlugin`; without it the voice is dry.
    ModuleSynth(double sampleRate, const std::filesystem::path& soundFont,
                const std::optional<std::filesystem::path>& voiceSendPlugin = findVoiceSendPlugin());
    ~ModuleSynth() override;
    ModuleSynth(const ModuleSynth&) = delete;
    ModuleSynth& operator=(const ModuleSynth&) = delete;

    /// Queues one complete message to apply at `at`; false when it is dropped.
    bool post(std::span<const std::uint8_t> bytes, Clock::time_point at);

    /// Channel 1 is sung from this bank from the next buffer on. Once; not on the audio thread.
    void giveVoice(std::shared_ptr<const SyllableBank> bank);
    bool hasVoice() const { return m_voice.load(std::memory_order_acquire) != nullptr; }

    /// The audio thread: adds the `frames` frames that end at `end` to both channels, applying
    /// every message timed before `end` at its own place in the buffer.
    void render(float* left, float* right, std::size_t frames, Clock::time_point end) override;

    double sampleRate() const { return m_sampleRate; }
    /// Whether the voice sings through the reverb and chorus.
    bool voiceHasEffects() const { return m_send != nullptr; }

private:
    struct Fluid;

    void renderSpan(float* left, float* right, std::size_t frames);
    void renderChunk(float* left, float* right, std::size_t frames);
    void renderVoice(std::size_t frames);
    void apply(std::span<const std::uint8_t> bytes);
    void applyChannel(std::span<const std::uint8_t> bytes);
    void applyVoice(int status, int data1, int data2);
    void keepVoiceControls(int status, int data1, int data2, std::optional<ParameterSelection::Entry> entry);
    void applySysEx(std::span<const std::uint8_t> bytes);
    void resetVoice();
    void takeUpVoice();

    double m_sampleRate;
    std::unique_ptr<VoiceSend> m_send;  // outlives the synth that runs its plugin
    std::unique_ptr<Fluid> m_fluid;
    TimedMidiQueue m_queue;
    std::unique_ptr<SingingVoice> m_ownedVoice;  // written before m_voice is published
    std::atomic<SingingVoice*> m_voice{nullptr};
    // The audio thread's own from here on.
    SingingVoice* m_singing = nullptr;
    std::uint8_t m_syllable = 0;  // the last lyric's, also while there is no voice yet
    int m_voiceNote = -1;  // the note the voice sings, if any
    int m_volume = 100;
    int m_expression = 127;
    VocalControls m_vocalControls;  // channel 1's, handed to the voice whenever they change
    std::array<ParameterSelection, 16> m_parameters;  // each channel's
    int m_reverb = 0;  // channel 1's CC91 and CC93, FluidSynth's defaults
    int m_chorus = 0;
    OutputEqualizer m_equalizer;
    std::unique_ptr<float[]> m_voiceLeft, m_voiceRight, m_mixLeft, m_mixRight;
};

}  // namespace pomelux
