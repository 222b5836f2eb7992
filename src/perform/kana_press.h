#pragma once

#include "midi/short_message.h"  // kPreviewNoteOn

#include <cstdint>

namespace pomelux {

class KanaControls;
class MidiLink;
class Pacer;
struct KanaKey;
struct MainState;

/// Sings the LyricMessage already in the shared buffer at note 72; the note keeps sounding.
void PreviewKana(MainState& state, MidiLink& link);

/// A kana button press: the Score takes the syllable, the display follows, the module sings it
/// for the preview length.
void pressKana(const KanaKey& key, MainState& state, MidiLink& link, Pacer& pacer, KanaControls& controls);

}  // namespace pomelux
