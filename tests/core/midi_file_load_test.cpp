// A MIDI file read and scheduled on a thread of its own, from a directory of the test's own.

#include "files/file_store.h"
#include "support/large_smf.h"
#include "support/temporary_directory.h"
#include "tools/midi_file_load.h"
#include "tools/midi_file_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;

// Each test writes its input into `m_dir` and loads it by path, either directly with
// `loadMidiFile` or through a `MidiFileLoad`, which runs its loader on another thread.
class MidiFileLoadTest : public ::testing::Test {
protected:
    std::string write(const char* name, const Bytes& bytes) const
    {
        writeBytes(m_dir / name, bytes);
        return m_dir / name;
    }

    /// Waits for `load` to finish; the real clock only guards against a hang.
    static void waitFor(const MidiFileLoad& load)
    {
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!load.finished() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_TRUE(load.finished());
    }

    TemporaryDirectory m_dir;
};

TEST_F(MidiFileLoadTest, ReadsAndSchedulesAFileTellingHowFarItHasCome)
{
    const std::string path = write("large.mid", largeSmf(2'000'000));
    std::vector<double> shares;
    const MidiSchedule schedule = loadMidiFile(path, [&](double done) { shares.push_back(done); });
    // Integer division drops the half: 1,999,974 / 4 gives 499,993 messages.
    EXPECT_EQ(schedule.messages.size(), (2'000'000u - 26) / 4) << "every note-on";
    EXPECT_GT(shares.size(), 5u) << "each step reports";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    // Needed beside the sorted check, which a load that stopped reporting short of the end would
    // pass too.
    EXPECT_EQ(shares.back(), 1.0);
}

TEST_F(MidiFileLoadTest, AFileThatIsNoMidiFileIsAFileErrorNamingIt)
{
    // A Standard MIDI File begins with `MThd`; these bytes begin with `RIFF`, so the content
    // decides and not the `.mid` name.
    const std::string path = write("song.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'});
    try {
        loadMidiFile(path, {});
        FAIL() << "loaded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.reason(), "標準MIDIファイル（フォーマット0か1）として読めません");
        EXPECT_EQ(std::string(error.what()), path + ": not a Standard MIDI File");
    }
}

TEST_F(MidiFileLoadTest, RunsOnAThreadOfItsOwnAndHandsOverTheScheduleOrTheFailure)
{
    const std::string path = write("song.mid", kExportedSmf);
    std::thread::id loadedOn;
    MidiFileLoad load(path, [&](const std::string& name, const LoadProgress& progress) {
        loadedOn = std::this_thread::get_id();
        return loadMidiFile(name, progress);
    });
    waitFor(load);
    EXPECT_NE(loadedOn, std::this_thread::get_id());
    EXPECT_EQ(load.progress(), 1.0);
    EXPECT_EQ(load.take().messages.size(), 9u);

    MidiFileLoad missing(m_dir / "missing.mid");
    waitFor(missing);
    // A missing file does not make the constructor throw; the failure is kept and comes out of
    // `take()`.
    EXPECT_THROW(missing.take(), FileError);
}

TEST_F(MidiFileLoadTest, AnAbandonedLoadStopsAtItsNextReportAndIsJoined)
{
    // The mutex, the condition and both flags are declared outside the inner block because the
    // load's thread uses them until the load is destroyed at the end of that block.
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool stopped = false;
    {
        MidiFileLoad load("held.mid", [&](const std::string&, const LoadProgress& progress) {
            {
                std::lock_guard lock(mutex);
                started = true;
            }
            changed.notify_all();
            try {
                // Only an exception out of `progress` ends this loop.
                for (;;) {
                    progress(0.25);
                    std::this_thread::yield();
                }
            } catch (...) {
                std::lock_guard lock(mutex);
                stopped = true;
                throw;
            }
            // Never reached, but it gives the lambda its return type; without it the type would be
            // deduced as void.
            return MidiSchedule();
        });
        // Declared after `load`, so it is destroyed first and frees the mutex; were it still held,
        // the handler that sets `stopped` would block while the load's destructor waited to join.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return started; }));
    }
    std::lock_guard lock(mutex);
    EXPECT_TRUE(stopped) << "the load's report threw, and the thread was joined before it went";
}

}  // namespace
}  // namespace pomelux::test
