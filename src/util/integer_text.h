#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pomelux {

/// Raised when a text is not an integer in the program's notation.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(std::string_view text);
};

/// The one text-to-number rule of the program: leading spaces, then "$", "x", "X" or "0x" and
/// hexadecimal digits, or an optional sign and decimal digits; nothing after; signed 32-bit.
std::int32_t parseInteger(std::string_view text);

/// Hexadecimal fields are read by putting "$" in front of their text.
std::int32_t parseHexField(std::string_view text);

/// Upper-case hexadecimal padded with zeros to `digits` ("0A").
std::string toHex(std::uint32_t value, int digits);

}  // namespace pomelux
