/*
 * Plays notes from computer keys. A press reads the voice, sends its program change, then moves
 * the octave, starts a note or sends All Notes Off; a started note's note-off is stored in m_held
 * under the key code. Each way of releasing takes that entry out and sends it, so a note ends on
 * the channel and pitch it began with, even if the voice or octave has changed since.
 */
#include "piano/keyboard_piano.h"

#include "midi/midi_link.h"
#include "midi/short_message.h"
#include "perform/syllable.h"
#include "perform/voice_source.h"
#include "piano/key_codes.h"
#include "piano/piano_controls.h"
#include "piano/piano_keys.h"
#include "score/note_names.h"
#include "state/main_state.h"

#include <algorithm>
#include <utility>

namespace pomelux {

namespace {

constexpr int kSemitonesPerOctave = 12;
constexpr std::uint8_t kNoteOffVelocity = 0x7F;

/// The note-off counterpart of a voice's note-on base: same channel and note, velocity 7F.
std::uint32_t noteOffBase(const VoiceSetting& voice)
{
    return packShort(channelStatus(kNoteOff, channelOf(statusOf(voice.NoteOnBase))), 0x60, kNoteOffVelocity);
}

std::uint32_t atPitchStep(std::uint32_t base, int pitchStep)
{
    return base - static_cast<std::uint32_t>(pitchStep) * 256;
}

// Inverts atPitchStep: a message on note 78 gives 96 − 78 = 18.
int pitchStepOf(std::uint32_t noteMessage) { return noteOfPitchStep(0) - static_cast<int>((noteMessage >> 8) & kDataMax); }

}  // namespace

VoiceSetting KeyboardPiano::readVoice()
{
    const VoiceSetting voice = m_voice.readVoice(DrumVariant::Numbered);
    m_state.ProgramChangeMessage = voice.ProgramChangeMessage;
    m_state.NoteOnBase = voice.NoteOnBase;
    return voice;
}

void KeyboardPiano::keyDown(const PianoKey& key)
{
    if (key.autoRepeat || !m_controls.pianoTicked())
        return;
    const VoiceSetting voice = readVoice();
    m_link.sendShort(voice.ProgramChangeMessage);
    if (const std::optional<int> position = octaveKeyPosition(key.code))
        m_controls.setOctavePosition(*position);
    if (const std::optional<int> semitones = noteKeySemitones(key.code)) {
        // Steps count down from the top note: position 2 with 6 semitones gives 24 − 6 = 18, note
        // 96 − 18 = 78. Positions 1 to 5 with 0 to 12 semitones keep the step within 0 to 60.
        const int pitchStep = kSemitonesPerOctave * m_controls.octavePosition() - *semitones;
        // A press whose release never reached the window: its note ends before the new one.
        if (const std::optional<std::uint32_t> stale = takeHeld(key.code))
            m_link.sendShort(*stale);
        m_link.sendShort(atPitchStep(voice.NoteOnBase, pitchStep));
        m_held.push_back({key.code, atPitchStep(noteOffBase(voice), pitchStep)});
        showNote(pitchStep);
    }
    if (key.code == keys::kSpace)
        sendAllNotesOff(m_link);
}

void KeyboardPiano::keyUp(const PianoKey& key)
{
    if (key.autoRepeat)
        return;
    // Taken before the tick is tested, so a note still held when the piano is switched off ends on
    // release.
    const std::optional<std::uint32_t> noteOff = takeHeld(key.code);
    if (!m_controls.pianoTicked()) {
        if (noteOff)
            m_link.sendShort(*noteOff);
        return;
    }
    VoiceSetting voice;
    try {
        voice = readVoice();
    } catch (...) {
        // The entry is already out of m_held, so the note-off must be sent before the exception
        // leaves, or the note would keep sounding.
        if (noteOff)
            m_link.sendShort(*noteOff);
        throw;
    }
    m_link.sendShort(voice.ProgramChangeMessage);
    if (noteOff) {
        m_link.sendShort(*noteOff);
        showNote(pitchStepOf(*noteOff));
    }
}

void KeyboardPiano::keyUpElsewhere(const PianoKey& key)
{
    if (key.autoRepeat)
        return;
    if (const std::optional<std::uint32_t> noteOff = takeHeld(key.code))
        m_link.sendShort(*noteOff);
}

void KeyboardPiano::releaseHeldKeys()
{
    // The list is emptied before the first send, so no entry is sent twice.
    for (const HeldKey& key : std::exchange(m_held, {}))
        m_link.sendShort(key.noteOff);
}

std::optional<std::uint32_t> KeyboardPiano::takeHeld(int code)
{
    const auto held =
        std::find_if(m_held.begin(), m_held.end(), [code](const HeldKey& key) { return key.code == code; });
    if (held == m_held.end())
        return std::nullopt;
    const std::uint32_t noteOff = held->noteOff;
    m_held.erase(held);
    return noteOff;
}

void KeyboardPiano::showNote(int pitchStep)
{
    const NoteNames& names = m_controls.solfegeTicked() ? SolfegeNameTable() : NoteNameTable();
    m_controls.showNote(names.at(static_cast<std::size_t>(pitchStep)));
}

}  // namespace pomelux
