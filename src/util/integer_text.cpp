/*
 * Converts between text and 32-bit integers. parseInteger() skips leading spaces, picks the base
 * from the prefix and leaves the digits to parseDigits(); a failure in either throws
 * ConversionError quoting the whole text. parseHexField() builds on it, and toHex() goes the other
 * way.
 */
#include "util/integer_text.h"

#include <cstdio>
#include <limits>

namespace pomelux {

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a valid integer value")
{
}

namespace {

// Gives -1 for a character that is no digit in `base`: 'A' is 10 in base 16 but -1 in base 10.
int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value;
}

// Digits only, at least one; the magnitude is allowed one past INT32_MAX so that the most
// negative value can be written in decimal.
std::int64_t parseDigits(std::string_view digits, int base, std::string_view whole)
{
    if (digits.empty())
        throw ConversionError(whole);
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (char c : digits) {
        const int d = digitValue(c, base);
        if (d < 0)
            throw ConversionError(whole);
        value = value * base + d;
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > kLimit)
            throw ConversionError(whole);
    }
    return value;
}

}  // namespace

std::int32_t parseInteger(std::string_view text)
{
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);

    std::int64_t value = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        value = parseDigits(rest.substr(1), 16, text);
    } else if (rest.starts_with("0x")) {
        value = parseDigits(rest.substr(2), 16, text);
    } else {
        const bool negative = rest.starts_with('-');
        if (negative || rest.starts_with('+'))
            rest.remove_prefix(1);
        value = parseDigits(rest, 10, text);
        if (negative)
            value = -value;
    }
    // Catches 2147483648 and "$80000000"; "-2147483648" is negated by now and passes.
    if (value > std::numeric_limits<std::int32_t>::max())
        throw ConversionError(text);
    return static_cast<std::int32_t>(value);
}

std::int32_t parseHexField(std::string_view text)
{
    // "10" gives 16; an empty field throws, as does one with a space or sign.
    return parseInteger("$" + std::string(text));
}

std::string toHex(std::uint32_t value, int digits)
{
    char buffer[16];
    // `digits` is a minimum: 300 with 2 gives "12C".
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

}  // namespace pomelux
