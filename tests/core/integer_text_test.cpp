/*
 * Checks how text becomes a number and back: parseInteger() takes decimal or prefixed hexadecimal,
 * parseHexField() takes bare hexadecimal digits, and toHex() writes them. Text that does not fit
 * throws ConversionError and yields no partial value.
 */
#include "util/integer_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace pomelux {
namespace {

struct Case {
    const char* text;
    std::optional<std::int32_t> value;  // nullopt: the conversion fails
};

TEST(IntegerConversion, FollowsTheProgramsNotation)
{
    // Leading spaces pass, but a trailing space or a leading tab fails. A sign goes with decimal
    // only, and hexadecimal above $7FFFFFFF is refused, not wrapped to a negative number.
    const Case cases[] = {
        // text            value
        {"0", 0},
        {"96", 96},
        {"   384", 384},
        {"+12", 12},
        {"-7", -7},
        {"$7F", 127},
        {"$ff", 255},
        {"x1a", 26},
        {"X1A", 26},
        {"0x10", 16},
        {"$00007FC0", 0x7FC0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12 ", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G1", std::nullopt},
        {"-$10", std::nullopt},
        {"$-10", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$80000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"\t5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // An empty value means that the throw itself is the expected result.
        if (c.value)
            EXPECT_EQ(parseInteger(c.text), *c.value);
        else
            EXPECT_THROW(parseInteger(c.text), ConversionError);
    }
}

TEST(IntegerConversion, HexadecimalFieldsAndText)
{
    EXPECT_EQ(parseHexField("0A"), 10);
    EXPECT_EQ(parseHexField("7f"), 127);
    EXPECT_THROW(parseHexField(""), ConversionError);
    EXPECT_EQ(toHex(10, 2), "0A");
    EXPECT_EQ(toHex(127, 2), "7F");
    EXPECT_EQ(toHex(0, 2), "00");
    // The second argument is a least width: 10 is padded to 0A, while 0x1234 keeps its four
    // digits.
    EXPECT_EQ(toHex(0x1234, 2), "1234");
}

}  // namespace
}  // namespace pomelux
