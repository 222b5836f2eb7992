#pragma once

#include "devices/module_synth.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pomelux::test {

/// The SoundFont the tests measure, whichever General MIDI SoundFont the machine's alternative
/// chooses: their instruments differ in tuning and attack (scripts/setup.sh installs this one).
inline constexpr const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
/// The plugin that takes the voice into the reverb and chorus, as this build made it.
inline constexpr const char* kTestVoiceSendPlugin = POMELUX_TEST_VOICE_SEND_PLUGIN;

/// The built-in module's sound on a clock of the test's own: each message is sent at a chosen
/// millisecond and the audio thread's buffers are rendered one after another, as fast as they
/// go, so a test hears exactly where every message lands.
class OfflineModule {
public:
    static constexpr double kRate = 48000;
    static constexpr std::size_t kBufferFrames = 256;

    /// With the singing voice of `bank` on channel 1, or FluidSynth's stand-in without one; the
    /// voice's sends through the plugin at `voiceSend`.
    explicit OfflineModule(std::shared_ptr<const SyllableBank> bank = nullptr,
                           const std::optional<std::filesystem::path>& voiceSend = kTestVoiceSendPlugin)
        : synth(kRate, kTestSoundFont, voiceSend)
    {
        if (bank)
            synth.giveVoice(std::move(bank));
    }

    void send(const std::vector<std::uint8_t>& bytes, double ms) { synth.post(bytes, timeAt(ms)); }

    /// Renders whole buffers until `ms` from the start is covered.
    void renderUntil(double ms)
    {
        std::vector<float> left(kBufferFrames), right(kBufferFrames);
        while (double(m_mono.size()) < ms * kRate / 1000) {
            std::fill(left.begin(), left.end(), 0.0F);
            std::fill(right.begin(), right.end(), 0.0F);
            const std::size_t end = m_mono.size() + kBufferFrames;
            synth.render(left.data(), right.data(), kBufferFrames, timeAt(double(end) * 1000 / kRate));
            for (std::size_t k = 0; k < kBufferFrames; ++k)
                m_mono.push_back(0.5F * (left[k] + right[k]));
        }
    }

    /// Both channels' mean from `fromMs` to `toMs`, rendering as far as needed.
    std::span<const float> between(double fromMs, double toMs)
    {
        renderUntil(toMs);
        return std::span<const float>(m_mono).subspan(frameAt(fromMs), frameAt(toMs) - frameAt(fromMs));
    }

    static std::size_t frameAt(double ms) { return static_cast<std::size_t>(ms * kRate / 1000); }

    ModuleSynth synth;

private:
    using Clock = ModuleSynth::Clock;
    Clock::time_point timeAt(double ms) const
    {
        return m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
    }

    Clock::time_point m_start{};  // any origin: only differences count
    std::vector<float> m_mono;
};

}  // namespace pomelux::test
