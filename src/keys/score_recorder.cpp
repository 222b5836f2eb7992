/*
 * Turns key presses and releases into edits of a slot's pitch, length and gap. Without lengths
 * keyDown writes the pitch at once; with them it only queues the press and its pause, and keyUp
 * writes everything in one step. The last release is remembered to measure the next pause.
 */
#include "keys/score_recorder.h"

#include "perform/read_aloud.h"
#include "score/slot_controls.h"

#include <algorithm>
#include <chrono>

namespace pomelux {

namespace {

// Pitch position 0 is the voice's note-on base, note 96; each position is a semitone lower.
constexpr int kTopNote = 0x60;
constexpr int kOctave = 12;

int units(DueTime from, DueTime to)
{
    const double ms = std::chrono::duration<double, std::milli>(to - from).count();
    // Rounds to the nearest unit: 13 ms is 2.6 units and becomes 3. A negative time becomes 0.
    return std::max(0, static_cast<int>(ms / kReadAloudUnitMs + 0.5));
}

}  // namespace

int ScoreRecorder::pitchPosition(std::uint8_t note)
{
    int position = kTopNote - note;
    // Note 100 starts at -4 and folds to 8, the same pitch class an octave lower.
    while (position < 0)
        position += kOctave;
    while (position > SlotControls::kMaxPitchStep)
        position -= kOctave;
    return position;
}

void ScoreRecorder::keyDown(int slot, std::uint8_t note, DueTime at)
{
    if (!recording || slot < 1)
        return;
    if (!withLengths) {
        m_step([&] { m_controls.setPitch(slot, pitchPosition(note)); });
        return;
    }
    // Stays empty before the first release, so no gap is written then.
    std::optional<int> gap;
    if (m_lastUp)
        gap = at > *m_lastUp ? units(*m_lastUp, at) : 0;
    // A key pressed while another is held (legato) leaves no pause after that one.
    if (!m_pressed.empty())
        gap = 0;
    const int previousSlot = m_pressed.empty() ? m_lastSlot : m_pressed.back().slot;
    m_pressed.push_back({slot, note, at, previousSlot > 0 ? gap : std::nullopt, previousSlot});
}

void ScoreRecorder::keyUp(std::uint8_t note, DueTime at)
{
    const auto key = std::find_if(m_pressed.begin(), m_pressed.end(), [&](const PressedKey& k) { return k.note == note; });
    if (key == m_pressed.end())
        return;
    // Copied first, because the erase invalidates the iterator.
    const PressedKey pressed = *key;
    m_pressed.erase(key);
    m_lastSlot = pressed.slot;
    m_lastUp = at;
    m_step([&] {
        m_controls.setPitch(pressed.slot, pitchPosition(pressed.note));
        m_controls.setLength(pressed.slot, units(pressed.down, at));
        if (pressed.previousGap)
            m_controls.setGap(pressed.previousSlot, *pressed.previousGap);
    });
}

}  // namespace pomelux
