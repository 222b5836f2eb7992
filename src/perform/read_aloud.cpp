/*
 * Plays the Score's slots as notes, in one pass or repeated. runReadAloud drives the passes;
 * singSlot plays one syllable and returns whether to go on, stop or cut the pass short. The flags
 * are read after a syllable's gap, so a request does not cut a sounding note.
 */
#include "perform/read_aloud.h"

#include "midi/lyric_message.h"
#include "midi/midi_link.h"
#include "midi/short_message.h"
#include "perform/performance_controls.h"
#include "perform/performance_observer.h"
#include "perform/serial_hooks.h"
#include "perform/syllable.h"
#include "score/slot_controls.h"
#include "state/main_state.h"
#include "timing/pacer.h"

namespace pomelux {

namespace {

enum class SyllableEnd { Next, Stop, Advance };

SyllableEnd singSlot(const ReadAloudContext& c, SerialHooks* hooks, int k)
{
    MainState& state = c.state;
    sendLyric(c.link, state.score.slot(k).PhonemeCode);
    c.observer.syllableSung(k);
    const VoiceSetting voice = readVoiceInto(state, c.voice);
    if (k > 1)
        processEventsKeepingLyric(c.pacer, c.link, [&] { return state.score.slot(k).PhonemeCode; });
    // Read after events were processed, so a change made there still moves this note.
    const int pitch = c.slotControls.pitch(k);
    if (hooks)
        hooks->SerialNoteOn(pitch, k == 1);
    c.link.sendShort(voice.ProgramChangeMessage);
    c.link.sendShort(performanceNoteOn(voice, pitch));
    c.pacer.wait(kReadAloudUnitMs * c.slotControls.length(k));
    c.link.sendShort(allNotesOff(1));
    if (hooks)
        hooks->SerialNoteOff();
    c.pacer.wait(kReadAloudUnitMs * c.slotControls.gap(k));
    c.pacer.processEvents();
    sendAllNotesOff(c.link);
    // Tested first, so a stop wins when both flags are set.
    if (state.flags.StopRequest)
        return SyllableEnd::Stop;
    return state.flags.PhraseAdvance ? SyllableEnd::Advance : SyllableEnd::Next;
}

}  // namespace

void runReadAloud(const ReadAloudContext& c, SerialHooks* hooks)
{
    const PerformanceScope performance(c.pacer);
    const PerformanceEndReport endReport(c.observer);
    LoopFlags& flags = c.state.flags;
    flags.StopRequest = false;
    for (;;) {
        // Cleared for each pass, while StopRequest is cleared once before the loop: a stop raised
        // while events run between passes is caught just below.
        flags.PhraseAdvance = false;
        if (flags.StopRequest)
            return;
        const int count = c.state.score.count();
        for (int k = 1; k <= count; ++k) {
            const SyllableEnd end = singSlot(c, hooks, k);
            if (end == SyllableEnd::Stop)
                return;
            // Leaves the pass only: the phrase gap is still waited and the repeat box still
            // decides.
            if (end == SyllableEnd::Advance)
                break;
        }
        c.pacer.wait(c.slotControls.phraseGap());
        if (!c.controls.repeat())
            return;
        c.pacer.processEvents();
    }
}

}  // namespace pomelux
