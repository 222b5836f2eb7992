#pragma once

#include "voice/syllable_bank.h"
#include "voice/vocal_modulation.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pomelux {

/// The singing voice of channel 1: the syllable last chosen by a LyricMessage, sung at a note's
/// pitch and velocity for as long as the note holds. Every member runs on the audio thread and
/// never allocates, locks or blocks.
class SingingVoice {
public:
    /// Each note's own wander of pitch and level follows from `seed` and the count of notes before it.
    SingingVoice(std::shared_ptr<const SyllableBank> bank, double sampleRate, std::uint32_t seed = 0);
    ~SingingVoice();
    SingingVoice(const SingingVoice&) = delete;
    SingingVoice& operator=(const SingingVoice&) = delete;

    /// The syllable of PhonemeCode `code` for the next note-on; a code the keyboard lacks is ignored.
    void selectSyllable(std::uint8_t code);
    /// Starts singing the chosen syllable at MIDI note `note` (60 is C4) and `velocity` 1..127.
    void noteOn(int note, int velocity);
    /// Ends the note with a short release if it is the one sounding.
    void noteOff(int note);
    /// All Notes Off, All Sound Off: ends whatever sounds with the same short release.
    void release();
    /// The vibrato and the pitch bend from here on, also for the note sounding.
    void setControls(const VocalControls& controls);
    /// Adds the next `frames` frames of the voice to both channels.
    void mix(float* left, float* right, std::size_t frames);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace pomelux
