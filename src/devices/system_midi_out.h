#pragma once

#include "devices/midi_backend.h"
#include "midi/midi_out.h"

#include <memory>
#include <string>
#include <vector>

namespace pomelux {

/// The program's MidiOut: the ports of the ALSA sequencer, then those of the JACK server, each
/// opened through its own backend. Nothing is ever reported: a port that fails to open, or
/// whose system went away, leaves every send silently lost.
class SystemMidiOut : public MidiOut {
public:
    /// ALSA, then JACK.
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

private:
    struct Port {
        MidiBackend* backend;
        std::string name;
    };

    std::vector<std::unique_ptr<MidiBackend>> m_backends;
    std::vector<Port> m_ports;
    MidiBackend* m_open = nullptr;
};

}  // namespace pomelux
