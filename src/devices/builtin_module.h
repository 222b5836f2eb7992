#pragma once

#include "devices/audio_output.h"
#include "devices/midi_backend.h"
#include "midi/builtin_port_name.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pomelux {

class ModuleSynth;
class VoiceBankLoader;

/// The program's own software module, listed as one port: it takes exactly what the device
/// would and plays it from the computer's audio output, the singing voice on channel 1 and
/// General MIDI on the others. Without a voice model channel 1 sings "Voice Oohs", and the
/// port's name says so, as it says while the voice is still being prepared.
class BuiltinModule : public MidiBackend {
public:
    static constexpr const char* kName = kBuiltinPortName.data();
    static constexpr const char* kPreparingName = kBuiltinPreparingPortName.data();
    static constexpr const char* kVoicelessName = kBuiltinVoicelessPortName.data();
    static constexpr const char* kNoAudioText = "音声出力を開けません";
    /// Debian's General MIDI SoundFont alternative.
    static constexpr const char* kSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

    /// The program's shared voice, out through the first audio system that opens. The voice is
    /// asked for, and its preparation starts, at the first open: the port is named "（声を準備中）"
    /// from then on until it is ready, and nothing is prepared for a module never connected.
    /// Before that the port has its plain name, or "（声なし）" when no model file is there.
    BuiltinModule();
    BuiltinModule(std::shared_ptr<VoiceBankLoader> voice, std::vector<AudioDriver> drivers,
                  std::filesystem::path soundFont = kSoundFont);
    ~BuiltinModule() override;
    BuiltinModule(const BuiltinModule&) = delete;
    BuiltinModule& operator=(const BuiltinModule&) = delete;

    std::vector<std::string> portNames() override;
    /// Opens the audio output; false, with kNoAudioText as the failure, when none opens.
    bool open(const std::string& name) override;
    /// Other programs cannot play the module: there is no port of ours to offer.
    bool openVirtual() override;
    void close() override;
    void send(std::span<const std::uint8_t> bytes, DueTime due) override;
    std::optional<OpenFailure> openFailure() const override { return m_failure; }
    /// True once the audio stream has gone with its JACK server: the module plays to no one.
    bool connectionLost() const override { return m_output && m_output->lost(); }

    /// The open module's sound, for tests that look inside; null while closed.
    const ModuleSynth* synth() const { return m_synth.get(); }
    const AudioOutput* output() const { return m_output.get(); }

private:
    std::string name();
    VoiceBankLoader& voice();
    bool voiceExpected() const;
    void takeVoiceWhenReady();

    std::shared_ptr<VoiceBankLoader> m_voice;  // none until asked for: the program's shared one
    bool m_voiceAsked = false;                 // from the first open on the name follows the voice
    std::vector<AudioDriver> m_drivers;
    std::filesystem::path m_soundFont;
    std::optional<OpenFailure> m_failure;
    std::unique_ptr<ModuleSynth> m_synth;
    std::unique_ptr<AudioOutput> m_output;  // after the synth: stopped before the synth goes
};

}  // namespace pomelux
