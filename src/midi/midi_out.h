#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

/// Why an open failed: the words the user sees, and the cause, which goes to stderr.
struct OpenFailure {
    static constexpr std::string_view kCannotConnect = "接続できません";

    std::string text{kCannotConnect};
    std::string cause;
    bool operator==(const OpenFailure&) const = default;
};

/// When a message is due at the device, on the steady clock: the outputs that can schedule
/// deliver it then, plus one constant latency, however late the thread that sent it was.
using DueTime = std::chrono::steady_clock::time_point;

/// What the outputs that schedule (JACK MIDI, the built-in module) add to every due time, on top
/// of their one period: a sending thread late by less than this moves no note. It covers the
/// worst stall of the UI thread measured on a busy machine (7.5 ms) with room to spare.
inline constexpr std::chrono::milliseconds kDeliveryLatency{10};

/// A MIDI output device. Results are never reported: with no open port every call is a no-op.
class MidiOut {
public:
    virtual ~MidiOut() = default;

    /// Enumerates the output ports now; index k of the result is what open(k) opens.
    virtual std::vector<std::string> portNames() = 0;

    /// Opens port `index` of the last enumeration; −1 opens a virtual port named "Pomelux".
    virtual void open(int index) = 0;
    virtual void close() = 0;

    /// Ends every sounding note now: All Sound Off and All Notes Off on all sixteen channels.
    virtual void reset() = 0;

    /// Sends one message due at `due`; one due before an earlier message's still follows it.
    virtual void sendShort(std::uint32_t packed, DueTime due) = 0;
    virtual void sendSysEx(std::span<const std::uint8_t> bytes, DueTime due) = 0;

    /// Why the last open failed; nothing when it opened (or nothing was asked since the last close).
    virtual std::optional<OpenFailure> openFailure() const { return std::nullopt; }
    /// Whether the open port has gone since it opened (its server shut it down, it vanished from
    /// the system); false while nothing is open.
    virtual bool connectionLost() const { return false; }
};

}  // namespace pomelux
