#include "midi/lyric_message.h"
#include "support/jack_server.h"
#include "support/keyboard_desk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pomelux::test {
namespace {

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", byte);
        text += part;
    }
    return text;
}

std::string lyricOf(std::uint8_t code)
{
    const auto message = LyricMessage(code);
    return hex({message.begin(), message.end()});
}

class MidiKeyboard : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed (scripts/setup.sh --test installs jackd2)";
        server.emplace(GetParam());
        desk.emplace();
        ASSERT_TRUE(desk->connect());
    }

    std::optional<JackServer> server;
    std::optional<KeyboardDesk> desk;
};

// Keys from another program's JACK MIDI output into "Pomelux:入力" sing the Score in turn: each
// key's lyric and note-on reach the output's listener one period after the key came in; a key
// held while the next is pressed ends after the next has begun.
TEST_P(MidiKeyboard, KeysSingTheScoreInTurnOnePeriodAfterTheyCameIn)
{
    const std::vector<JackMidiSource::Event> events{
        {.cycle = 1, .offset = 7, .bytes = {0x90, 0x3C, 0x64}},   // か
        {.cycle = 3, .offset = 0, .bytes = {0x80, 0x3C, 0x40}},
        {.cycle = 5, .offset = 20, .bytes = {0x90, 0x3E, 0x50}},  // さ, held into
        {.cycle = 6, .offset = 3, .bytes = {0x90, 0x40, 0x60}},   // ら, legato
        {.cycle = 7, .offset = 0, .bytes = {0x80, 0x3E, 0x40}},
        {.cycle = 8, .offset = 1, .bytes = {0x80, 0x40, 0x40}},
        {.cycle = 9, .offset = 30, .bytes = {0x90, 0x41, 0x64}},  // か again
        {.cycle = 10, .offset = 0, .bytes = {0x80, 0x41, 0x40}},
    };
    const std::size_t before = desk->recorder.messages().size();
    const std::vector<KeyboardDesk::Key> keys = desk->play(events, 12);
    ASSERT_EQ(keys.size(), 4u);

    std::vector<std::string> heard;
    const auto messages = desk->recorder.messages();
    for (std::size_t k = before; k < messages.size(); ++k)
        heard.push_back(hex(messages[k].bytes));
    EXPECT_EQ(heard, (std::vector<std::string>{lyricOf(0x05), "90 3C 64", "80 3C 00", lyricOf(0x15), "90 3E 50",
                                                lyricOf(0x6F), "90 40 60", "80 3E 00", "80 40 00", lyricOf(0x05),
                                                "90 41 64", "80 41 00"}));

    const std::uint32_t period = desk->source.periodFrames();
    std::vector<double> latencies;
    for (const KeyboardDesk::Key& key : keys) {
        // At one frame; a window later than the period puts them at the first frames of the
        // cycles in which it sent them, the lyric never after its note.
        EXPECT_LE(key.lyricFrame, key.noteFrame) << "the lyric goes before its note";
        EXPECT_GE(key.noteFrame + 1, key.sourceFrame + period) << "never sooner than one period: frames keep the keys' spacing";
        latencies.push_back(desk->recorder.msBetween(key.sourceFrame, key.noteFrame));
    }
    // One period after the key when the window kept up; the performances' latency, which a key
    // must not wait for, would be ten milliseconds more on every key. A window late by a few
    // milliseconds on a busy machine only delays the keys it was late for.
    std::nth_element(latencies.begin(), latencies.begin() + 1, latencies.end());
    const double periodMs = desk->recorder.msBetween(0, period);
    const double halfLatencyMs = std::chrono::duration<double, std::milli>(kDeliveryLatency).count() / 2;
    EXPECT_LT(latencies[1], periodMs + halfLatencyMs)
        << "the second-best of four keys, at " << GetParam() << " frames a period";
}

INSTANTIATE_TEST_SUITE_P(Periods, MidiKeyboard, ::testing::Values(32, 1024),
                         [](const auto& test) { return std::to_string(test.param) + "Frames"; });

}  // namespace
}  // namespace pomelux::test
