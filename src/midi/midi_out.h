#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pomelux {

/// A MIDI output device. Results are never reported: with no open port every call is a no-op.
class MidiOut {
public:
    virtual ~MidiOut() = default;

    /// Enumerates the output ports now; index k of the result is what open(k) opens.
    virtual std::vector<std::string> portNames() = 0;

    /// Opens port `index` of the last enumeration; −1 opens a virtual port named "Pomelux".
    virtual void open(int index) = 0;
    virtual void close() = 0;

    /// Ends every sounding note: All Sound Off and All Notes Off on all sixteen channels.
    virtual void reset() = 0;

    virtual void sendShort(std::uint32_t packed) = 0;
    virtual void sendSysEx(std::span<const std::uint8_t> bytes) = 0;

    /// Why the last open failed, in words for the user; nothing when it opened, or failed
    /// without a word (a device that has gone is silent, as before).
    virtual std::optional<std::string> openFailure() const { return std::nullopt; }
};

}  // namespace pomelux
