#pragma once

#include "midi/midi_out.h"
#include "monitor/monitor_buffer.h"

#include <functional>

namespace pomelux {

/// A MidiOut that passes everything on to another and records it in a MonitorBuffer, also while
/// no port is open: the monitor then shows what would have gone out. Recording costs O(1) and
/// comes after the send, so it never delays one.
class MonitoringMidiOut : public MidiOut {
public:
    /// The steady clock in milliseconds.
    static double steadyMilliseconds();

    MonitoringMidiOut(MidiOut& inner, MonitorBuffer& buffer, std::function<double()> clockMs = steadyMilliseconds);

    std::vector<std::string> portNames() override { return m_inner.portNames(); }
    void open(int index) override;
    void close() override;
    void reset() override;
    void sendShort(std::uint32_t packed, DueTime due) override;
    void sendSysEx(std::span<const std::uint8_t> bytes, DueTime due) override;
    std::optional<OpenFailure> openFailure() const override { return m_inner.openFailure(); }
    bool connectionLost() const override { return m_inner.connectionLost(); }

private:
    void record(MonitorEntry::Kind kind, std::span<const std::uint8_t> bytes, int port = 0);

    MidiOut& m_inner;
    MonitorBuffer& m_buffer;
    std::function<double()> m_clock;
    double m_connectedAt;
};

}  // namespace pomelux
