/*
 * Checks the tables and functions that turn a sound setting into MIDI bytes, without any port,
 * clock or window. The effect table gives a row its name and MSB/LSB pair, and the message
 * builders turn such a pair, an EQ type, a system message or a bar position into bytes. The
 * results are compared as hexadecimal text. The last test covers the parser that keeps typed
 * numbers within a MIDI data byte.
 */
#include "midi/short_message.h"
#include "sound/sound_bars.h"
#include "sound/sound_messages.h"
#include "sound/variation_effect_table.h"
#include "support/recording_midi_out.h"
#include "util/integer_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace pomelux {
namespace {

using test::hexBytes;

// Takes any container of bytes, because the messages compared here differ in length, from six to
// ten bytes.
template <typename Bytes>
std::string text(const Bytes& bytes)
{
    return hexBytes({bytes.begin(), bytes.end()});
}

// Short messages come packed in a 32-bit integer, so each is unpacked into its bytes before it is
// written as text.
std::vector<std::string> texts(const std::vector<std::uint32_t>& messages)
{
    std::vector<std::string> all;
    for (std::uint32_t message : messages)
        all.push_back(hexBytes(shortMessageBytes(message)));
    return all;
}

TEST(VariationEffectTable, RowsAsTheListShowsThem)
{
    const struct {
        std::size_t index;
        const char* name;
        std::optional<std::pair<int, int>> type;
    } cases[] = {
        // index  name             MSB, LSB
        {0, "non", {{0, 0}}},
        {1, "HALL1", {{1, 0}}},
        {14, "TEMPO ECHO", {{21, 8}}},
        {27, "T_FLANGER", {{107, 0}}},
        {29, "T_PHASER", {{108, 0}}},
        {36, "DIST SOFT1", {{75, 17}}},
        {43, "OD+DELAY1", {{75, 17}}},  // the same pair as row 36, kept
        {79, "GT TREMOLO1", {{71, 20}}},
        {80, "AUTO PAN1", {{71, 16}}},
        {81, "", std::nullopt},
        {82, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const VariationEffect& row = VariationEffectTable.at(c.index);
        EXPECT_EQ(row.name, c.name);
        // An ASSERT, not an EXPECT: it leaves the test on a mismatch, so the lines below never
        // dereference an empty type.
        ASSERT_EQ(row.type.has_value(), c.type.has_value());
        if (c.type) {
            EXPECT_EQ(row.type->msb, c.type->first);
            EXPECT_EQ(row.type->lsb, c.type->second);
        }
    }
}

TEST(VariationEffectTable, EightyOneNamedEffectsWithinTheirRangesThenTwoBlanks)
{
    std::set<std::string_view> names;
    // The names must be unique but the pairs need not be: rows 36 and 43 share 75/17. Code that
    // looks an effect up by its pair could not tell those two apart.
    for (std::size_t i = 0; i < 81; ++i) {
        const VariationEffect& row = VariationEffectTable.at(i);
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.type);
        EXPECT_LE(row.type->msb, 108);
        EXPECT_LE(row.type->lsb, 20);
        names.insert(row.name);
    }
    EXPECT_EQ(names.size(), 81u) << "every named effect has a name of its own";
    EXPECT_FALSE(names.contains(""));
}

TEST(SoundMessages, VariationMessagesAreTenByteXgParameterChanges)
{
    EXPECT_EQ(text(VariationTypeMessage({0, 0})), "F0 43 10 4C 02 01 40 00 00 F7");
    EXPECT_EQ(text(VariationTypeMessage({107, 0})), "F0 43 10 4C 02 01 40 6B 00 F7");
    EXPECT_EQ(text(VariationTypeMessage({71, 16})), "F0 43 10 4C 02 01 40 47 10 F7");
    EXPECT_EQ(text(VariationFollowUpMessage), "F0 43 10 4C 02 01 5A 01 7F F7");
}

TEST(SoundMessages, EqTypesAndSystemMessages)
{
    // Just the byte before F7 differs, running from 00 for Flat to 04 for Classic.
    const std::pair<EqType, const char*> eq[] = {
        {EqType::Flat, "F0 43 10 4C 02 40 00 00 F7"},  {EqType::Jazz, "F0 43 10 4C 02 40 00 01 F7"},
        {EqType::Pops, "F0 43 10 4C 02 40 00 02 F7"},  {EqType::Rock, "F0 43 10 4C 02 40 00 03 F7"},
        {EqType::Classic, "F0 43 10 4C 02 40 00 04 F7"},
    };
    for (auto [type, bytes] : eq)
        EXPECT_EQ(text(EqTypeMessage(type)), bytes);
    EXPECT_EQ(text(systemMessageBytes(SystemMessage::GmOn)), "F0 7E 7F 09 01 F7");
    EXPECT_EQ(text(systemMessageBytes(SystemMessage::GmOff)), "F0 7E 7F 09 02 F7");
    EXPECT_EQ(text(systemMessageBytes(SystemMessage::XgOn)), "F0 43 10 4C 00 00 7E 00 F7");
}

TEST(SoundMessages, ShortMessagesGoToChannelsOneTwoAndTenNrpnTripletsChannelByChannel)
{
    // Supplies the controller number to bars that have a fixed controller. Its 0 does not show up
    // in their messages: reverb still sends 5B.
    const auto none = [] { return std::uint8_t{0}; };
    EXPECT_EQ(texts(soundBarMessages(soundBarSpec(SoundBar::Reverb), 100, none)),
              (std::vector<std::string>{"B0 5B 64", "B1 5B 64", "B9 5B 64"}));
    EXPECT_EQ(texts(soundBarMessages(soundBarSpec(SoundBar::VibratoType), 3, none)),
              (std::vector<std::string>{"B0 63 70", "B0 62 03", "B0 06 03", "B1 63 70", "B1 62 03", "B1 06 03",
                                        "B9 63 70", "B9 62 03", "B9 06 03"}));
    EXPECT_EQ(texts(soundBarMessages(soundBarSpec(SoundBar::Volume), 0, none)),
              (std::vector<std::string>{"B0 07 7F", "B1 07 7F", "B9 07 7F"}));
    // The number bar has no message of its own; it gives an empty list.
    EXPECT_TRUE(soundBarMessages(soundBarSpec(SoundBar::ControllerNumber), 5, none).empty());

    // The counter goes up with each reading, so 0A, 0B and 0C prove three separate readings. A
    // single reading would give 0A on all three channels.
    std::uint8_t typed = 10;
    EXPECT_EQ(texts(soundBarMessages(soundBarSpec(SoundBar::ControllerValue), 1, [&] { return typed++; })),
              (std::vector<std::string>{"B0 0A 01", "B1 0B 01", "B9 0C 01"}))
        << "the number is read afresh for each channel";
}

// A typed data byte of 80..FF would reach the module as a status byte, and inside a system
// exclusive message would end it early.
TEST(SoundMessages, DataBytesAreTypedIntegersOfZeroTo127)
{
    // Leading spaces, a plus sign and a $ prefix for hexadecimal are accepted. A trailing space is
    // not, as "7 " below shows.
    const std::pair<const char*, int> accepted[] = {{"0", 0}, {"127", 127}, {" 16", 16}, {"+5", 5}, {"$7F", 127}, {"-0", 0}};
    for (auto [typed, value] : accepted)
        EXPECT_EQ(parseDataByte(typed), value) << typed;
    // These are proper integers outside 0..127, reported as DataByteError; the texts below are not
    // integers and give ConversionError.
    for (const char* typed : {"128", "200", "255", "-1", "$80", "2147483647"})
        EXPECT_THROW(parseDataByte(typed), DataByteError) << typed;
    for (const char* typed : {"", " ", "1a", "7 ", "one"})
        EXPECT_THROW(parseDataByte(typed), ConversionError) << typed;
}

}  // namespace
}  // namespace pomelux
