/*
 * Plays small files through `MidiFilePlayer` against a virtual clock and an output that records
 * messages with their times, then compares the record with the expected times and bytes. A file
 * goes from raw bytes through the reader and the tempo map into the player. The end of a playback
 * comes back through a callback that appends to `reports` under a mutex, and the tests wait on
 * that list before they read what was played. To catch a playback midway, the clock is given a
 * limit and the test waits until the player is parked there.
 */
#include "files/smf_reader.h"
#include "support/hang_guard.h"
#include "support/recording_midi_out.h"
#include "support/smf_bytes.h"
#include "support/virtual_player_clock.h"
#include "tools/midi_file_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;
using Message = RecordingMidiOut::Message;
using Outcome = MidiFilePlayer::Outcome;

// Real time is only a hang guard here: on the virtual clock a playback takes microseconds.
constexpr auto kWithin = 10s;

struct Report {
    Outcome outcome;
    std::uint64_t playback;
    bool operator==(const Report&) const = default;
};

class MidiFilePlayerTest : public ::testing::Test {
protected:
    MidiFilePlayerTest()
    {
        player.onEnd([this](Outcome outcome, std::uint64_t playback) {
            std::lock_guard lock(mutex);
            reports.push_back({outcome, playback});
            reported.notify_all();
        });
    }

    void open(const Bytes& bytes) { player.open(tempoMapped(SmfReader::read(bytes))); }

    /// Waits until `count` playbacks have reported.
    std::vector<Report> waitForReports(std::size_t count)
    {
        // An EXPECT rather than an ASSERT, because a function that returns a value cannot use
        // ASSERT; after a timeout the shorter list comes back.
        std::unique_lock lock(mutex);
        EXPECT_TRUE(reported.wait_for(lock, kWithin, [&] { return reports.size() >= count; }));
        return reports;
    }

    void parkAt(double ms)
    {
        // Set before `play()`, or the playback could run past `ms` before the limit took hold.
        clock.setLimit(ms);
        player.play();
        ASSERT_TRUE(clock.waitUntilParked(kWithin));
    }

    std::vector<Message> expectedPass(double startMs) const
    {
        std::vector<Message> pass;
        for (const TimedText& message : kExportedSmfPlays)
            pass.push_back({startMs + message.ms, message.bytes});
        return pass;
    }

    HangGuard guard{"the player test"};
    // The output's time source and the player both refer to the clock, so it must be declared
    // before them and outlive them.
    VirtualPlayerClock clock;
    RecordingMidiOut out{[this] { return clock.ms(); }};
    MidiFilePlayer player{out, clock};
    std::mutex mutex;
    std::condition_variable reported;
    std::vector<Report> reports;
};

TEST_F(MidiFilePlayerTest, PlaysEveryMessageAtItsTempoMappedTimeOnDeviceZero)
{
    open(kExportedSmf);
    EXPECT_EQ(out.portCalls, std::vector<std::string>{"open 0"});
    player.play();
    EXPECT_EQ(waitForReports(1), (std::vector<Report>{{Outcome::Successful, player.currentPlayback()}}));
    EXPECT_EQ(out.messages, expectedPass(0)) << "every note ended in the file: nothing more to silence";
    ASSERT_FALSE(out.dues.empty());
    // `dues` are on the clock's own time scale, so the offset is taken from the first message: one
    // listed at 0 ms and due at 250 would put the origin at 250, and the whole pass is shifted by
    // that.
    const double origin = out.dues.front() - expectedPass(0).front().ms;
    std::vector<double> deadlines;
    for (const Message& message : expectedPass(origin))
        deadlines.push_back(message.ms);
    EXPECT_THAT(out.dues, ::testing::Pointwise(::testing::DoubleNear(1e-6), deadlines))
        << "each message is due at its own deadline";
    EXPECT_EQ(clock.ms(), kExportedSmfEndsMs);
    EXPECT_FALSE(player.playing());
}

