#pragma once

#include "midi/midi_out.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class RtMidiOut;

namespace pomelux {

/// MidiOut over RtMidi: the ports of every backend that starts (ALSA, then JACK); a backend
/// that cannot start lists nothing. RtMidi's errors stop here and turn into silence.
class RtMidiOutput : public MidiOut {
public:
    static constexpr const char* kClientName = "Pomelux";
    /// How long closing a JACK port waits before the client goes.
    static constexpr std::chrono::milliseconds kJackCloseGrace{20};

    RtMidiOutput();
    ~RtMidiOutput() override;

    std::vector<std::string> portNames() override;
    void open(int index) override;
    void close() override;
    void reset() override;
    void sendShort(std::uint32_t packed) override;
    void sendSysEx(std::span<const std::uint8_t> bytes) override;

private:
    struct Port {
        int api;
        std::string name;
    };

    void send(const std::vector<unsigned char>& bytes);

    std::vector<Port> m_ports;
    bool m_deviceFailed = false;  // set by RtMidi's error callback of m_device
    std::unique_ptr<::RtMidiOut> m_device;
};

}  // namespace pomelux
