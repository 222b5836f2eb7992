#pragma once

#include "midi/midi_out.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pomelux {

/// The system's MIDI inputs, as the MIDI input panel reaches them: the sources that can be
/// connected to our input port (other programs' and devices' MIDI outputs, never our own), at
/// most one connected at a time, and the bytes that come in from it.
class MidiInput {
public:
    /// Opens our input port alone ("Pomelux:入力" on a JACK server), for other programs to connect.
    static constexpr const char* kOwnPortOnly = "";

    using Listed = std::function<void(std::vector<std::string> sources)>;
    /// Bytes as they came, in pieces of any size, each piece with the time it arrived.
    using Receive = std::function<void(std::span<const std::uint8_t> bytes, DueTime arrived)>;

    virtual ~MidiInput() = default;

    /// Asks for the sources as they are now; `listed` gets their names, at once or later, on the
    /// commands' thread, from its event loop (a JACK server may take long to answer).
    virtual void list(Listed listed) = 0;
    /// Closes what is open, then opens our input port and connects the source of this name, one
    /// of the last listing, to it; false, with nothing open, when it cannot.
    virtual bool open(const std::string& source) = 0;
    virtual void close() = 0;
    /// Why the last open failed, when the system says.
    virtual std::optional<OpenFailure> openFailure() const { return std::nullopt; }
    /// Whether the open input has gone (its server shut it down); false while nothing is open.
    virtual bool connectionLost() const { return false; }
    /// Hands over, in the order it arrived, what came in since the last call, on the calling thread.
    virtual void drain(const Receive& receive) = 0;
    /// `arrived` runs on the commands' thread, from its event loop, when something has come in
    /// since the last drain (also inside a command's wait, so it must not wait itself).
    virtual void onArrival(std::function<void()> arrived) = 0;
};

}  // namespace pomelux
