/*
 * Turns outgoing MIDI traffic into spaced hex text, so that tests can compare it as strings. Both
 * send methods end in record(), which keeps a message only while a port is open. The port calls
 * are logged even when an open fails.
 */
#include "support/recording_midi_out.h"

#include "midi/lyric_message.h"
#include "midi/short_message.h"
#include "util/integer_text.h"

namespace pomelux::test {

std::string hexBytes(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += toHex(byte, 2);
    }
    return text;
}

std::string lyric(std::uint8_t phonemeCode)
{
    const auto message = LyricMessage(phonemeCode);
    return hexBytes({message.begin(), message.end()});
}

void RecordingMidiOut::open(int index)
{
    portCalls.push_back("open " + std::to_string(index));
    lost = false;
    // Index -1 counts as listed even when ports is empty. The check for index >= 0 comes before
    // the cast, which would turn a negative number into a huge one.
    const bool listed = index == -1 || (index >= 0 && static_cast<std::size_t>(index) < ports.size());
    // This also clears the failure of an earlier open, and a reason set here wins over the
    // unlisted one below.
    m_openFailure = failingOpens;
    if (!listed && !m_openFailure)
        m_openFailure = OpenFailure{.cause = "port " + std::to_string(index) + ": not in the list"};
    isOpen = !m_openFailure;
}

void RecordingMidiOut::close()
{
    portCalls.push_back("close");
    isOpen = false;
    m_openFailure.reset();
}

void RecordingMidiOut::reset() { portCalls.push_back("reset"); }

void RecordingMidiOut::sendShort(std::uint32_t packed, DueTime due)
{
    record(hexBytes(shortMessageBytes(packed)), due);
}

void RecordingMidiOut::sendSysEx(std::span<const std::uint8_t> bytes, DueTime due)
{
    record(hexBytes({bytes.begin(), bytes.end()}), due);
}

std::vector<std::string> RecordingMidiOut::sent() const
{
    std::vector<std::string> texts;
    for (const Message& message : messages)
        texts.push_back(message.bytes);
    return texts;
}

std::vector<std::string> RecordingMidiOut::lyricCodes() const
{
    // Seven bytes at three characters each make 21, so the code's two digits start right after the
    // prefix.
    const std::string prefix = lyric(0).substr(0, 21);  // "F0 43 79 09 11 0A 00 "
    std::vector<std::string> codes;
    for (const Message& message : messages)
        if (message.bytes.starts_with(prefix))
            codes.push_back(message.bytes.substr(prefix.size(), 2));
    return codes;
}

void RecordingMidiOut::record(std::string bytes, DueTime due)
{
    if (!isOpen)
        return;
    // Both lists grow together, so messages[i] and dues[i] describe the same send.
    messages.push_back({m_clock(), std::move(bytes)});
    dues.push_back(std::chrono::duration<double, std::milli>(due.time_since_epoch()).count());
}

}  // namespace pomelux::test
