#pragma once

namespace pomelux {

struct MainState;
class MidiLink;
class Pacer;
class PerformanceControls;
class SerialHooks;
class SlotControls;
class VoiceSource;

/// Everything the read-aloud reads and drives; the controls are read live.
struct ReadAloudContext {
    MainState& state;
    MidiLink& link;
    Pacer& pacer;
    const SlotControls& slotControls;
    const PerformanceControls& controls;
    const VoiceSource& voice;
};

/// Sings the Score syllable after syllable, once or while "リピート" stays ticked, until
/// StopRequest. `hooks` mirror each note on the serial link (null: no serial output).
/// Throws when the voice cannot be read; every note is off by then.
void runReadAloud(const ReadAloudContext& context, SerialHooks* hooks);

}  // namespace pomelux
