/*
 * Runs a song's performance against a recorder instead of a device and returns what it sent. The
 * recorder supplies both the output and the pacer, so messages and waits share one clock. Bank and
 * Score use different performances, each given controls that stop it from repeating.
 */
#include "audio_export/performance_recording.h"

#include "audio_export/timeline_recorder.h"
#include "bank/phrase_bank.h"
#include "files/smf_writer.h"
#include "midi/midi_link.h"
#include "perform/continuous_controls.h"
#include "perform/continuous_reading.h"
#include "perform/performance_controls.h"
#include "perform/performance_observer.h"
#include "perform/read_aloud.h"
#include "state/main_state.h"

namespace pomelux {

namespace {

// Passes every setting through live except repeatAll, which would keep the recording from ending.
// It holds a reference, so the controls must outlive it.
class OnePass : public ContinuousControls {
public:
    explicit OnePass(const ContinuousControls& controls) : m_controls(controls) {}
    int repeatCount(int phrase) const override { return m_controls.repeatCount(phrase); }
    bool limitToFive() const override { return m_controls.limitToFive(); }
    bool repeatAll() const override { return false; }
    int speedPosition() const override { return m_controls.speedPosition(); }

private:
    const ContinuousControls& m_controls;
};

class Once : public PerformanceControls {
public:
    bool repeat() const override { return false; }
    // Ignored, so that nothing in the performance can turn the repeat on.
    void setRepeat(bool) override {}
};

}  // namespace

std::optional<MessageTimeline> recordSong(const SongSource& source)
{
    const bool readsBank = syllableTotal(source.bank) > 0;
    if (!readsBank && source.score.count() == 0)
        return std::nullopt;
    TimelineRecorder recorder;
    MidiLink link(recorder.out(), recorder.pacer());
    // Port 0 is the recorder's only port.
    link.connect(0);
    // A state of its own: the performances write the voice and the flags into it.
    MainState state;
    state.score = source.score;
    PerformanceObserver unobserved;
    if (readsBank) {
        const OnePass onePass(source.continuous);
        runContinuousReading({state, link, recorder.pacer(), source.bank, onePass, source.voice, unobserved}, nullptr);
    } else {
        const Once once;
        runReadAloud({state, link, recorder.pacer(), source.slotControls, once, source.voice, unobserved}, nullptr);
    }
    return recorder.timeline();
}

}  // namespace pomelux
