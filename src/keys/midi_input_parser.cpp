/*
 * Builds channel messages byte by byte. All progress is kept in members, so a message may be split
 * over several feed calls. takeStatus decides what the data bytes after it belong to, and takeData
 * drops them or gathers them until a message is whole.
 */
#include "keys/midi_input_parser.h"

#include "midi/midi_vocabulary.h"
#include "midi/short_message.h"

namespace pomelux {

namespace {

constexpr std::uint8_t kFirstRealTime = 0xF8;

}  // namespace

void MidiInputParser::feed(std::span<const std::uint8_t> bytes, const Emit& emit)
{
    for (const std::uint8_t byte : bytes) {
        if (byte >= kFirstRealTime)
            continue;
        if (isStatusByte(byte))
            takeStatus(byte);
        else
            takeData(byte, emit);
    }
}

void MidiInputParser::takeStatus(std::uint8_t status)
{
    m_dataCount = 0;
    m_skipCount = 0;
    m_inSysEx = status == kSysExStart;
    if (isChannelStatus(status)) {
        m_status = status;
        return;
    }
    // A system common message (and a system exclusive) ends running status.
    m_status = 0;
    const std::size_t length = shortMessageLength(status);
    m_skipCount = length > 0 ? length - 1 : 0;
}

void MidiInputParser::takeData(std::uint8_t data, const Emit& emit)
{
    if (m_skipCount > 0) {
        --m_skipCount;
        return;
    }
    if (m_inSysEx || m_status == 0)
        return;
    m_data[m_dataCount++] = data;
    // The status counts towards the length: 90 3C 40 is three bytes, so it leaves at the second
    // data byte.
    if (m_dataCount + 1 < shortMessageLength(m_status))
        return;
    emit(packShort(m_status, m_data[0], m_dataCount > 1 ? m_data[1] : 0));
    // m_status stays, so a following 3E 40 makes another note-on.
    m_dataCount = 0;
}

}  // namespace pomelux
