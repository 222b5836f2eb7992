/*
 * Feeds byte sequences to SmfReader::read and checks the parsed tracks, then passes the result to
 * tempoMapped and checks the timed messages. Two helpers flatten events and schedules to text, so
 * that a whole result is compared at once and a mismatch is readable. The inputs cover timing,
 * joining of system exclusive packets, track merging, refusal of malformed bytes, progress
 * callbacks and the upper limit on time.
 */
#include "files/smf_reader.h"
#include "support/recording_midi_out.h"
#include "midi/short_message.h"
#include "support/large_smf.h"
#include "support/smf_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace pomelux::test {
namespace {

using Kind = SmfEvent::Kind;

// What a schedule sends, as "ms: bytes".
std::vector<std::string> plays(const MidiSchedule& schedule)
{
    // System exclusive bytes are kept apart from the messages, so the nth such message in schedule
    // order takes the nth stored block. The counter therefore advances only on those messages, and
    // must end equal to the number of blocks.
    std::vector<std::string> texts;
    std::size_t sysEx = 0;
    for (const TimedMessage& message : schedule.messages) {
        char ms[32];
        // Three decimals of a millisecond show each microsecond, so rounding differences in the
        // mapping are visible.
        std::snprintf(ms, sizeof ms, "%.3f", static_cast<double>(message.microseconds()) / 1000.0);
        const std::span<const std::uint8_t> bytes = message.isSysEx() ? schedule.sysEx(sysEx++) : std::span<const std::uint8_t>();
        texts.push_back(std::string(ms) + ": " +
                        hexBytes(message.isSysEx() ? Bytes(bytes.begin(), bytes.end()) : shortMessageBytes(message.packed())));
    }
    EXPECT_EQ(sysEx, schedule.sysExEnds.size()) << "every system exclusive message is sent once";
    return texts;
}

// A track's events, as "tick kind bytes".
std::vector<std::string> eventsOf(const StandardMidiFile& file, std::size_t track)
{
    // Indexed by the numeric value of SmfEvent::Kind, so the names must stay in the order of its
    // enumerators.
    constexpr const char* kKinds[] = {"Channel", "SysEx", "Escape", "Meta"};
    std::vector<std::string> texts;
    SmfTrackReader reader = file.events(track);
    SmfEvent event;
    while (reader.next(event)) {
        std::string text = std::to_string(event.tick) + " " + kKinds[static_cast<int>(event.kind)];
        if (event.kind == Kind::Meta)
            text += " " + hexBytes({event.metaType}) + ":";
        // The bytes are copied into text before the next call to next() refills the same event.
        texts.push_back(text + " " + hexBytes(Bytes(event.bytes.begin(), event.bytes.end())));
    }
    return texts;
}

TEST(SmfReader, ReadsTheProgramsOwnExport)
{
    const StandardMidiFile file = SmfReader::read(kExportedSmf);
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.division, 96);
    ASSERT_EQ(file.tracks.size(), 2u);
    EXPECT_EQ(eventsOf(file, 0), std::vector<std::string>{"0 Meta 51: 07 A1 20"});
    EXPECT_EQ(file.tracks[0].endTick, 0u);
    const std::vector<std::string> second = eventsOf(file, 1);
    ASSERT_EQ(second.size(), 9u);
    EXPECT_EQ(second[0], "0 SysEx 43 79 09 11 0A 00 00 F7");
    EXPECT_EQ(second[8], "710 Channel 80 3C 00");
    EXPECT_EQ(file.tracks[1].endTick, 710u);

    std::vector<std::string> expected;
    for (const TimedText& message : kExportedSmfPlays) {
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.3f", message.ms);
        expected.push_back(std::string(ms) + ": " + message.bytes);
    }
    const MidiSchedule schedule = tempoMapped(file);
    EXPECT_EQ(plays(schedule), expected);
    // 710 ticks at 500,000 microseconds per 96 ticks make 3,697,916.67, which is rounded to the
    // nearest microsecond rather than cut off.
    EXPECT_EQ(schedule.endMicroseconds, 3697917);
}

