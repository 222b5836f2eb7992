#pragma once

namespace pomelux {

struct MainState;
class MidiLink;
class Pacer;
class PerformanceControls;
class PerformanceObserver;
class SerialHooks;
class SlotControls;
class VoiceSource;

/// One time unit of a slot's length and gap.
inline constexpr int kReadAloudUnitMs = 5;

/// Everything the read-aloud reads and drives; the controls are read live.
struct ReadAloudContext {
    MainState& state;
    MidiLink& link;
    Pacer& pacer;
    const SlotControls& slotControls;
    const PerformanceControls& controls;
    const VoiceSource& voice;
    PerformanceObserver& observer;  // told of each syllable's lyric and of the end
};

/// Sings the Score syllable after syllable, once or while "リピート" stays ticked, until
/// StopRequest. `hooks` mirror each note on the serial link (null: no serial output).
/// Throws when the voice cannot be read; every note is off by then.
void runReadAloud(const ReadAloudContext& context, SerialHooks* hooks);

}  // namespace pomelux
