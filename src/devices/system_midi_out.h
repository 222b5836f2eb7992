#pragma once

#include "devices/midi_backend.h"
#include "midi/midi_out.h"

#include <memory>
#include <string>
#include <vector>

namespace pomelux {

/// The program's MidiOut: the ports of the ALSA sequencer, then those of the JACK server, then
/// the built-in module, each opened through its own backend. A port that fails to open, or whose
/// system went away, leaves every send silently lost; only a backend that has words for its
/// failure (the module without audio output) says why, through openFailure().
class SystemMidiOut : public MidiOut {
public:
    /// ALSA, then JACK, then the built-in module.
    SystemMidiOut();
    /// The given backends, listed in this order; the virtual port opens on the first that can.
    explicit SystemMidiOut(std::vector<std::unique_ptr<MidiBackend>> backends);
    ~SystemMidiOut() override;

    std::vector<std::string> portNames() override;
    void open(int index) override;
    void close() override;
    void reset() override;
    void sendShort(std::uint32_t packed) override;
    void sendSysEx(std::span<const std::uint8_t> bytes) override;
    std::optional<std::string> openFailure() const override { return m_openFailure; }

private:
    struct Port {
        MidiBackend* backend;
        std::string name;
    };

    std::vector<std::unique_ptr<MidiBackend>> m_backends;
    std::vector<Port> m_ports;
    MidiBackend* m_open = nullptr;
    std::optional<std::string> m_openFailure;
};

}  // namespace pomelux
