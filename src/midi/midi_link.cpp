/*
 * Stamps messages with the pacer's present time and waits after each system exclusive and each
 * successful open. writeLyric only fills the shared buffer; the length form of SendSysEx sends it
 * through the span form, which counts lyrics.
 */
#include "midi/midi_link.h"

#include "midi/lyric_message.h"
#include "midi/short_message.h"
#include "timing/pacer.h"

#include <algorithm>

namespace pomelux {

void MidiLink::sendShort(std::uint32_t packed) { m_out.sendShort(packed, m_pacer.timelineNow()); }

void MidiLink::SendSysEx(std::size_t length)
{
    // Longer requests are cut to the buffer's size, since first must not exceed it.
    SendSysEx(std::span<const std::uint8_t>(m_sysExBuffer).first(std::min(length, m_sysExBuffer.size())));
}

void MidiLink::SendSysEx(std::span<const std::uint8_t> bytes)
{
    m_out.sendSysEx(bytes, m_pacer.timelineNow());
    if (isLyricMessage(bytes))
        ++m_lyricsSent;
    m_pacer.wait(kSysExSettleMs);
}

void MidiLink::writeLyric(std::uint8_t phonemeCode)
{
    const auto message = LyricMessage(phonemeCode);
    std::copy(message.begin(), message.end(), m_sysExBuffer.begin());
}

bool MidiLink::connect(int port)
{
    disconnect();
    m_out.open(port);
    if (m_out.openFailure())
        return false;
    m_pacer.wait(kConnectSettleMs);
    sendShort(controlChange(1, kReverbSendController, 0));
    sendShort(controlChange(1, kChorusSendController, 0));
    sendShort(controlChange(1, kModulationController, 0));
    return true;
}

void MidiLink::disconnect()
{
    // Must precede the close: without an open port the reset does nothing.
    m_out.reset();
    m_out.close();
}

}  // namespace pomelux
