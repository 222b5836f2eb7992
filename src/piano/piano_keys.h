#pragma once

#include <optional>
#include <span>

namespace pomelux {

/// One chromatic note key: Z plays C, K the C an octave above.
struct NoteKey {
    int code;       // Qt key code
    int semitones;  // above the octave's C
};

/// One octave key: the digit moves the octave bar to `position`.
struct OctaveKey {
    int code;  // Qt key code, main row and keypad alike
    int position;
};

/// The thirteen note keys, Z to K.
std::span<const NoteKey> noteKeys();
/// The five octave keys, 1 to 5.
std::span<const OctaveKey> octaveKeys();

/// Semitones above C of a note key; nullopt for any other key.
std::optional<int> noteKeySemitones(int code);
/// The octave bar position an octave key chooses; nullopt for any other key.
std::optional<int> octaveKeyPosition(int code);

}  // namespace pomelux
