#include "perform/continuous_reading.h"

#include "bank/phrase_bank.h"
#include "midi/midi_link.h"
#include "midi/short_message.h"
#include "perform/continuous_controls.h"
#include "perform/performance_observer.h"
#include "perform/serial_hooks.h"
#include "perform/syllable.h"
#include "state/main_state.h"
#include "timing/pacer.h"

namespace pomelux {

namespace {

constexpr int kEndingMs = 500;

enum class Sung { Done, Stopped };

class Reading {
public:
    Reading(const ContinuousContext& context, SerialHooks* hooks) : c(context), m_hooks(hooks) {}

    void run()
    {
        const PerformanceScope performance(c.pacer);
        do {
            readVoiceInto(c.state, c.voice);
            for (int k = 1; k <= ContinuousControls::kRepeatedPhrases; ++k)
                for (int time = 1; time <= c.controls.repeatCount(k); ++time)
                    readPhrase(k, true);
            for (int k = ContinuousControls::kRepeatedPhrases + 1; k <= PhraseBank::kPhrases; ++k)
                if (!c.controls.limitToFive())
                    readPhrase(k, k < PhraseBank::kPhrases);
            c.pacer.processEvents();
        } while (!stopRequested() && c.controls.repeatAll());
        c.pacer.wait(kEndingMs);
    }

private:
    bool stopRequested() const { return c.state.flags.ContinuousStopRequest; }

    // One phrase, or one repetition of it; the count and the unit hold for all its syllables.
    void readPhrase(int k, bool phraseGapFollows)
    {
        const int count = c.bank.syllableCount(k);
        const int unitMs = continuousUnitMs(c.controls.speedPosition());
        if (count <= 0 || stopRequested())
            return;
        for (int r = 0; r < count; ++r)
            if (singRecord(k, r, unitMs) == Sung::Stopped)
                break;
        if (phraseGapFollows)
            c.pacer.wait(c.bank.phraseGap(k) * unitMs);
    }

    // Every field is read from the bank at the moment it is used: a registration or an erase
    // at the event-processing point changes what is sung.
    Sung singRecord(int k, int r, int unitMs)
    {
        const phrase& record = c.bank.entry(k)[static_cast<std::size_t>(r)];
        const VoiceSetting voice = readVoiceInto(c.state, c.voice);
        c.pacer.processEvents();
        if (stopRequested())
            return Sung::Stopped;
        sendLyric(c.link, record.PhonemeCode);
        c.observer.phraseSyllableSung(k, r);
        if (m_hooks)
            m_hooks->SerialNoteOn(record.PitchStep, true);
        c.link.sendShort(voice.ProgramChangeMessage);
        c.link.sendShort(performanceNoteOn(voice, record.PitchStep));
        c.pacer.wait(record.Duration * unitMs);
        c.link.sendShort(allNotesOff(1));
        if (m_hooks)
            m_hooks->SerialNoteOff();
        c.pacer.wait(record.Gap * unitMs);
        sendAllNotesOff(c.link);
        return Sung::Done;
    }

    const ContinuousContext& c;
    SerialHooks* m_hooks;
};

}  // namespace

void runContinuousReading(const ContinuousContext& context, SerialHooks* hooks)
{
    const PerformanceEndReport endReport(context.observer);
    try {
        Reading(context, hooks).run();
    } catch (...) {
        // A failure can come between a note-on and its All Notes Off (the serial link fails
        // after the note started): no note may be left sounding on the module.
        sendAllNotesOff(context.link);
        throw;
    }
}

}  // namespace pomelux