TEST(SmfReader, RunningStatusRepeatsTheStatusBefore)
{
    // After 90 3C 64, the bytes 60 3E 64 are a delta of 96 and two data bytes under the same 90.
    // C1 takes one data byte, so 00 06 after it is a delta of 0 and a second program change. A
    // note-on with velocity 0 stays a note-on instead of becoming 80.
    const auto file = SmfReader::read(smfFile(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3E, 0x64, 0x00, 0x3C, 0x00,
                                                      0x00, 0xC1, 0x05, 0x00, 0x06, 0x00, 0xFF, 0x2F, 0x00}}));
    EXPECT_EQ(plays(tempoMapped(file)), (std::vector<std::string>{"0.000: 90 3C 64", "500.000: 90 3E 64",
                                                                  "500.000: 90 3C 00", "500.000: C1 05",
                                                                  "500.000: C1 06"}));
}

TEST(SmfReader, TempoChangesMapTicksToTime)
{
    // 120 bpm for a quarter, 60 bpm for the next, SMPTE-free; the second track's events between.
    const auto file = SmfReader::read(smfFile(
        1, 96,
        {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00},
         {0x30, 0x90, 0x3C, 0x64, 0x30, 0x80, 0x3C, 0x00, 0x30, 0x90, 0x3E, 0x64, 0x30, 0x80, 0x3E, 0x00, 0x00, 0xFF,
          0x2F, 0x00}}));
    // The tempo changes at tick 96, in the first track, yet governs the second. Ticks 48 and 96
    // fall at 250 and 500 ms; the following 48 ticks take 500 ms at the slower tempo, so tick 144
    // is at 1000 ms and tick 192 at 1500 ms.
    const MidiSchedule schedule = tempoMapped(file);
    EXPECT_EQ(plays(schedule), (std::vector<std::string>{"250.000: 90 3C 64", "500.000: 80 3C 00",
                                                         "1000.000: 90 3E 64", "1500.000: 80 3E 00"}));
    EXPECT_EQ(schedule.endMicroseconds, 1'500'000);
}

TEST(SmfReader, SmpteDivisionCountsTicksInFrames)
{
    // 25 frames a second, 40 ticks a frame: a millisecond a tick, whatever the tempo says.
    const auto file = SmfReader::read(smfFile(0, 0xE728, {{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x83, 0x60, 0x90,
                                                          0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}}));
    EXPECT_EQ(plays(tempoMapped(file)), std::vector<std::string>{"480.000: 90 3C 64"});
}

TEST(SmfReader, SystemExclusiveInBothFormsComesOutWhole)
{
    // The length after F0 does not count the F0 itself, which the reader puts back in front. An F7
    // event continues an unfinished message, but is an escape when none is open. The joined
    // message takes the time of its last packet, tick 96 or 500 ms, and the escaped 3C 64 yields
    // nothing because it has no status byte.
    const auto file = SmfReader::read(smfFile(0, 96, {{
        0x00, 0xF0, 0x05, 0x43, 0x79, 0x09, 0x11, 0xF7,  // whole
        0x00, 0xF0, 0x03, 0x43, 0x10, 0x4C,              // first packet ...
        0x60, 0xF7, 0x02, 0x00, 0xF7,                    // ... and the last
        0x00, 0xF7, 0x03, 0x90, 0x3C, 0x64,              // an escaped note-on
        0x00, 0xF7, 0x01, 0xF8,                          // an escaped clock
        0x00, 0xF7, 0x02, 0x3C, 0x64,                    // escaped bytes that are no message
        0x00, 0xFF, 0x2F, 0x00,
    }}));
    EXPECT_EQ(plays(tempoMapped(file)),
              (std::vector<std::string>{"0.000: F0 43 79 09 11 F7", "500.000: F0 43 10 4C 00 F7", "500.000: 90 3C 64",
                                        "500.000: F8"}));
}

