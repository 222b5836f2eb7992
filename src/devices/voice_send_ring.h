#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pomelux {

/// The singing voice's reverb and chorus sends, handed from ModuleSynth to the plugin that adds
/// them to FluidSynth's effect inputs. FluidSynth renders up to one block of 64 frames past the
/// frames it was asked for, so the plugin reads the sends one block late: ModuleSynth writes a
/// span's sends before asking FluidSynth for the span, and whatever FluidSynth renders ahead
/// finds them there. Both sides count every frame from the start, and the writer writes silence
/// too, so the two counts never drift apart. Both run on the audio thread; the atomics only make
/// that needless to assume.
struct VoiceSendRing {
    static constexpr std::size_t kLatency = 64;  // frames: FluidSynth's block
    static constexpr std::size_t kFrames = 4096;  // more than a span and the latency together
    static constexpr std::size_t kMask = kFrames - 1;
    static_assert((kFrames & kMask) == 0);

    std::atomic<bool> taken{false};
    std::atomic<std::uint64_t> written{kLatency};  // the frames before the first write are silence
    std::uint64_t read = 0;
    std::array<float, kFrames> reverb{}, chorus{};

    /// The writer: each frame's mono voice times each send level.
    void write(const float* left, const float* right, std::size_t frames, float reverbLevel, float chorusLevel)
    {
        std::uint64_t at = written.load(std::memory_order_relaxed);
        for (std::size_t k = 0; k < frames; ++k, ++at) {
            const float mono = 0.5F * (left[k] + right[k]);
            reverb[at & kMask] = mono * reverbLevel;
            chorus[at & kMask] = mono * chorusLevel;
        }
        written.store(at, std::memory_order_release);
    }

    /// The reader: adds `frames` frames of both sends times `gain`; a frame not yet written, or
    /// already written over, adds nothing.
    void addTo(float* reverbOut, float* chorusOut, std::size_t frames, float gain)
    {
        const std::uint64_t end = written.load(std::memory_order_acquire);
        for (std::size_t k = 0; k < frames; ++k, ++read) {
            if (read >= end || read + kFrames < end)
                continue;
            reverbOut[k] += gain * reverb[read & kMask];
            chorusOut[k] += gain * chorus[read & kMask];
        }
    }

    /// Claimed before a module's FluidSynth exists, so that no reader runs yet.
    bool claim()
    {
        if (taken.exchange(true, std::memory_order_acq_rel))
            return false;
        written.store(kLatency, std::memory_order_relaxed);
        read = 0;
        reverb.fill(0.0F);
        chorus.fill(0.0F);
        return true;
    }
    void release() { taken.store(false, std::memory_order_release); }
};

/// What the plugin library exports beside its LADSPA descriptor: its rings, one per module.
using VoiceSendRings = VoiceSendRing* (*)(std::size_t* count);
inline constexpr const char* kVoiceSendRingsSymbol = "pomelux_voice_send_rings";

}  // namespace pomelux
