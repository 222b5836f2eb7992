#include "piano/piano_keys.h"

#include "piano/key_codes.h"

#include <iterator>

namespace pomelux {

namespace {

constexpr NoteKey kNoteKeyTable[] = {
    // key      semitones above C
    {keys::kZ, 0},
    {keys::kS, 1},
    {keys::kX, 2},
    {keys::kD, 3},
    {keys::kC, 4},
    {keys::kV, 5},
    {keys::kG, 6},
    {keys::kB, 7},
    {keys::kH, 8},
    {keys::kN, 9},
    {keys::kJ, 10},
    {keys::kM, 11},
    {keys::kK, 12},
};
static_assert(std::size(kNoteKeyTable) == 13);

// Position p puts Z on note 96 − 12p: "1" is the lowest octave, "5" the highest.
constexpr OctaveKey kOctaveKeyTable[] = {
    // key      octave bar position
    {keys::k1, 5},
    {keys::k2, 4},
    {keys::k3, 3},
    {keys::k4, 2},
    {keys::k5, 1},
};
static_assert(std::size(kOctaveKeyTable) == 5);

}  // namespace

std::span<const NoteKey> noteKeys() { return kNoteKeyTable; }
std::span<const OctaveKey> octaveKeys() { return kOctaveKeyTable; }

std::optional<int> noteKeySemitones(int code)
{
    for (const NoteKey& key : noteKeys())
        if (key.code == code)
            return key.semitones;
    return std::nullopt;
}

std::optional<int> octaveKeyPosition(int code)
{
    for (const OctaveKey& key : octaveKeys())
        if (key.code == code)
            return key.position;
    return std::nullopt;
}

}  // namespace pomelux
