/*
 * Sounds one kana when its button is pressed: the shared code and the Score change first, then the
 * lyric is written, sent and played.
 */
#include "perform/kana_press.h"

#include "midi/lyric_message.h"
#include "midi/midi_link.h"
#include "midi/short_message.h"
#include "perform/kana_controls.h"
#include "score/kana_table.h"
#include "state/main_state.h"
#include "timing/pacer.h"

namespace pomelux {

void PreviewKana(MainState& state, MidiLink& link)
{
    state.NoteOnBase = kPreviewNoteOn;
    link.SendSysEx(kLyricMessageLength);
    link.sendShort(state.NoteOnBase);
}

void pressKana(const KanaKey& key, MainState& state, MidiLink& link, Pacer& pacer, KanaControls& controls)
{
    state.PhonemeCode = key.code;
    state.score.enter(key.kana, key.code, state.ReadingMode);
    controls.showScore(state.score.displayText());
    // Must come before PreviewKana, which sends whatever the shared buffer holds.
    link.writeLyric(state.PhonemeCode);
    PreviewKana(state, link);
    // PreviewKana leaves the note on; the send after this wait ends it.
    pacer.wait(controls.previewLength());
    link.sendShort(allNotesOff(1));
}

}  // namespace pomelux
