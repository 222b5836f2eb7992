// A LADSPA plugin of the program's own, loaded into FluidSynth's LADSPA unit, which runs before
// FluidSynth's reverb and chorus: its outputs, linked to the effects' inputs, add the singing
// voice's sends there, so that the voice rings in the instruments' own reverb and chorus.
// Which module's voice an instance sends is the number of that module's ring, set on its
// control port; the module reaches the rings through the same loaded file.
#include "devices/voice_send_ring.h"

#include <ladspa.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace pomelux {
namespace {

constexpr std::size_t kRingCount = 16;  // modules at once in one process
std::array<VoiceSendRing, kRingCount> g_rings;

enum Port : unsigned long { kRingPort, kReverbPort, kChorusPort, kPortCount };

struct Instance {
    const LADSPA_Data* ring = nullptr;
    LADSPA_Data* reverb = nullptr;
    LADSPA_Data* chorus = nullptr;
    LADSPA_Data gain = 1;
};

VoiceSendRing* ringOf(const Instance& instance)
{
    if (!instance.ring || !std::isfinite(*instance.ring) || *instance.ring < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(*instance.ring);
    return index < kRingCount ? &g_rings[index] : nullptr;
}

LADSPA_Handle instantiate(const LADSPA_Descriptor*, unsigned long) { return new Instance; }

void connect(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data)
{
    auto& instance = *static_cast<Instance*>(handle);
    if (port == kRingPort)
        instance.ring = data;
    else if (port == kReverbPort)
        instance.reverb = data;
    else if (port == kChorusPort)
        instance.chorus = data;
}

void runAdding(LADSPA_Handle handle, unsigned long frames)
{
    const auto& instance = *static_cast<Instance*>(handle);
    if (VoiceSendRing* ring = ringOf(instance))
        ring->addTo(instance.reverb, instance.chorus, frames, instance.gain);
}

void run(LADSPA_Handle handle, unsigned long frames)
{
    const auto& instance = *static_cast<Instance*>(handle);
    std::fill_n(instance.reverb, frames, 0.0F);
    std::fill_n(instance.chorus, frames, 0.0F);
    runAdding(handle, frames);
}

void setGain(LADSPA_Handle handle, LADSPA_Data gain) { static_cast<Instance*>(handle)->gain = gain; }

void cleanup(LADSPA_Handle handle) { delete static_cast<Instance*>(handle); }

constexpr std::array<LADSPA_PortDescriptor, kPortCount> kPorts{
    LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL, LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
    LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO};
constexpr std::array<const char*, kPortCount> kPortNames{"Ring", "Reverb send", "Chorus send"};
constexpr std::array<LADSPA_PortRangeHint, kPortCount> kHints{{
    {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_MINIMUM, 0,
     static_cast<LADSPA_Data>(kRingCount - 1)},
    {0, 0, 0},
    {0, 0, 0},
}};

const LADSPA_Descriptor kDescriptor{
    .UniqueID = 0,  // a private plugin: no id from the registry of published ones
    .Label = "pomelux_voice_send",
    .Properties = LADSPA_PROPERTY_REALTIME | LADSPA_PROPERTY_HARD_RT_CAPABLE,
    .Name = "Pomelux singing voice sends",
    .Maker = "Pomelux maintainers",
    .Copyright = "2026 Pomelux maintainers",
    .PortCount = kPortCount,
    .PortDescriptors = kPorts.data(),
    .PortNames = kPortNames.data(),
    .PortRangeHints = kHints.data(),
    .ImplementationData = nullptr,
    .instantiate = instantiate,
    .connect_port = connect,
    .activate = nullptr,
    .run = run,
    .run_adding = runAdding,
    .set_run_adding_gain = setGain,
    .deactivate = nullptr,
    .cleanup = cleanup,
};

}  // namespace
}  // namespace pomelux

extern "C" {

__attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(unsigned long index)
{
    return index == 0 ? &pomelux::kDescriptor : nullptr;
}

__attribute__((visibility("default"))) pomelux::VoiceSendRing* pomelux_voice_send_rings(std::size_t* count)
{
    *count = pomelux::kRingCount;
    return pomelux::g_rings.data();
}
}
