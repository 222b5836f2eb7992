#pragma once

#include "serial/serial_settings.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

/// Raised when the serial port cannot be opened, read or written.
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How long a write of `bytes` may take to be handed to the port: 1000 ms plus 100 ms a byte.
constexpr std::chrono::milliseconds serialWriteTimeout(std::size_t bytes)
{
    return std::chrono::milliseconds(1000 + 100 * static_cast<long long>(bytes));
}

/// The program's one serial port.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    /// Opens the port with its settings; no effect when it is open. Throws SerialError.
    virtual void open() = 0;
    /// No effect when it is closed; never throws.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    /// Returns once `bytes` are handed to the port; throws SerialError when the port is closed,
    /// fails or takes longer than `timeout`.
    virtual void write(std::string_view bytes, std::chrono::milliseconds timeout) = 0;
    /// One character that has already arrived, or none; never waits. Throws SerialError when the
    /// port is closed or fails.
    virtual std::optional<char> read() = 0;

    /// What the setup dialog shows; a new name takes effect at the next open, the line settings
    /// at once when the port is open. Throws SerialError when the open port refuses them.
    virtual SerialSettings settings() const = 0;
    virtual void applySettings(const SerialSettings& settings) = 0;
    /// The ports the platform lists now, for the setup dialog to offer.
    virtual std::vector<std::string> portNames() const = 0;
};

}  // namespace pomelux
