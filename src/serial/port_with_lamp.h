#pragma once

#include "serial/serial_port.h"

namespace pomelux {

/// `ComLed1`, the lamp that shows whether the serial port is open.
class SerialLamp {
public:
    virtual ~SerialLamp() = default;
    virtual void setLampLit(bool lit) = 0;
};

/// The serial port as the program uses it: every open and close goes through here, so the lamp
/// is lit exactly while the port is open, whoever opened it.
class PortWithLamp : public SerialPort {
public:
    PortWithLamp(SerialPort& port, SerialLamp& lamp) : m_port(port), m_lamp(lamp) {}

    void open() override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    void write(std::string_view bytes, std::chrono::milliseconds timeout) override { m_port.write(bytes, timeout); }
    std::optional<char> read() override { return m_port.read(); }
    SerialSettings settings() const override { return m_port.settings(); }
    void applySettings(const SerialSettings& settings) override { m_port.applySettings(settings); }
    std::vector<std::string> portNames() const override { return m_port.portNames(); }

private:
    SerialPort& m_port;
    SerialLamp& m_lamp;
};

}  // namespace pomelux
