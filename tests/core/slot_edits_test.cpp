/*
 * Pins two ways of changing slot values: step functions that move a number by one within fixed
 * ends, and the parser that turns ten typed texts into lengths. The step cases run from a single
 * table. The parser cases start from ten acceptable texts and replace some, so a result can be
 * traced to the replaced ones.
 */
#include "score/slot_edits.h"

#include <gtest/gtest.h>

namespace pomelux {
namespace {

TEST(SlotSteps, MoveOnePositionAndStopAtTheEnds)
{
    struct Case {
        int (*step)(int);
        const char* name;
        int from;
        int to;
    };
    // Positions run from 0 to 60 and lengths from 0 to 384; a step at either end returns its
    // input. Up in pitch means down in number: semitoneUp takes 24 to 23.
    const Case cases[] = {
        // step            name             from  to
        {semitoneUp, "semitoneUp", 24, 23},
        {semitoneUp, "semitoneUp", 10, 9},
        {semitoneUp, "semitoneUp", 1, 0},
        {semitoneUp, "semitoneUp", 0, 0},
        {semitoneUp, "semitoneUp", 60, 59},
        {semitoneDown, "semitoneDown", 24, 25},
        {semitoneDown, "semitoneDown", 59, 60},
        {semitoneDown, "semitoneDown", 60, 60},
        {semitoneDown, "semitoneDown", 0, 1},
        {lengthShorter, "lengthShorter", 96, 95},
        {lengthShorter, "lengthShorter", 1, 0},
        {lengthShorter, "lengthShorter", 0, 0},
        {lengthShorter, "lengthShorter", 384, 383},
        {lengthLonger, "lengthLonger", 96, 97},
        {lengthLonger, "lengthLonger", 383, 384},
        {lengthLonger, "lengthLonger", 384, 384},
        {lengthLonger, "lengthLonger", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.step(c.from), c.to) << c.name << "(" << c.from << ")";
}

// Texts are placed from slot 0 on and the rest stay "96", a valid length. The list must not exceed
// kSlots, since nothing here checks the index.
std::array<std::string, Score::kSlots> fields(std::initializer_list<const char*> first)
{
    std::array<std::string, Score::kSlots> texts;
    texts.fill("96");
    std::size_t i = 0;
    for (const char* text : first)
        texts[i++] = text;
    return texts;
}

TEST(TypedLengths, AnyTextThatIsNotAnIntegerRejectsAllTen)
{
    // "9999999999" does not fit a 32-bit int and so rejects everything, unlike 500, which is only
    // out of range.
    const std::initializer_list<const char*> rejected[] = {
        {"100", "abc", "50"},
        {"100", "", "50"},
        {"  "},
        {"12 "},
        {"9999999999"},
        {"1.5"},
    };
    for (const auto& first : rejected)
        EXPECT_FALSE(parseTypedLengths(fields(first)).has_value()) << *first.begin();
    std::array<std::string, Score::kSlots> lastBad = fields({});
    lastBad[9] = "x";
    EXPECT_FALSE(parseTypedLengths(lastBad).has_value());
}

TEST(TypedLengths, NumbersOutsideTheRangeAreSkippedForTheirSlotOnly)
{
    // "$10" is read as hexadecimal, giving 16. A leading space or plus sign is accepted, though a
    // trailing space is not.
    const auto lengths = parseTypedLengths(fields({"100", "500", "50", "-1", "0", "384", "385", "$10", " 7", "+3"}));
    ASSERT_TRUE(lengths.has_value());
    const TypedLengths expected = {100, std::nullopt, 50, std::nullopt, 0, 384, std::nullopt, 16, 7, 3};
    EXPECT_EQ(*lengths, expected);
}

}  // namespace
}  // namespace pomelux
