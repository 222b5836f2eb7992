#pragma once

#include "midi/midi_out.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pomelux {

class Pacer;

/// The main window's one output path to the module: short sends, the timed system exclusive
/// send with its shared buffer, and connecting the port.
class MidiLink {
public:
    static constexpr int kSysExSettleMs = 100;
    static constexpr int kConnectSettleMs = 100;

    MidiLink(MidiOut& out, Pacer& pacer) : m_out(out), m_pacer(pacer) {}

    /// Sends now on the pacer's timeline.
    void sendShort(std::uint32_t packed);

    /// Sends the first `length` bytes of the shared buffer, then waits 100 ms for the device.
    void SendSysEx(std::size_t length);
    /// Sends a caller's own block the same way.
    void SendSysEx(std::span<const std::uint8_t> bytes);

    /// Writes the LyricMessage for `phonemeCode` at the start of the shared buffer.
    void writeLyric(std::uint8_t phonemeCode);

    std::span<std::uint8_t> sysExBuffer() { return m_sysExBuffer; }

    /// How many LyricMessages have been sent so far.
    std::uint64_t lyricsSent() const { return m_lyricsSent; }

    /// Resets and closes whatever was open, opens `port`, lets it settle and zeroes reverb,
    /// chorus and modulation on channel 1. False, with nothing sent, when the port did not open.
    bool connect(int port);
    /// Resets and closes the port; later sends go nowhere until the next connect.
    void disconnect();

    MidiOut& out() { return m_out; }

private:
    MidiOut& m_out;
    Pacer& m_pacer;
    std::array<std::uint8_t, 16> m_sysExBuffer{};
    std::uint64_t m_lyricsSent = 0;
};

}  // namespace pomelux
