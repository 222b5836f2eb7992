/*
 * Feeds hex text to `MidiInputParser` and compares the channel messages it delivers, packed into
 * integers, with the expected bytes. Each table row becomes one test: its input is split at the
 * bars, each piece is turned into bytes and fed to the same parser, and the delivered messages are
 * written back as hex. Whatever the parser holds back or drops simply does not appear in the list.
 */
#include "keys/midi_input_parser.h"
#include "midi/short_message.h"
#include "support/recording_midi_out.h"

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

namespace pomelux::test {
namespace {

struct ParserCase {
    const char* name;
    const char* input;  // hex bytes; "|" splits the input into separate deliveries
    std::vector<std::string> expected;
    friend void PrintTo(const ParserCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::uint8_t> bytesOf(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(hex);
    std::string word;
    while (in >> word)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
    return bytes;
}

std::vector<std::string> parse(const std::string& input)
{
    // One parser for all pieces, because a message may be cut between deliveries: `90 3C | 64 3E |
    // 00` is fed as three calls and must still give two messages.
    MidiInputParser parser;
    std::vector<std::string> messages;
    std::istringstream pieces(input);
    std::string piece;
    while (std::getline(pieces, piece, '|'))
        parser.feed(bytesOf(piece), [&](std::uint32_t packed) { messages.push_back(hexBytes(shortMessageBytes(packed))); });
    return messages;
}

class MidiInputParserTest : public ::testing::TestWithParam<ParserCase> {};

TEST_P(MidiInputParserTest, DeliversWholeChannelMessagesOnly)
{
    EXPECT_EQ(parse(GetParam().input), GetParam().expected);
}

// Real-time bytes such as F8 and FE leave a message and running status intact, while F0 and system
// common bytes end running status: after F6, `3E 00` has no status and is dropped. The row's name
// becomes part of the test's name, so it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiInputParserTest,
    ::testing::Values(
        ParserCase{"NoteOnAndOff", "90 3C 64 80 3C 40", {"90 3C 64", "80 3C 40"}},
        ParserCase{"RunningStatus", "90 3C 64 3E 00 40 7F", {"90 3C 64", "90 3E 00", "90 40 7F"}},
        ParserCase{"RunningStatusOfTwoByteMessages", "C0 05 06 D0 40", {"C0 05", "C0 06", "D0 40"}},
        ParserCase{"SplitAcrossDeliveries", "90 3C | 64 3E | 00", {"90 3C 64", "90 3E 00"}},
        ParserCase{"RealTimeInsideAMessageIsDropped", "90 F8 3C FE 64 3E FF 00", {"90 3C 64", "90 3E 00"}},
        ParserCase{"SysExDroppedWhole", "F0 43 79 09 11 0A 00 05 F7 B0 07 64", {"B0 07 64"}},
        ParserCase{"RealTimeInsideSysEx", "F0 43 F8 79 F7 C0 05", {"C0 05"}},
        ParserCase{"SysExEndsRunningStatus", "90 3C 64 F0 01 F7 3E 40", {"90 3C 64"}},
        ParserCase{"StatusCutsSysExShort", "F0 43 79 90 3C 64", {"90 3C 64"}},
        ParserCase{"SystemCommonDroppedWithItsData", "F2 10 20 F1 05 F3 01 E0 00 40", {"E0 00 40"}},
        ParserCase{"SystemCommonEndsRunningStatus", "90 3C 64 F6 3E 00 F3 01 3E 00", {"90 3C 64"}},
        ParserCase{"StatusCutsAMessageShort", "90 3C B0 07 64", {"B0 07 64"}},
        ParserCase{"DataWithoutStatusDropped", "3C 64 90 3C 64", {"90 3C 64"}},
        ParserCase{"UnfinishedMessageNeverLeaves", "90 3C 64 3E", {"90 3C 64"}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pomelux::test
