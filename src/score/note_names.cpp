#include "score/note_names.h"

namespace pomelux {

namespace {

NoteNames buildTable(const std::array<const char*, 12>& pitchClasses)
{
    NoteNames table;
    for (int step = 0; step < kPitchSteps; ++step) {
        const int note = noteOfPitchStep(step);
        table[step] = std::string(pitchClasses[note % 12]) + std::to_string(note / 12 - 2);
    }
    return table;
}

}  // namespace

NoteNames buildNoteNameTable()
{
    return buildTable({"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"});
}

NoteNames buildSolfegeNameTable()
{
    return buildTable({"ド", "ド#", "レ", "レ#", "ミ", "ファ", "ファ#", "ソ", "ソ#", "ラ", "ラ#", "シ"});
}

}  // namespace pomelux
