#pragma once

#include "midi/midi_out.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pomelux {

/// One MIDI system's output ports (ALSA, JACK), with at most one open at a time. Failures are
/// results, never exceptions: a backend that cannot start lists nothing and opens nothing.
class MidiBackend {
public:
    static constexpr std::chrono::milliseconds kDeliveryLatency = pomelux::kDeliveryLatency;

    virtual ~MidiBackend() = default;

    /// The output ports as they are now.
    virtual std::vector<std::string> portNames() = 0;
    /// A listing of the output ports that may run on any thread and touches nothing the other
    /// calls use; made on the thread that opens and sends. By default the ports listed now.
    virtual std::function<std::vector<std::string>()> listing()
    {
        return [names = portNames()] { return names; };
    }
    /// Closes what is open, then opens the port of this name; false, with nothing open, if it cannot.
    virtual bool open(const std::string& name) = 0;
    /// Closes what is open, then opens a port of our own that other programs connect to.
    virtual bool openVirtual() = 0;
    virtual void close() = 0;
    /// Sends one complete message due at `due`, delivered then plus kDeliveryLatency where the
    /// system schedules, at once where it cannot; never blocks, and drops what cannot go.
    virtual void send(std::span<const std::uint8_t> bytes, DueTime due) = 0;
    /// Why the last open failed, when the backend knows (the port's name is added by the caller).
    virtual std::optional<OpenFailure> openFailure() const { return std::nullopt; }
    /// Whether the open port has gone (its system shut it down); false while nothing is open.
    virtual bool connectionLost() const { return false; }
};

}  // namespace pomelux
