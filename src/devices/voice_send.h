#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

typedef struct _fluid_synth_t fluid_synth_t;

namespace pomelux {

struct VoiceSendRing;

/// The program's own plugin, where findPrivateLibrary() finds it.
std::optional<std::filesystem::path> findVoiceSendPlugin();

/// The singing voice's way into FluidSynth's own reverb and chorus: the program's LADSPA plugin
/// in FluidSynth's LADSPA unit adds what write() hands it to the effects' inputs.
class VoiceSend {
public:
    /// The plugin at `plugin` loaded, with a ring of its own; nullptr, said on stderr once in
    /// the process, when there is no plugin or no ring left. Before the synth is made, whose
    /// settings must then turn on LADSPA.
    static std::unique_ptr<VoiceSend> open(const std::optional<std::filesystem::path>& plugin);
    ~VoiceSend();
    VoiceSend(const VoiceSend&) = delete;
    VoiceSend& operator=(const VoiceSend&) = delete;

    /// The plugin put into `synth`'s LADSPA unit and started; false, said on stderr once, when
    /// FluidSynth refuses it.
    bool attach(fluid_synth_t* synth);

    /// The audio thread: the sends of the `frames` voice frames about to be rendered.
    void write(const float* left, const float* right, std::size_t frames, float reverbLevel, float chorusLevel);

private:
    VoiceSend(void* library, VoiceSendRing* ring, std::size_t index, std::filesystem::path plugin);

    void* m_library;
    VoiceSendRing* m_ring;
    std::size_t m_index;
    std::filesystem::path m_plugin;
};

}  // namespace pomelux
