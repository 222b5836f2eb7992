/*
 * Checks the byte layout of short and lyric messages, the reading of a voice setting, and the port
 * and timing behaviour of `MidiLink`. Short messages travel as one integer with the status in the
 * low byte, and are turned back into wire bytes by a length that depends on the status. A voice
 * setting supplies such integers ready for arithmetic on the note. The link tests record what is
 * sent against a virtual pacer, so that waits show up as message times.
 */
#include "midi/lyric_message.h"
#include "midi/midi_link.h"
#include "midi/short_message.h"
#include "midi/voice_mode.h"
#include "support/recording_midi_out.h"
#include "support/virtual_pacer.h"
#include "util/integer_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <utility>

namespace pomelux {
namespace {

using test::hexBytes;
using test::RecordingMidiOut;
using test::VirtualPacer;
using Message = RecordingMidiOut::Message;

TEST(ShortMessage, PacksStatusAndDataBytes)
{
    EXPECT_EQ(packShort(0xB0, 0x7B, 0x00), 0x7BB0u);
    // Status in bits 0-7, first data byte in 8-15, second in 16-23: 0x90 + 0x48 * 256 + 0x64 *
    // 65536 = 0x644890.
    EXPECT_EQ(packShort(0x90, 0x48, 0x64), 0x644890u);
    EXPECT_EQ(packShort(0xB0, 91, 0), 0x5BB0u);
    EXPECT_EQ(allNotesOff(1), 0x7BB0u);
    EXPECT_EQ(allNotesOff(2), 0x7BB1u);
    // Channels are numbered from 1, so channel 10 has the low nibble 9.
    EXPECT_EQ(allNotesOff(10), 0x7BB9u);
}

TEST(ShortMessage, WireBytesFollowTheStatus)
{
    EXPECT_EQ(hexBytes(shortMessageBytes(0x644890)), "90 48 64");
    EXPECT_EQ(hexBytes(shortMessageBytes(0x7FC0)), "C0 7F");  // program change has one data byte
    EXPECT_EQ(hexBytes(shortMessageBytes(0xC9)), "C9 00");
    // This status takes two bytes on the wire, so the third, 12, is left out.
    EXPECT_EQ(hexBytes(shortMessageBytes(0x1234D0)), "D0 34");
    EXPECT_EQ(hexBytes(shortMessageBytes(0xFE)), "FE");
    EXPECT_TRUE(shortMessageBytes(0x0000).empty());  // no status byte: nothing to send
}

TEST(ShortMessage, LengthOnTheWireByStatus)
{
    const std::pair<std::uint8_t, std::size_t> cases[] = {
        // status length
        {0x00, 0}, {0x7F, 0},  // data bytes
        {0x80, 3}, {0x9F, 3}, {0xA3, 3}, {0xB9, 3}, {0xC0, 2}, {0xCF, 2}, {0xD5, 2}, {0xE0, 3}, {0xEF, 3},
        {0xF0, 0},  // system exclusive has no fixed length
        {0xF1, 2}, {0xF2, 3}, {0xF3, 2},
        {0xF4, 0}, {0xF5, 0},  // undefined
        {0xF6, 1}, {0xF7, 1}, {0xF8, 1}, {0xFE, 1}, {0xFF, 1},
    };
    // Printed as an int, since a `std::uint8_t` would come out as a character.
    for (const auto& [status, length] : cases)
        EXPECT_EQ(shortMessageLength(status), length) << int(status);
}

TEST(ShortMessage, ChannelStatusCarriesKindAndChannel)
{
    const std::tuple<std::uint8_t, int, std::uint8_t> cases[] = {
        // kind          channel status
        {kNoteOff, 1, 0x80},      {kNoteOn, 1, 0x90},        {kNoteOn, 10, 0x99},
        {kControlChange, 2, 0xB1}, {kProgramChange, 16, 0xCF}, {kPitchBend, 9, 0xE8},
    };
    for (const auto& [kind, channel, status] : cases) {
        EXPECT_EQ(channelStatus(kind, channel), status) << int(status);
        EXPECT_EQ(statusKind(status), kind) << int(status);
        EXPECT_EQ(channelOf(status), channel) << int(status);
    }
}

TEST(ShortMessage, PreviewIsNote72AtVelocity100OnChannel1)
{
    EXPECT_EQ(hexBytes(shortMessageBytes(kPreviewNoteOn)), "90 48 64");
}

TEST(LyricMessage, IsRecognisedWhateverItsSyllable)
{
    EXPECT_TRUE(isLyricMessage(LyricMessage(0x7A)));
    const std::uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_FALSE(isLyricMessage(gmOn));
    auto other = LyricMessage(0x05);
    // Index 5 is the 0A in `F0 43 79 09 11 0A`; the bytes before it stay the same.
    other[5] = 0x0B;  // another command of the module
    EXPECT_FALSE(isLyricMessage(other));
}

TEST(LyricMessage, CarriesThePhonemeCode)
{
    const auto ka = LyricMessage(0x05);
    const auto n = LyricMessage(0x7F);
    EXPECT_EQ(hexBytes({ka.begin(), ka.end()}), "F0 43 79 09 11 0A 00 05 F7");
    EXPECT_EQ(hexBytes({n.begin(), n.end()}), "F0 43 79 09 11 0A 00 7F F7");
}

struct VoiceCase {
    VoiceMode mode;
    const char* program;
    DrumVariant variant;
    std::optional<std::uint32_t> programChange;  // nullopt: the field is not hexadecimal
    std::uint32_t noteOnBase;
};

TEST(ReadVoiceMode, TableOfVoicesAndProgramTexts)
{
    using enum VoiceMode;
    using enum DrumVariant;
    // A program change packs the number above the status: program 0A on channel 2 is 0x0AC1. The
    // base 0x646090 is a note-on for note 0x60 at velocity 0x64. An empty field counts as 0, and
    // the Fixed drum rows give program 0 whatever the text; with Numbered the text is read and may
    // be refused.
    const VoiceCase cases[] = {
        // mode       program variant   program change  note-on base
        {Miku, "00", Fixed, 0x00C0, 0x646090},
        {Miku, "7F", Fixed, 0x7FC0, 0x646090},
        {Miku, "7f", Fixed, 0x7FC0, 0x646090},
        {Miku, "", Fixed, 0x00C0, 0x646090},
        {Miku, "5", Fixed, 0x05C0, 0x646090},
        {Miku, "80", Fixed, std::nullopt, 0},  // a data byte above 7F would be a status byte
        {Miku, "FF", Fixed, std::nullopt, 0},
        {Drum, "FF", Fixed, 0x00C9, 0x646099},
        {Drum, "80", Numbered, std::nullopt, 0},
        {Miku, "G1", Fixed, std::nullopt, 0},
        {Miku, " 1", Fixed, std::nullopt, 0},
        {Instrument, "0A", Fixed, 0x0AC1, 0x646091},
        {Instrument, "zz", Numbered, std::nullopt, 0},
        {Drum, "10", Fixed, 0x00C9, 0x646099},
        {Drum, "G1", Fixed, 0x00C9, 0x646099},  // performances play kit 0 whatever the field says
        {Drum, "10", Numbered, 0x10C9, 0x646099},
        {Drum, "G1", Numbered, std::nullopt, 0},
    };
    for (const VoiceCase& c : cases) {
        SCOPED_TRACE(std::string("program \"") + c.program + "\" mode " + std::to_string(int(c.mode)) +
                     " variant " + std::to_string(int(c.variant)));
        if (!c.programChange) {
            EXPECT_THROW(ReadVoiceMode(c.mode, c.program, c.variant), ConversionError);
            // There is no setting to compare, and `c.programChange` must not be dereferenced when
            // empty.
            continue;
        }
        const VoiceSetting setting = ReadVoiceMode(c.mode, c.program, c.variant);
        EXPECT_EQ(setting.ProgramChangeMessage, *c.programChange);
        EXPECT_EQ(setting.NoteOnBase, c.noteOnBase);
    }
}

TEST(ReadVoiceMode, PitchStepsBecomeNotes)
{
    const std::uint32_t base = ReadVoiceMode(VoiceMode::Miku, "00", DrumVariant::Fixed).NoteOnBase;
    // Taking 256 from the packed value lowers the note byte by one: 0x60 - 24 = 0x48. This holds
    // up to 96 steps; one more would borrow from the velocity.
    EXPECT_EQ(hexBytes(shortMessageBytes(base - 0 * 256)), "90 60 64");
    EXPECT_EQ(hexBytes(shortMessageBytes(base - 24 * 256)), "90 48 64");
    EXPECT_EQ(hexBytes(shortMessageBytes(base - 60 * 256)), "90 24 64");
}

class MidiLinkTest : public ::testing::Test {
protected:
    // Declared before the output and the link, which both use it, so it is also destroyed last.
    VirtualPacer pacer;
    RecordingMidiOut out{[this] { return pacer.now(); }};
    MidiLink link{out, pacer};
};

TEST_F(MidiLinkTest, SendSysExSendsTheBufferAndWaits100ms)
{
    // Opened on the output directly, since `link.connect` would add its own control changes and
    // its wait.
    out.open(0);
    link.writeLyric(0x7A);
    link.SendSysEx(kLyricMessageLength);
    link.sendShort(0x644890);
    EXPECT_EQ(out.messages, (std::vector<Message>{{0, "F0 43 79 09 11 0A 00 7A F7"}, {100, "90 48 64"}}));
}

TEST_F(MidiLinkTest, SendersLeaveTheRestOfTheSharedBufferAlone)
{
    auto buffer = link.sysExBuffer();
    // The first byte past the nine of a lyric message.
    buffer[9] = 0x55;
    link.writeLyric(0x01);
    EXPECT_EQ(buffer[9], 0x55);
}

TEST_F(MidiLinkTest, ConnectResetsClosesOpensSettlesAndZeroesEffects)
{
    link.connect(1);
    link.connect(0);
    EXPECT_EQ(out.portCalls, (std::vector<std::string>{"reset", "close", "open 1", "reset", "close", "open 0"}));
    // Each connect waits 100 ms after opening before it sets controllers 91 (5B), 93 (5D) and 1 to
    // 0; the second starts at 100, so its messages come at 200.
    EXPECT_EQ(out.messages, (std::vector<Message>{{100, "B0 5B 00"}, {100, "B0 5D 00"}, {100, "B0 01 00"},
                                                  {200, "B0 5B 00"}, {200, "B0 5D 00"}, {200, "B0 01 00"}}));
}

TEST_F(MidiLinkTest, WithoutAnOpenPortSendsAreLostButTimingStays)
{
    link.connect(0);
    link.disconnect();
    const double before = pacer.now();
    link.writeLyric(0x05);
    link.SendSysEx(kLyricMessageLength);
    EXPECT_EQ(pacer.now(), before + 100);
    // The three are the control changes from `connect`; the lyric added none.
    EXPECT_EQ(out.messages.size(), 3u);
}

}  // namespace
}  // namespace pomelux