TEST(SmfReader, MetaEventsAndChunksOfOtherTypesAreSkipped)
{
    Bytes bytes = smfFile(0, 96, {{0x00, 0xFF, 0x03, 0x02, 'h', 'i', 0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}});
    const Bytes alien = smfChunk("XYZW", {1, 2, 3});
    // Offset 14 is just behind the header chunk, 8 bytes of type and length plus 6 of data. The
    // foreign chunk has an odd length and no padding byte, so the reader must skip exactly the
    // declared three bytes to find the track.
    bytes.insert(bytes.begin() + 14, alien.begin(), alien.end());
    EXPECT_EQ(plays(tempoMapped(SmfReader::read(bytes))), std::vector<std::string>{"0.000: 90 3C 64"});
}

TEST(SmfReader, RefusesMalformedFiles)
{
    const Bytes endOfTrack{0x00, 0xFF, 0x2F, 0x00};
    Bytes truncated = kExportedSmf;
    // With its last byte gone, the final track chunk declares more data than the file holds.
    truncated.resize(truncated.size() - 1);
    Bytes shortHeader = smfFile(0, 96, {endOfTrack});
    // Byte 7 is the low byte of the header's length field, and byte 11 further down is the low
    // byte of its track count.
    shortHeader[7] = 5;
    Bytes tooFewTracks = smfFile(1, 96, {endOfTrack});
    tooFewTracks[11] = 2;
    // A track chunk of three bytes whose event needs a fourth: the next chunk's bytes are not its.
    Bytes pastItsChunk = smfFile(1, 96, {{0x00, 0x90, 0x3C}, endOfTrack});
    pastItsChunk[11] = 2;

    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each row is meant to break one rule. E928 gives a rate of 23, from E9 as a signed byte.
    // Deltas may take four bytes at most, and a final 83 has its continuation bit set with nothing
    // after it. F2 is refused even though its two data bytes are present.
    const Case cases[] = {
        {"empty", {}},
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"header alone, cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}},
        {"truncated chunk", truncated},
        {"header length 5", shortHeader},
        {"fewer tracks than declared", tooFewTracks},
        {"event past its chunk", pastItsChunk},
        {"format 2", smfFile(2, 96, {endOfTrack})},
        {"format 0 with two tracks", smfFile(0, 96, {endOfTrack, endOfTrack})},
        {"no tracks", smfFile(1, 96, {})},
        {"division 0", smfFile(0, 0, {endOfTrack})},
        {"SMPTE rate 23", smfFile(0, 0xE928, {endOfTrack})},
        {"data byte without status", smfFile(0, 96, {{0x00, 0x3C, 0x64}})},
        {"status inside a channel message", smfFile(0, 96, {{0x00, 0x90, 0x3C, 0x90}})},
        {"delta of five bytes", smfFile(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64}})},
        {"system exclusive past its chunk", smfFile(0, 96, {{0x00, 0xF0, 0x05, 0x43, 0xF7}})},
        {"meta past its chunk", smfFile(0, 96, {{0x00, 0xFF, 0x01, 0x7F, 'a'}})},
        {"tempo of two bytes", smfFile(0, 96, {{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0xFF, 0x2F, 0x00}})},
        {"system common message", smfFile(0, 96, {{0x00, 0xF2, 0x00, 0x00}})},
        {"delta at the end of the chunk", smfFile(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x83}})},
    };
    for (const Case& c : cases)
        EXPECT_THROW(SmfReader::read(c.bytes), SmfError) << c.what;
}

