#pragma once

#include <cstdint>
#include <vector>

namespace pomelux {

class PhraseBank;

/// The number of syllables stored in the bank, the sum of the ten phrases' counts (0..100).
int syllableTotal(const PhraseBank& bank);

/// The bank as a Standard MIDI File: format 1, 96 ticks per quarter note, a tempo track and a
/// track that sings every stored syllable once, phrase 1 first, one time unit to a tick (for a
/// bank without syllables, a track of its end alone).
/// Throws std::logic_error for a value no control can hold, rather than write a data byte above 7F.
std::vector<std::uint8_t> writeSmf(const PhraseBank& bank);

}  // namespace pomelux
