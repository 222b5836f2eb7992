// The file player's engine on the real MIDI output and the steady clock, heard by a recorder on
// a JACK server with the dummy driver.
#include "devices/jack_midi_out.h"
#include "devices/system_midi_out.h"
#include "files/smf_reader.h"
#include "support/hang_guard.h"
#include "support/jack_server.h"
#include "support/midi_recorder.h"
#include "support/recording_midi_out.h"
#include "support/smf_bytes.h"
#include "tools/midi_file_player.h"

#include <gtest/gtest.h>

#include <optional>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;

// Loose: JACK delivers in the next cycle (0.67 ms), and a loaded machine may wake the player late.
constexpr double kGapToleranceMs = 25;

TEST(MidiPlayerOnJack, PlaysAnExportedFileInOrderAndOnTime)
{
    if (!JackServer::installed())
        GTEST_SKIP() << "jackd is not installed (scripts/setup.sh --test installs jackd2)";
    JackServer server;
    MidiRecorder recorder;
    // JACK alone, so that the recorder is output device 0 whatever ALSA has.
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(std::make_unique<JackMidiOut>());
    SystemMidiOut out(std::move(backends));
    SteadyPlayerClock clock;
    MidiFilePlayer player(out, clock);
    ASSERT_EQ(player.deviceName(), std::string(MidiRecorder::kClientName) + ":" + MidiRecorder::kPortName);

    HangGuard guard("playing a four-second file", 20s);
    player.open(tempoMapped(SmfReader::read(kExportedSmf)));
    std::this_thread::sleep_for(MidiRecorder::kSettle);
    player.play();
    ASSERT_TRUE(recorder.waitFor(kExportedSmfPlays.size(), 10s)) << recorder.messages().size() << " arrived";
    const auto heard = recorder.messages();
    ASSERT_EQ(heard.size(), kExportedSmfPlays.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(hexBytes(heard[i].bytes), kExportedSmfPlays[i].bytes) << i;
        const double gap = std::chrono::duration<double, std::milli>(heard[i].at - heard[0].at).count();
        EXPECT_NEAR(gap, kExportedSmfPlays[i].ms, kGapToleranceMs) << "message " << i;
    }
    player.close();
}

}  // namespace
}  // namespace pomelux::test
