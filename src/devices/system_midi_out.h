#pragma once

#include "devices/midi_backend.h"
#include "midi/midi_out.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pomelux {

/// The program's MidiOut: the ports of the ALSA sequencer, then those of the JACK server, then
/// the built-in module, each opened through its own backend. A port that fails to open leaves
/// every send lost and says why through openFailure(); a port that goes away while open (its
/// server shut it down, or it is no longer listed) is reported by connectionLost().
class SystemMidiOut : public MidiOut {
public:
    /// ALSA, then JACK, then the built-in module.
    SystemMidiOut();
    /// The given backends, listed in this order; the virtual port opens on the first that can.
    explicit SystemMidiOut(std::vector<std::unique_ptr<MidiBackend>> backends);
    ~SystemMidiOut() override;

    /// Lists and shows at once: what listing() and show() do on one thread.
    std::vector<std::string> portNames() override;

    struct Port {
        MidiBackend* backend;
        std::string name;
    };
    /// The ports of every backend, in order, as a job for another thread: a JACK server or the
    /// ALSA sequencer may take long to answer. Made on the thread that opens and sends.
    std::function<std::vector<Port>()> listing();
    /// Makes `ports`, of an earlier listing(), the list that open(index) indexes from now on.
    void show(std::vector<Port> ports);

    void open(int index) override;
    void close() override;
    void reset() override;
    void sendShort(std::uint32_t packed, DueTime due) override;
    void sendSysEx(std::span<const std::uint8_t> bytes, DueTime due) override;
    std::optional<OpenFailure> openFailure() const override { return m_openFailure; }
    bool connectionLost() const override;

private:
    std::vector<std::unique_ptr<MidiBackend>> m_backends;
    std::vector<Port> m_ports;
    void fail(const std::string& portName, std::optional<OpenFailure> failure);

    MidiBackend* m_open = nullptr;
    std::optional<std::string> m_openName;  // the open device port's name; none for the virtual port
    bool m_openPortUnlisted = false;        // a listing since the open no longer held it
    std::optional<OpenFailure> m_openFailure;
};

}  // namespace pomelux
