// Any text through the integer conversion, against a reference built on std::from_chars: both
// accept the same texts with the same values, and what is accepted prints back to itself.

#include "util/integer_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace pomelux;

// Reads leading spaces, then at most one hexadecimal prefix or sign, then digits to the very end:
// "  $1F" gives 31, while "-$1F" is refused because the '$' is left among the decimal digits.
std::optional<std::int32_t> reference(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);
    int base = 10;
    bool negative = false;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x")) {
        // Only the lower-case form counts: "0X10" stays decimal, where from_chars stops at the 'X'
        // and the text is refused.
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('-') || text.starts_with('+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Unsigned, so that from_chars itself takes no sign.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // from_chars stops quietly at the first character that is no digit, so the end must be
    // compared too; a magnitude past 64 bits comes back as an error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" is accepted and "2147483648" refused,
    // as is "$80000000", which carries no sign.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    if (magnitude > limit)
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int32_t> converted(std::string_view text)
{
    // Only ConversionError counts as a refusal; any other exception escapes and ends the run.
    try {
        return parseInteger(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

void check(bool holds, const char* what, std::string_view text)
{
    if (!holds) {
        std::fprintf(stderr, "%s: '%.*s'\n", what, static_cast<int>(text.size()), text.data());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> value = converted(text);
    check(value == reference(text), "the conversion and the reference disagree", text);
    if (value)
        check(converted(std::to_string(*value)) == value, "the value does not print back to itself", text);
    // Spaces that opened the input now follow the prefix, where the reference refuses them.
    check(converted("$" + std::string(text)) == reference("$" + std::string(text)), "a hexadecimal field", text);
    return 0;
}
