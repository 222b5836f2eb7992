/*
 * Forwards opens, closes, resets and sends to the wrapped MidiOut and then logs them through
 * record, so a call that throws leaves no entry. Times count from m_connectedAt, which the
 * constructor sets and open sets again.
 */
#include "monitor/monitoring_midi_out.h"

#include "midi/short_message.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace pomelux {

double MonitoringMidiOut::steadyMilliseconds()
{
    using Ms = std::chrono::duration<double, std::milli>;
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// m_connectedAt is read through the member m_clock, as clockMs has been moved from by then;
// m_clock must therefore stay declared before it.
MonitoringMidiOut::MonitoringMidiOut(MidiOut& inner, MonitorBuffer& buffer, std::function<double()> clockMs)
    : m_inner(inner), m_buffer(buffer), m_clock(std::move(clockMs)), m_connectedAt(m_clock())
{
}

void MonitoringMidiOut::record(MonitorEntry::Kind kind, std::span<const std::uint8_t> bytes, int port)
{
    MonitorEntry entry;
    entry.msSinceConnect = m_clock() - m_connectedAt;
    entry.kind = kind;
    entry.port = port;
    entry.length = bytes.size();
    // Copies no more than the entry holds, while the length above keeps the full size, which lets
    // a reader see that bytes were left out.
    std::copy_n(bytes.begin(), std::min(bytes.size(), MonitorEntry::kKeptBytes), entry.bytes.begin());
    m_buffer.push(entry);
}

void MonitoringMidiOut::open(int index)
{
    // Taken before the inner open, so the Opened entry's time includes how long opening took.
    m_connectedAt = m_clock();
    m_inner.open(index);
    record(MonitorEntry::Kind::Opened, {}, index);
}

void MonitoringMidiOut::close()
{
    m_inner.close();
    record(MonitorEntry::Kind::Closed, {});
}

void MonitoringMidiOut::reset()
{
    m_inner.reset();
    record(MonitorEntry::Kind::Reset, {});
}

void MonitoringMidiOut::sendShort(std::uint32_t packed, DueTime due)
{
    m_inner.sendShort(packed, due);
    // Three bytes are enough, as shortMessageLength returns at most 3. Without a status byte it
    // returns 0, and the message is recorded with no bytes.
    std::array<std::uint8_t, 3> bytes{};
    const std::size_t length = shortMessageLength(statusOf(packed));
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(packed >> (8 * i));
    record(MonitorEntry::Kind::Message, std::span<const std::uint8_t>(bytes.data(), length));
}

void MonitoringMidiOut::sendSysEx(std::span<const std::uint8_t> bytes, DueTime due)
{
    m_inner.sendSysEx(bytes, due);
    record(MonitorEntry::Kind::Message, bytes);
}

}  // namespace pomelux