TEST_F(MidiFilePlayerTest, PlayingAgainAtTheEndStartsTheFileOverFromThere)
{
    open(kExportedSmf);
    player.play();
    waitForReports(1);
    player.rewind();
    player.play();
    waitForReports(2);
    std::vector<Message> expected = expectedPass(0);
    const std::vector<Message> second = expectedPass(kExportedSmfEndsMs);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(out.messages.size(), expected.size());
    // Bounded by both sizes, since a mismatch above does not stop the test.
    for (std::size_t i = 0; i < expected.size() && i < out.messages.size(); ++i) {
        EXPECT_NEAR(out.messages[i].ms, expected[i].ms, 1e-9) << i;
        EXPECT_EQ(out.messages[i].bytes, expected[i].bytes) << i;
    }
}

// With 96 ticks to the quarter and the default 500 ms per quarter, the delta `83 60` is 3 * 128 +
// 96 = 480 ticks, or 2500 ms. Stopping at 1000 ms therefore comes before the file's own note-off.
// The player has to send one itself, and another for channel 10, in the order the notes began;
// channel 2 gets nothing because its note is already over.
TEST_F(MidiFilePlayerTest, StopSilencesTheNotesItStartedThenTheirChannels)
{
    // Notes on channels 1 and 10 sounding, one on channel 2 already ended by velocity 0.
    open(smfFile(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x00, 0x99, 0x24, 0x64, 0x00, 0x91, 0x40, 0x64, 0x00, 0x91, 0x40, 0x00,
                          0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
    parkAt(1000);
    player.stop();
    EXPECT_EQ(waitForReports(1), (std::vector<Report>{{Outcome::Aborted, player.currentPlayback()}}));
    EXPECT_EQ(out.messages, (std::vector<Message>{{0, "90 3C 64"},
                                                  {0, "99 24 64"},
                                                  {0, "91 40 64"},
                                                  {0, "91 40 00"},
                                                  {1000, "80 3C 00"},
                                                  {1000, "89 24 00"},
                                                  {1000, "B0 7B 00"},
                                                  {1000, "B9 7B 00"}}));
}

TEST_F(MidiFilePlayerTest, TheEndOfTheFileSilencesWhatTheFileLeftSounding)
{
    // The end comes 0x60 = 96 ticks in, one quarter, hence 500 ms.
    open(smfFile(0, 96, {{0x00, 0x92, 0x3C, 0x64, 0x60, 0xFF, 0x2F, 0x00}}));
    player.play();
    EXPECT_EQ(waitForReports(1).front().outcome, Outcome::Successful);
    EXPECT_EQ(out.messages, (std::vector<Message>{{0, "92 3C 64"}, {500, "82 3C 00"}, {500, "B2 7B 00"}}));
}

TEST_F(MidiFilePlayerTest, OpeningAnotherFileSupersedesThePlaybackAndSilencesIt)
{
    open(kExportedSmf);
    parkAt(600);
    // Taken before the second `open`, which changes the current number.
    const std::uint64_t first = player.currentPlayback();
    open(smfFile(0, 96, {{0x00, 0xFF, 0x2F, 0x00}}));
    const std::vector<Report> ended = waitForReports(1);
    EXPECT_EQ(ended, (std::vector<Report>{{Outcome::Superseded, first}}));
    EXPECT_NE(player.currentPlayback(), first) << "the report is about the file before";
    EXPECT_EQ(out.messages.back(), (Message{600, "B0 7B 00"}));
    EXPECT_EQ(out.messages[out.messages.size() - 2], (Message{600, "80 4A 00"}));
    EXPECT_EQ(out.portCalls, (std::vector<std::string>{"open 0", "reset", "close", "open 0"}));
}

TEST_F(MidiFilePlayerTest, CloseEndsThePlaybackAndFreesTheDevice)
{
    open(kExportedSmf);
    parkAt(100);
    player.close();
    EXPECT_EQ(waitForReports(1).front().outcome, Outcome::Aborted);
    EXPECT_EQ(out.portCalls, (std::vector<std::string>{"open 0", "reset", "close"}));
    EXPECT_FALSE(player.isOpen());
    player.play();
    EXPECT_FALSE(player.playing()) << "nothing to play without a file";
}

TEST_F(MidiFilePlayerTest, NamesDeviceZero)
{
    EXPECT_EQ(player.deviceName(), "NSX-39 MIDI 1");
    out.ports.clear();
    EXPECT_EQ(player.deviceName(), "");
}

}  // namespace
}  // namespace pomelux::test
