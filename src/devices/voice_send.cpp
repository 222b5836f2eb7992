/*
 * Carries the voice's dry signal into FluidSynth's effects through a plugin that both this code
 * and FluidSynth load. open() loads the library and claims one of its rings, attach() tells the
 * plugin instance that ring's number, and write() then fills the ring for the plugin to mix in.
 * Any failure along the way leaves the voice dry and is reported once per process.
 */
#include "devices/voice_send.h"

#include "devices/private_library.h"
#include "devices/voice_send_ring.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <string>

namespace pomelux {

namespace {

constexpr const char* kEffectName = "voice";

// The voice stays dry without the plugin; the instruments lose nothing, so once is enough.
void sayDry(std::string why)
{
    static std::atomic<bool> said{false};
    while (!why.empty() && std::isspace(static_cast<unsigned char>(why.back())))
        why.pop_back();  // FluidSynth's own messages end in a new line
    // exchange() lets exactly one caller print, even when several threads fail together.
    if (!said.exchange(true))
        std::fprintf(stderr, "pomelux: %s; the built-in module's voice sings without reverb and chorus\n",
                     why.c_str());
}

}  // namespace

std::optional<std::filesystem::path> findVoiceSendPlugin() { return findPrivateLibrary(POMELUX_VOICE_SEND_FILE); }

std::unique_ptr<VoiceSend> VoiceSend::open(const std::optional<std::filesystem::path>& plugin)
{
    if (!plugin) {
        sayDry(std::string("the plugin ") + POMELUX_VOICE_SEND_FILE + " is missing");
        return nullptr;
    }
    // FluidSynth loads the same path again in attach(); the loader then shares one copy, so both
    // sides see the same rings.
    void* library = dlopen(plugin->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        sayDry(dlerror());
        return nullptr;
    }
    auto rings = reinterpret_cast<VoiceSendRings>(dlsym(library, kVoiceSendRingsSymbol));
    std::size_t count = 0;
    // When the symbol is not found, count stays 0 and the loop below is skipped.
    VoiceSendRing* all = rings ? rings(&count) : nullptr;
    // The first ring that can be claimed goes to the new object along with the library handle; its
    // destructor gives both back.
    for (std::size_t index = 0; index < count; ++index)
        if (all[index].claim())
            return std::unique_ptr<VoiceSend>(new VoiceSend(library, &all[index], index, *plugin));
    dlclose(library);
    sayDry(rings ? "every voice send of the plugin is taken" : plugin->string() + " is not the voice's plugin");
    return nullptr;
}

VoiceSend::VoiceSend(void* library, VoiceSendRing* ring, std::size_t index, std::filesystem::path plugin)
    : m_library(library), m_ring(ring), m_index(index), m_plugin(std::move(plugin))
{
}

VoiceSend::~VoiceSend()
{
    // The ring lives in the library's own memory, so it must be released before dlclose() may
    // unmap it.
    m_ring->release();
    dlclose(m_library);
}

bool VoiceSend::attach(fluid_synth_t* synth)
{
    fluid_ladspa_fx_t* unit = fluid_synth_get_ladspa_fx(synth);
    if (!unit) {
        sayDry("this FluidSynth has no LADSPA unit");
        return false;
    }
    // Mixed into the sends the instruments' voices made; each send level is ModuleSynth's.
    const bool attached =
        fluid_ladspa_add_effect(unit, kEffectName, m_plugin.c_str(), nullptr) == FLUID_OK &&
        fluid_ladspa_effect_set_control(unit, kEffectName, "Ring", static_cast<float>(m_index)) == FLUID_OK &&
        fluid_ladspa_effect_set_mix(unit, kEffectName, 1, 1.0F) == FLUID_OK &&
        fluid_ladspa_effect_link(unit, kEffectName, "Reverb send", "Reverb:Send") == FLUID_OK &&
        fluid_ladspa_effect_link(unit, kEffectName, "Chorus send", "Chorus:Send") == FLUID_OK &&
        fluid_ladspa_activate(unit) == FLUID_OK;
    // The chain above stops at the first call that fails, so the effect may be added but only
    // partly linked.
    if (!attached) {
        std::array<char, 256> why{};
        // The check writes its reason into the buffer; when it finds nothing wrong, a general
        // sentence is used instead.
        if (fluid_ladspa_check(unit, why.data(), static_cast<int>(why.size())) == FLUID_OK)
            std::snprintf(why.data(), why.size(), "FluidSynth's LADSPA unit does not take the voice's plugin");
        // Removes the half-configured effect, and comes after the check, which needs it still in
        // place.
        fluid_ladspa_reset(unit);
        sayDry(why.data());
    }
    return attached;
}

void VoiceSend::write(const float* left, const float* right, std::size_t frames, float reverbLevel,
                      float chorusLevel)
{
    m_ring->write(left, right, frames, reverbLevel, chorusLevel);
}

}  // namespace pomelux
