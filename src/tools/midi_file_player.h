#pragma once

#include "files/smf_reader.h"
#include "midi/midi_out.h"
#include "tools/player_clock.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pomelux {


/// Plays a tempo-mapped file on a thread of its own, through its own MidiOut on output device 0.
/// Every playback ends with a report of its outcome; stop and the end of the file both silence
/// every note that still sounds.
class MidiFilePlayer {
public:
    static constexpr int kDevice = 0;
    /// The largest file opened. A schedule keeps eight bytes for each message, which takes two
    /// bytes of the file at the least: at most four times the file, five while it is made.
    static constexpr std::size_t kLargestFile = std::size_t{128} << 20;

    enum class Outcome {
        Successful,  // played to the end of the file
        Superseded,  // another file was opened meanwhile
        Aborted,     // stopped, rewound or closed
    };
    /// Runs on the player's thread once a playback has ended and its notes are silent; it must
    /// not call the player (the dialog queues it to its own thread). `playback` names the
    /// playback that ended.
    using EndReport = std::function<void(Outcome outcome, std::uint64_t playback)>;

    MidiFilePlayer(MidiOut& out, PlayerClock& clock);
    /// Stops and closes.
    ~MidiFilePlayer();
    MidiFilePlayer(const MidiFilePlayer&) = delete;
    MidiFilePlayer& operator=(const MidiFilePlayer&) = delete;

    void onEnd(EndReport report) { m_report = std::move(report); }

    /// The name of output device 0, empty when there is none.
    std::string deviceName();

    /// Closes the file open before (a playback of it ends as superseded), then opens device 0
    /// for `schedule`.
    void open(MidiSchedule schedule);
    /// Plays the open file from its beginning; does nothing without a file or while playing.
    void play();
    /// Ends the playback; the next play starts at the beginning.
    void stop();
    void rewind() { stop(); }
    /// Stops, resets and closes the device, and forgets the file.
    void close();

    bool isOpen() const { return m_open; }
    bool playing() const;
    /// The latest playback, or the file's opening or closing if that came later: a report about
    /// any other playback is out of date.
    std::uint64_t currentPlayback() const { return m_playback; }

private:
    void endPlayback(Outcome outcome);
    void run(std::uint64_t playback);
    /// False when told to stop first.
    bool sleepUntil(std::unique_lock<std::mutex>& lock, PlayerClock::Clock::time_point deadline);
    void sendShort(std::uint32_t packed, DueTime due);
    void silence();

    MidiOut& m_out;
    PlayerClock& m_clock;
    EndReport m_report;
    MidiSchedule m_schedule;
    bool m_open = false;
    std::uint64_t m_playback = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;  // guarded by m_mutex
    Outcome m_stopOutcome = Outcome::Aborted;
    bool m_running = false;

    std::array<bool, 16 * 128> m_sounding{};  // channel × note, the player's thread only
    std::thread m_thread;
};

}  // namespace pomelux
