#pragma once

#include "perform/serial_hooks.h"

#include <string>

namespace pomelux {

class SerialOutputControls;
class SerialPort;

/// The performances' notes mirrored on the serial port while "シリアルポート出力" is ticked.
class SerialOutput : public SerialHooks {
public:
    /// The highest PitchStep: scale number 0, the note C1.
    static constexpr int kLowestPitchStep = 60;

    SerialOutput(SerialPort& port, const SerialOutputControls& controls) : m_port(port), m_controls(controls) {}

    /// TYPE1: the scale number 60 − PitchStep in decimal; TYPE2: the byte of `Edit25`; each
    /// with LF when its "+LF" is ticked. Throws when `Edit25` is not hexadecimal or the port fails.
    void SerialNoteOn(int pitchStep, bool openFirst) override;
    /// TYPE2 only: the byte of `Edit26`, with LF when its "+LF" is ticked.
    void SerialNoteOff() override;
    void closePort() override;

private:
    std::string type2Text(const std::string& byteText) const;
    void write(const std::string& text);

    SerialPort& m_port;
    const SerialOutputControls& m_controls;
};

}  // namespace pomelux
