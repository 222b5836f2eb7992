/*
 * Turns incoming keyboard messages into sung syllables and notes. A message is queued while the
 * hold is on; otherwise it is sorted by status into key, pedal or plain pass-through handling, and
 * the results leave through the MIDI output. Keys down and note-offs kept by the pedal are
 * separate lists, and a note-off moves from the first to the second when its key ends under the
 * pedal. The arrival time travels beside the due time because only the recorder needs it.
 */
#include "keys/keyboard_singer.h"

#include "keys/score_recorder.h"
#include "midi/lyric_message.h"
#include "midi/short_message.h"
#include "perform/performance_observer.h"
#include "score/score.h"
#include "timing/pacer.h"

#include <algorithm>
#include <utility>

namespace pomelux {

namespace {

constexpr int kSingingChannel = 1;
constexpr std::uint8_t kSustainPedal = 64;
constexpr std::uint8_t kPedalDownFrom = 64;

// The first data byte starts at bit 8 and the second at bit 16: 0x403C90 gives 0x3C and 0x40.
std::uint8_t data1(std::uint32_t packed) { return (packed >> 8) & 0x7F; }
std::uint8_t data2(std::uint32_t packed) { return (packed >> 16) & 0x7F; }

// What ends a key's note, whatever the Score or the controls say by then.
std::uint32_t noteOffOf(std::uint8_t key) { return packShort(channelStatus(kNoteOff, kSingingChannel), key, 0); }

}  // namespace

void KeyboardSinger::receive(std::uint32_t packed, DueTime arrived)
{
    if (m_held)
        m_queue.push_back({packed, arrived});
    else
        play(packed, arrived, arrived - kLiveLead);
}

void KeyboardSinger::hold(bool held)
{
    m_held = held;
    // The hold is tested again on each pass, so one set while a message plays leaves the rest
    // queued.
    while (!m_held && !m_queue.empty()) {
        const QueuedMessage message = m_queue.front();
        m_queue.pop_front();
        play(message.packed, message.arrived, m_pacer.timelineNow());
    }
}

void KeyboardSinger::letGo()
{
    const DueTime now = m_pacer.timelineNow();
    m_queue.clear();
    // These note-offs bypass the pedal check; those the pedal already kept follow when it is
    // raised below.
    for (const std::uint8_t key : std::exchange(m_sounding, {}))
        send(noteOffOf(key), now);
    pedal(false, now);
}

void KeyboardSinger::play(std::uint32_t packed, DueTime arrived, DueTime due)
{
    const std::uint8_t status = statusOf(packed);
    if (!isChannelStatus(status) || channelOf(status) != kSingingChannel) {
        send(packed, due);
        return;
    }
    const std::uint8_t kind = statusKind(status);
    // A note-on with velocity 0 is a release, so it falls through to the key-up branch.
    if (kind == kNoteOn && data2(packed) > 0)
        keyDown(data1(packed), data2(packed), arrived, due);
    else if (kind == kNoteOn || kind == kNoteOff)
        keyUp(data1(packed), arrived, due);
    else if (kind == kControlChange && data1(packed) == kSustainPedal)
        pedal(data2(packed) >= kPedalDownFrom, due);
    else
        send(packed, due);
}

void KeyboardSinger::keyDown(std::uint8_t key, std::uint8_t velocity, DueTime arrived, DueTime due)
{
    // The turn moves on even when inTurn is off, and the recorder gets its slot either way.
    const int slot = takeTurn();
    if (inTurn && slot > 0) {
        const auto lyric = LyricMessage(m_score.slot(slot).PhonemeCode);
        m_out.sendSysEx(lyric, due);
        m_observer.syllableSung(slot);
    }
    // A key struck again under the pedal sounds anew: its old note-off must not end the new note.
    std::erase(m_pedalHeld, noteOffOf(key));
    send(packShort(channelStatus(kNoteOn, kSingingChannel), key, velocity), due);
    // Only the new key stays in the list. With 60 held and 64 struck, 60 ends here, and its later
    // release finds nothing to erase and sends no second note-off.
    for (const std::uint8_t overtaken : std::exchange(m_sounding, {key}))
        endNote(noteOffOf(overtaken), due);
    if (m_recorder)
        m_recorder->keyDown(slot, key, arrived);
}

void KeyboardSinger::keyUp(std::uint8_t key, DueTime arrived, DueTime due)
{
    if (std::erase(m_sounding, key) > 0)
        endNote(noteOffOf(key), due);
    if (m_recorder)
        m_recorder->keyUp(key, arrived);
}

void KeyboardSinger::pedal(bool down, DueTime due)
{
    m_pedalDown = down;
    if (down)
        return;
    // Emptying the list as it is read means a repeated pedal-up sends nothing more.
    for (const std::uint32_t noteOff : std::exchange(m_pedalHeld, {}))
        send(noteOff, due);
}

void KeyboardSinger::endNote(std::uint32_t noteOff, DueTime due)
{
    if (m_pedalDown)
        m_pedalHeld.push_back(noteOff);
    else
        send(noteOff, due);
}

// With three syllables the turn runs 1, 2, 3, 1. An empty Score sets it to 0, so a Score filled
// later starts at slot 1.
int KeyboardSinger::takeTurn()
{
    const int count = m_score.count();
    // A Score emptied or shortened since the last key is sung from its first syllable.
    m_turn = count == 0 || m_turn >= count ? std::min(count, 1) : m_turn + 1;
    return m_turn;
}

void KeyboardSinger::send(std::uint32_t packed, DueTime due) { m_out.sendShort(packed, due); }

}  // namespace pomelux
