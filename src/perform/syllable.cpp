/*
 * Holds the steps of singing one syllable: sending the lyric, reading the voice, pitching the
 * note-on and silencing the channels.
 */
#include "perform/syllable.h"

#include "midi/lyric_message.h"
#include "midi/midi_link.h"
#include "midi/short_message.h"
#include "perform/voice_source.h"
#include "state/main_state.h"
#include "timing/pacer.h"

namespace pomelux {

void sendLyric(MidiLink& link, std::uint8_t phonemeCode)
{
    link.writeLyric(phonemeCode);
    link.SendSysEx(kLyricMessageLength);
}

VoiceSetting readVoiceInto(MainState& state, const VoiceSource& voices)
{
    const VoiceSetting voice = voices.readVoice(DrumVariant::Fixed);
    state.ProgramChangeMessage = voice.ProgramChangeMessage;
    state.NoteOnBase = voice.NoteOnBase;
    return voice;
}

std::uint32_t performanceNoteOn(const VoiceSetting& voice, int pitchStep)
{
    // The note number is the second byte, so 256 is one semitone: 0x644890 at step 3 becomes
    // 0x644590, note 69 instead of 72.
    return voice.NoteOnBase - static_cast<std::uint32_t>(pitchStep) * 256;
}

void sendAllNotesOff(MidiLink& link)
{
    for (int channel : {1, 2, 10})
        link.sendShort(allNotesOff(channel));
}

void processEventsKeepingLyric(Pacer& pacer, MidiLink& link, const std::function<std::uint8_t()>& phonemeCode)
{
    // A changed count is the sign that a handler sent a lyric of its own.
    const auto lyricsBefore = link.lyricsSent();
    pacer.processEvents();
    if (link.lyricsSent() != lyricsBefore)
        sendLyric(link, phonemeCode());
}

}  // namespace pomelux
