#pragma once

#include "serial/serial_port.h"

#include <memory>

class QSerialPort;

namespace pomelux {

/// SerialPort over Qt SerialPort: no flow control, DTR and RTS lowered where the device has
/// them, 1024-byte buffers, reads that never wait. Qt's errors stop here as SerialError.
class QtSerialPort : public SerialPort {
public:
    static constexpr long long kBufferBytes = 1024;

    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    void open() override;
    void close() override;
    bool isOpen() const override;
    void write(std::string_view bytes, std::chrono::milliseconds timeout) override;
    std::optional<char> read() override;

    SerialSettings settings() const override { return m_settings; }
    void applySettings(const SerialSettings& settings) override;
    std::vector<std::string> portNames() const override;

private:
    void applyLineSettings();
    void lowerModemLines();
    void throwOnError(const char* doing);
    [[noreturn]] void fail(const char* doing);

    std::unique_ptr<QSerialPort> m_port;
    SerialSettings m_settings;
};

}  // namespace pomelux
