#pragma once

#include "midi/voice_mode.h"

#include <cstdint>
#include <functional>

namespace pomelux {

struct MainState;
class MidiLink;
class Pacer;
class VoiceSource;

/// The LyricMessage for `phonemeCode`, built in the shared buffer and sent with its 100 ms wait.
void sendLyric(MidiLink& link, std::uint8_t phonemeCode);

/// Reads the voice (fixed-drum variant) into the shared state and returns it. The syllable
/// plays with the returned setting: a kana preview run at an event-processing point rewrites
/// the shared note-on base, and must not move the syllable's pitch.
VoiceSetting readVoiceInto(MainState& state, const VoiceSource& voices);

/// The note-on of a PitchStep in a voice: the base less 256 per step.
std::uint32_t performanceNoteOn(const VoiceSetting& voice, int pitchStep);

/// All Notes Off on channels 1, 2 and 10, in that order.
void sendAllNotesOff(MidiLink& link);

/// An event-processing point between a syllable's lyric and its note-on. A handler that sent a
/// lyric of its own there (a kana preview) would make the module sing the wrong syllable, so
/// the syllable's lyric is sent again when that happened.
void processEventsKeepingLyric(Pacer& pacer, MidiLink& link, const std::function<std::uint8_t()>& phonemeCode);

}  // namespace pomelux
