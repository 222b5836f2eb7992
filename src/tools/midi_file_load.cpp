/*
 * Turns a MIDI file into a schedule in three steps, each filling its share of one progress value.
 * MidiFileLoad runs a loader on its own thread and passes its result or exception on through a
 * future. The progress callback also carries cancellation: once a stop is requested it throws,
 * which unwinds the loader.
 */
#include "tools/midi_file_load.h"

#include "files/disk_file_store.h"
#include "tools/midi_file_player.h"

#include <chrono>
#include <new>

namespace pomelux {

namespace {

/// Thrown through the loader when the load is no longer wanted.
struct Abandoned {};

/// The share of the whole load that each of its steps takes, by what they cost.
constexpr double kReadShare = 0.2;
constexpr double kCheckShare = 0.3;

// Maps a step's own 0 to 1 into its slice: the check at half reports 0.2 + 0.3 × 0.5 = 0.35. The
// result refers to `progress`, which must outlive it.
LoadProgress stepOf(const LoadProgress& progress, double from, double share)
{
    return [&progress, from, share](double done) { progress(from + share * done); };
}

}  // namespace

MidiSchedule loadMidiFile(const std::string& path, const LoadProgress& progress)
{
    const LoadProgress report = progress ? progress : LoadProgress([](double) {});
    std::vector<std::uint8_t> bytes =
        DiskFileStore::readRegularFile(path, MidiFilePlayer::kLargestFile, stepOf(report, 0, kReadShare));
    try {
        const StandardMidiFile file = SmfReader::read(std::move(bytes), stepOf(report, kReadShare, kCheckShare));
        return tempoMapped(file, stepOf(report, kReadShare + kCheckShare, 1 - kReadShare - kCheckShare));
    } catch (const SmfError& error) {
        throw FileError(path, error.what(), "標準MIDIファイル（フォーマット0か1）として読めません");
    } catch (const std::bad_alloc&) {
        throw FileError(path, "out of memory", "メモリが足りません");
    }
}

MidiFileLoad::MidiFileLoad(std::string path, const Loader& loader) : m_path(std::move(path))
{
    std::promise<MidiSchedule> result;
    m_result = result.get_future();
    m_thread = std::jthread([this, loader, result = std::move(result)](std::stop_token stop) mutable {
        const LoadProgress progress = [this, &stop](double done) {
            if (stop.stop_requested())
                throw Abandoned();
            m_progress = done;
        };
        try {
            result.set_value(loader(m_path, progress));
        } catch (...) {
            // Catches Abandoned too: an exception leaving the thread function would terminate the
            // program.
            result.set_exception(std::current_exception());
        }
    });
}

bool MidiFileLoad::finished() const { return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

// get() uses the future up, so neither this nor finished() may be called afterwards.
MidiSchedule MidiFileLoad::take() { return m_result.get(); }

}  // namespace pomelux
