#pragma once

#include <string>

namespace pomelux {

/// The parity bit of each character.
enum class Parity { None, Odd, Even, Mark, Space };
/// Stop bits after each character.
enum class StopBits { One, OneAndHalf, Two };
/// Hardware: RTS/CTS; Software: XON/XOFF.
enum class FlowControl { None, Hardware, Software };

/// The platform's first serial port, the port's name until the user picks another.
#ifdef _WIN32
inline constexpr const char* kDefaultSerialPortName = "COM1";
#else
inline constexpr const char* kDefaultSerialPortName = "ttyS0";
#endif

/// How the serial port is opened; every start begins with these values, and only the setup
/// dialog changes them.
struct SerialSettings {
    std::string portName = kDefaultSerialPortName;  // a platform name ("ttyUSB0") or a device path
    int baudRate = 115200;
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    FlowControl flowControl = FlowControl::None;

    bool operator==(const SerialSettings&) const = default;
};

}  // namespace pomelux
