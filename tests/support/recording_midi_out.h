#pragma once

#include "midi/midi_out.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pomelux::test {

/// A MidiOut that logs every message with the time it was sent and the time it was due. Like a
/// real device, it drops sends while no port is open.
class RecordingMidiOut : public MidiOut {
public:
    struct Message {
        double ms;          // time of sending on the injected clock
        std::string bytes;  // "90 48 64"
        bool operator==(const Message&) const = default;
        friend void PrintTo(const Message& m, std::ostream* os) { *os << m.ms << " ms: " << m.bytes; }
    };

    explicit RecordingMidiOut(std::function<double()> clock) : m_clock(std::move(clock)) {}

    std::vector<std::string> portNames() override { return ports; }
    void open(int index) override;
    void close() override;
    void reset() override;
    void sendShort(std::uint32_t packed, DueTime due) override;
    void sendSysEx(std::span<const std::uint8_t> bytes, DueTime due) override;
    std::optional<OpenFailure> openFailure() const override { return m_openFailure; }
    bool connectionLost() const override { return isOpen && lost; }

    /// The message texts alone, in order.
    std::vector<std::string> sent() const;
    /// The syllable codes of the LyricMessages sent, in order ("05" for か).
    std::vector<std::string> lyricCodes() const;

    std::vector<std::string> ports{"NSX-39 MIDI 1", "Midi Through Port-0"};
    std::vector<Message> messages;
    /// Each message's due time, in milliseconds from the steady clock's epoch (the virtual
    /// clock's own milliseconds on a VirtualPacer).
    std::vector<double> dues;
    std::vector<std::string> portCalls;  // "open 0", "reset", "close"
    bool isOpen = false;
    /// When set, every open fails and gives this as its reason, as an output that cannot start.
    std::optional<OpenFailure> failingOpens;
    /// The open port has gone, as a device unplugged or a server shut down.
    bool lost = false;

private:
    void record(std::string bytes, DueTime due);
    std::function<double()> m_clock;
    std::optional<OpenFailure> m_openFailure;
};

/// "F0 43 79" for those bytes.
std::string hexBytes(const std::vector<std::uint8_t>& bytes);

/// The text of the LyricMessage for a syllable code.
std::string lyric(std::uint8_t phonemeCode);

}  // namespace pomelux::test
