#pragma once

#include "devices/midi_backend.h"

#include <memory>

class RtMidiOut;

namespace pomelux {

/// The ALSA sequencer's output ports over RtMidi. With no sequencer device it lists nothing.
class AlsaMidiOut : public MidiBackend {
public:
    static constexpr const char* kClientName = "Pomelux";

    AlsaMidiOut();
    ~AlsaMidiOut() override;

    std::vector<std::string> portNames() override;
    /// Lists through a sequencer client of its own, on whichever thread runs it.
    std::function<std::vector<std::string>()> listing() override;
    bool open(const std::string& name) override;
    bool openVirtual() override;
    void close() override;
    void send(std::span<const std::uint8_t> bytes, DueTime due) override;

private:
    bool m_deviceFailed = false;  // set by RtMidi's error callback of m_device
    std::unique_ptr<::RtMidiOut> m_device;
};

}  // namespace pomelux
