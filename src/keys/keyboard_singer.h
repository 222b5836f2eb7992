#pragma once

#include "midi/midi_out.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace pomelux {

class Pacer;
class PerformanceObserver;
class Score;
class ScoreRecorder;

/// A MIDI keyboard sings the Score. With "歌詞を順に歌う" (`inTurn`) each key on channel 1 sings
/// the Score's next syllable, from the first again after the last: its LyricMessage, then the
/// key's note-on on channel 1. Unticked, the notes go out as played, in the module's current
/// lyric. Each key remembers the note-off its note needs and its release sends exactly that.
/// A key pressed while another is held moves on legato: the new lyric and note-on go out before
/// the held note's note-off, so that the module glides into the new syllable instead of
/// breaking off and starting again. The sustain pedal (CC64 on channel 1) holds note-offs
/// until it goes up; it is the singer's own, not the module's, so it is not passed on. Every
/// other message, of channel 1 or another, goes out unchanged.
class KeyboardSinger {
public:
    KeyboardSinger(MidiOut& out, const Pacer& pacer, const Score& score, PerformanceObserver& observer)
        : m_out(out), m_pacer(pacer), m_score(score), m_observer(observer)
    {
    }

    bool inTurn = true;

    /// Records the keys into the Score as they are sung; none when null.
    void setRecorder(ScoreRecorder* recorder) { m_recorder = recorder; }

    /// One whole message from the keyboard, which arrived at `arrived`. What it sends is due
    /// kLiveLead before that: the outputs that schedule add kDeliveryLatency to every due time,
    /// for the performances' sake, which a key played live must not wait for. So it goes out one
    /// period after it came in, keeping the keys' spacing, or at once when this thread came to
    /// it later than that.
    void receive(std::uint32_t packed, DueTime arrived);
    static constexpr auto kLiveLead = kDeliveryLatency;

    /// While a performance or the serial receive loop runs, input waits in a queue; releasing
    /// the hold plays the queue in the order it came, due now, then input goes straight through
    /// again. The recorder still hears each key at the time it was played.
    void hold(bool held);
    bool held() const { return m_held; }

    /// The next key sings the Score's first syllable.
    void restart() { m_turn = 0; }

    /// The keyboard has gone (disconnected, lost): the notes it left sounding end now, the pedal
    /// comes up and what the hold kept is forgotten.
    void letGo();

private:
    struct QueuedMessage {
        std::uint32_t packed;
        DueTime arrived;
    };

    /// `arrived` is when the key was played, `due` when what it sends is due.
    void play(std::uint32_t packed, DueTime arrived, DueTime due);
    void keyDown(std::uint8_t key, std::uint8_t velocity, DueTime arrived, DueTime due);
    void keyUp(std::uint8_t key, DueTime arrived, DueTime due);
    void pedal(bool down, DueTime due);
    /// A note-off now, or when the pedal goes up.
    void endNote(std::uint32_t noteOff, DueTime due);
    /// The slot the next key sings (1..count), moving the turn on; 0 for an empty Score.
    int takeTurn();
    void send(std::uint32_t packed, DueTime due);

    MidiOut& m_out;
    const Pacer& m_pacer;
    const Score& m_score;
    PerformanceObserver& m_observer;
    ScoreRecorder* m_recorder = nullptr;
    int m_turn = 0;  // the slot sung last
    std::vector<std::uint8_t> m_sounding;  // keys down, each ended by its own note-off
    bool m_pedalDown = false;
    std::vector<std::uint32_t> m_pedalHeld;  // note-offs waiting for the pedal
    bool m_held = false;
    std::deque<QueuedMessage> m_queue;
};

}  // namespace pomelux
