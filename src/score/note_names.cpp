/*
 * Builds the letter and solfege tables with one routine, each on the first call of its accessor,
 * which returns the same table from then on.
 */
#include "score/note_names.h"

namespace pomelux {

namespace {

NoteNames buildTable(const std::array<const char*, 12>& pitchClasses)
{
    NoteNames table;
    for (int step = 0; step < kPitchSteps; ++step) {
        const int note = noteOfPitchStep(step);
        // Step 24 is note 72: 72 % 12 picks entry 0, "C", and 72 / 12 - 2 gives 4, so "C4".
        table[static_cast<std::size_t>(step)] =
            std::string(pitchClasses[static_cast<std::size_t>(note % 12)]) + std::to_string(note / 12 - 2);
    }
    return table;
}

}  // namespace

const NoteNames& NoteNameTable()
{
    static const NoteNames table = buildTable({"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"});
    return table;
}

const NoteNames& SolfegeNameTable()
{
    static const NoteNames table =
        buildTable({"ド", "ド#", "レ", "レ#", "ミ", "ファ", "ファ#", "ソ", "ソ#", "ラ", "ラ#", "シ"});
    return table;
}

}  // namespace pomelux
