#include "serial/serial_output.h"

#include "serial/serial_output_controls.h"
#include "serial/serial_port.h"
#include "util/integer_text.h"

namespace pomelux {

namespace {

constexpr char kLineFeed = '\n';

}  // namespace

void SerialOutput::SerialNoteOn(int pitchStep, bool)
{
    if (!m_controls.outputTicked())
        return;
    if (m_controls.format() == SerialFormat::Type2) {
        write(type2Text(m_controls.noteOnByteText()));
        return;
    }
    std::string text = std::to_string(kLowestPitchStep - pitchStep);
    if (m_controls.type1LineFeed())
        text += kLineFeed;
    write(text);
}

void SerialOutput::SerialNoteOff()
{
    if (!m_controls.outputTicked() || m_controls.format() != SerialFormat::Type2)
        return;
    write(type2Text(m_controls.noteOffByteText()));
}

void SerialOutput::closePort() { m_port.close(); }

std::string SerialOutput::type2Text(const std::string& byteText) const
{
    std::string text(1, static_cast<char>(parseHexField(byteText) & 0xFF));
    if (m_controls.type2LineFeed())
        text += kLineFeed;
    return text;
}

void SerialOutput::write(const std::string& text)
{
    // Opening an open port does nothing; a closed one is opened here, whichever syllable finds it
    // closed, so that the output box ticked mid-pass takes effect instead of failing the write.
    m_port.open();
    m_port.write(text, serialWriteTimeout(text.size()));
}

}  // namespace pomelux
