#pragma once

#include "files/load_progress.h"
#include "files/smf_reader.h"

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace pomelux {

/// The MIDI file at `path` as a schedule, telling `progress` how far it has come: a regular file
/// of at most MidiFilePlayer::kLargestFile bytes holding a Standard MIDI File of format 0 or 1.
/// Anything else is a FileError that names the file and the reason.
MidiSchedule loadMidiFile(const std::string& path, const LoadProgress& progress);

/// One MIDI file read and scheduled on a thread of its own, so that the window waiting for it
/// stays responsive and can show how far it has come. The thread touches nothing but the load.
/// Destroying the load abandons it: the thread stops at its next report of progress and is joined.
class MidiFileLoad {
public:
    using Loader = std::function<MidiSchedule(const std::string& path, const LoadProgress& progress)>;

    explicit MidiFileLoad(std::string path, const Loader& loader = loadMidiFile);

    const std::string& path() const { return m_path; }
    /// The share done, from 0 to 1.
    double progress() const { return m_progress; }
    bool finished() const;
    /// Once finished: the schedule, or the load's failure thrown.
    MidiSchedule take();

private:
    std::string m_path;
    std::atomic<double> m_progress = 0;
    std::future<MidiSchedule> m_result;
    std::jthread m_thread;  // last: it starts once the rest exists, and goes first
};

}  // namespace pomelux
