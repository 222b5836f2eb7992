#pragma once

namespace pomelux {

struct MainState;
class ContinuousControls;
class MidiLink;
class Pacer;
class PerformanceObserver;
class PhraseBank;
class SerialHooks;
class VoiceSource;

/// One time unit at the speed bar's position (0..7): 10 − position milliseconds.
constexpr int continuousUnitMs(int speedPosition) { return 10 - speedPosition; }

/// Everything continuous reading reads and drives; the bank and the controls are read live.
struct ContinuousContext {
    MainState& state;
    MidiLink& link;
    Pacer& pacer;
    const PhraseBank& bank;
    const ContinuousControls& controls;
    const VoiceSource& voice;
    PerformanceObserver& observer;  // told of each record's lyric and of the end
};

/// Sings phrases 1..10 of the bank with their repeat counts, pass after pass while the panel's
/// "リピート" stays ticked, until ContinuousStopRequest; then waits the 500 ms ending.
/// Throws when the voice cannot be read or the serial link fails, after ending every note.
void runContinuousReading(const ContinuousContext& context, SerialHooks* hooks);

}  // namespace pomelux
