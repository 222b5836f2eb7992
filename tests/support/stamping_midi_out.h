#pragma once

#include "midi/midi_out.h"
#include "midi/short_message.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pomelux::test {

/// A MidiOut decorator that passes every call on and notes each message with the steady-clock
/// time it was handed on and the time it was due: what the program sent, when, and for when, to
/// hold against what a device heard.
class StampingMidiOut : public MidiOut {
public:
    using Clock = std::chrono::steady_clock;
    struct Sent {
        std::vector<std::uint8_t> bytes;
        Clock::time_point at;
        DueTime due;
    };

    explicit StampingMidiOut(MidiOut& out) : m_out(out) {}

    std::vector<std::string> portNames() override { return m_out.portNames(); }
    void open(int index) override { m_out.open(index); }
    void close() override { m_out.close(); }
    void reset() override { m_out.reset(); }
    // The time is taken right before the message is handed on, and kept only after.
    void sendShort(std::uint32_t packed, DueTime due) override
    {
        const auto at = Clock::now();
        m_out.sendShort(packed, due);
        const auto bytes = shortMessageBytes(packed);
        m_sent.push_back({{bytes.begin(), bytes.end()}, at, due});
    }
    void sendSysEx(std::span<const std::uint8_t> bytes, DueTime due) override
    {
        const auto at = Clock::now();
        m_out.sendSysEx(bytes, due);
        m_sent.push_back({{bytes.begin(), bytes.end()}, at, due});
    }
    std::optional<OpenFailure> openFailure() const override { return m_out.openFailure(); }
    bool connectionLost() const override { return m_out.connectionLost(); }

    /// Every message sent so far (reset()'s own are the inner output's and not among them).
    const std::vector<Sent>& sent() const { return m_sent; }

private:
    MidiOut& m_out;
    std::vector<Sent> m_sent;
};

}  // namespace pomelux::test