TEST(SmfReader, ATrackWithoutEndOfTrackEndsWithItsLastEvent)
{
    const auto file = SmfReader::read(smfFile(0, 96, {{0x60, 0x90, 0x3C, 0x64}}));
    // Without an end-of-track event the end tick is that of the last event, here 96, which maps to
    // 500,000 microseconds.
    EXPECT_EQ(file.tracks[0].endTick, 96u);
    EXPECT_EQ(tempoMapped(file).endMicroseconds, 500'000);
}

TEST(SmfReader, TracksMergeByTickThenByTrackThenInTheirOwnOrder)
{
    const auto file = SmfReader::read(smfFile(1, 96, {
        {0x00, 0xC0, 0x01, 0x60, 0xC0, 0x02, 0x00, 0xC0, 0x03},  // 0, 96, 96
        {0x00, 0xC1, 0x01, 0x30, 0xC1, 0x02, 0x30, 0xC1, 0x03},  // 0, 48, 96
        {0x60, 0xC2, 0x01, 0x00, 0xC2, 0x02},                    // 96, 96
    }));
    // Four sorts of order meet at tick 96: both events of track 0 come first and in file order,
    // then the one of track 1, then those of track 2. Program changes are used because their data
    // byte identifies each event.
    EXPECT_EQ(plays(tempoMapped(file)),
              (std::vector<std::string>{"0.000: C0 01", "0.000: C1 01", "250.000: C1 02", "500.000: C0 02",
                                        "500.000: C0 03", "500.000: C1 03", "500.000: C2 01", "500.000: C2 02"}));
}

// A track's system exclusive packets are joined while the other tracks' messages go out between them.
TEST(SmfReader, ASplitSystemExclusiveGoesOutWholeAmongTheOtherTracksMessages)
{
    const auto file = SmfReader::read(smfFile(1, 96, {
        {0x00, 0xF0, 0x02, 0x43, 0x10, 0x60, 0xF7, 0x02, 0x4C, 0x00, 0x60, 0xF7, 0x02, 0x7F, 0xF7},
        {0x30, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xF0, 0x02, 0x7E, 0xF7},
    }));
    // Track 0 opens its message at tick 0 and closes it at tick 192, so it goes out at 1000 ms.
    // The shorter one of track 1 starts later but is complete at tick 144, and so precedes it.
    // Joining has to be kept per track, or the two would mix.
    EXPECT_EQ(plays(tempoMapped(file)), (std::vector<std::string>{"250.000: 90 3C 64", "750.000: 80 3C 00",
                                                                  "750.000: F0 7E F7", "1000.000: F0 43 10 4C 00 7F F7"}));
}

TEST(SmfReader, ReadingAndMappingTellHowFarTheyHaveComeAndStopWhenToldTo)
{
    // Large enough that progress is reported more than twice in either phase.
    const Bytes bytes = largeSmf(1'000'000);
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase == 0 ? "read" : "mapped");
        std::vector<double> shares;
        const LoadProgress progress = [&](double done) { shares.push_back(done); };
        // In the mapping phase the read gets an empty LoadProgress, so that the collected shares
        // come from tempoMapped alone.
        const StandardMidiFile file = SmfReader::read(bytes, phase == 0 ? progress : LoadProgress());
        if (phase == 1)
            tempoMapped(file, progress);
        EXPECT_GT(shares.size(), 2u);
        // Shares may repeat but not fall; they start above 0 and finish at exactly 1.0.
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_GT(shares.front(), 0.0);
        EXPECT_EQ(shares.back(), 1.0);

        struct Abandoned {};
        // Throwing from the callback is how a caller stops the work, so the exception has to reach
        // the caller with its own type and not be turned into an SmfError.
        const LoadProgress abandon = [](double done) {
            if (done > 0.3)
                throw Abandoned();
        };
        // The casts to void give both branches of the conditional one type, as the two functions
        // return different ones.
        EXPECT_THROW(phase == 0 ? (void)SmfReader::read(bytes, abandon) : (void)tempoMapped(file, abandon), Abandoned);
    }
}

TEST(SmfReader, TimesBeyondThePackedLimitEndThere)
{
    // 0x0FFFFFFF ticks at 96 a quarter and a tempo of 16.7 s a quarter: about 1.5 years.
    const auto file = SmfReader::read(smfFile(0, 96, {{0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
                                                      0x90, 0x3C, 0x64}}));
    // The time is held at the limit while the message itself stays intact. The limit applies to
    // the schedule's end as well, so the end does not lie beyond the last message.
    const MidiSchedule schedule = tempoMapped(file);
    ASSERT_EQ(schedule.messages.size(), 1u);
    EXPECT_EQ(schedule.messages[0].microseconds(), SmfReader::kLongestMicroseconds);
    EXPECT_EQ(schedule.messages[0].packed(), packShort(0x90, 0x3C, 0x64));
    EXPECT_EQ(schedule.endMicroseconds, SmfReader::kLongestMicroseconds);
}

}  // namespace
}  // namespace pomelux::test
