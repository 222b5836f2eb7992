/*
 * Plays one schedule on a MIDI output from a thread of its own. After open() and play(), run()
 * sleeps until each message is due, sends it, then silences what still sounds and reports the
 * outcome. Stopping sets a request under the mutex, wakes the thread and joins it, so open() and
 * close() change the schedule and the port only after run() has returned.
 */
#include "tools/midi_file_player.h"

#include "midi/midi_out.h"
#include "midi/short_message.h"

namespace pomelux {

MidiFilePlayer::MidiFilePlayer(MidiOut& out, PlayerClock& clock) : m_out(out), m_clock(clock) {}

MidiFilePlayer::~MidiFilePlayer() { close(); }

std::string MidiFilePlayer::deviceName()
{
    const std::vector<std::string> names = m_out.portNames();
    return names.empty() ? std::string() : names.front();
}

void MidiFilePlayer::open(MidiSchedule schedule)
{
    // Must precede close(), which would end the run as Aborted; afterwards close() finds no thread
    // to join.
    endPlayback(Outcome::Superseded);
    close();
    m_schedule = std::move(schedule);
    m_out.portNames();  // device 0 of the list as it is now
    m_out.open(kDevice);
    m_open = true;
    ++m_playback;
}

void MidiFilePlayer::play()
{
    if (!m_open || playing())
        return;
    // A run that ended by itself leaves its thread joinable, and assigning over a joinable
    // std::thread terminates the program.
    if (m_thread.joinable())
        m_thread.join();
    const std::uint64_t playback = ++m_playback;
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = false;
        m_running = true;
    }
    m_thread = std::thread([this, playback] { run(playback); });
}

bool MidiFilePlayer::playing() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void MidiFilePlayer::stop() { endPlayback(Outcome::Aborted); }

void MidiFilePlayer::close()
{
    endPlayback(Outcome::Aborted);
    if (!m_open)
        return;
    m_out.reset();
    m_out.close();
    m_open = false;
    m_schedule = {};
    ++m_playback;
}

void MidiFilePlayer::endPlayback(Outcome outcome)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
        m_stopOutcome = outcome;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool MidiFilePlayer::sleepUntil(std::unique_lock<std::mutex>& lock, PlayerClock::Clock::time_point deadline)
{
    // Both conditions are tested again after each wake-up, since a wait can end early.
    while (!m_stopRequested && m_clock.now() < deadline)
        m_clock.waitUntil(m_wake, lock, deadline);
    return !m_stopRequested;
}

void MidiFilePlayer::run(std::uint64_t playback)
{
    std::unique_lock lock(m_mutex);
    const auto origin = m_clock.now();
    // Due times all count from one origin, so a late send does not delay the later ones: 500000 is
    // half a second after the start.
    auto at = [origin](std::int64_t microseconds) { return origin + std::chrono::microseconds(microseconds); };
    bool completed = true;
    std::size_t sysEx = 0;  // the schedule's next system exclusive message
    for (const TimedMessage& message : m_schedule.messages) {
        if (!sleepUntil(lock, at(message.microseconds()))) {
            completed = false;
            break;
        }
        const auto due = at(message.microseconds());
        if (message.isSysEx())
            m_out.sendSysEx(m_schedule.sysEx(sysEx++), due);
        else
            sendShort(message.packed(), due);
    }
    // Waits out the time after the last message; a stop during it still counts as a stop.
    if (completed)
        completed = sleepUntil(lock, at(m_schedule.endMicroseconds));
    const Outcome outcome = completed ? Outcome::Successful : m_stopOutcome;
    silence();
    m_running = false;
    // Released before the report, so that its handler can call playing(), which takes the same
    // mutex.
    lock.unlock();
    if (m_report)
        m_report(outcome, playback);
}

void MidiFilePlayer::sendShort(std::uint32_t packed, DueTime due)
{
    const std::uint8_t status = statusOf(packed);
    const auto note = static_cast<std::uint8_t>((packed >> 8) & kDataMax);
    const auto velocity = static_cast<std::uint8_t>(packed >> 16);
    const std::size_t channel = status & kChannelMask;
    // A note on with velocity 0 ends the note, as a note off does. Status 99 with note 60 marks
    // entry 9 × 128 + 60 = 1212.
    if (statusKind(status) == kNoteOn && velocity > 0)
        m_sounding[channel * 128 + note] = true;
    else if (statusKind(status) == kNoteOff || statusKind(status) == kNoteOn)
        m_sounding[channel * 128 + note] = false;
    m_out.sendShort(packed, due);
}

void MidiFilePlayer::silence()
{
    // A stop comes at any moment: what it ends is due when it comes.
    const DueTime now = m_clock.now();
    std::array<bool, 16> channels{};
    for (std::size_t i = 0; i < m_sounding.size(); ++i) {
        if (!m_sounding[i])
            continue;
        const auto channel = static_cast<std::uint8_t>(i / 128);
        m_out.sendShort(packShort(static_cast<std::uint8_t>(kNoteOff | channel), static_cast<std::uint8_t>(i % 128), 0), now);
        // Remembered so that only channels with a note ended here get the all-notes-off below.
        channels[channel] = true;
        m_sounding[i] = false;
    }
    for (int channel = 1; channel <= 16; ++channel)
        if (channels[static_cast<std::size_t>(channel - 1)])
            m_out.sendShort(allNotesOff(channel), now);
}

}  // namespace pomelux
