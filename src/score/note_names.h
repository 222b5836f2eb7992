#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pomelux {

inline constexpr int kPitchSteps = 61;      // PitchStep 0..60
inline constexpr int kNoteNameEntries = 65; // the tables keep four empty entries past C1

/// The MIDI note a PitchStep sings: 0 is C6 (96), 60 is C1 (36).
constexpr int noteOfPitchStep(int pitchStep) { return 96 - pitchStep; }

using NoteNames = std::array<std::string, kNoteNameEntries>;

/// Letter names by PitchStep: "C6", "B5", … "C4" at 24, … "C1" at 60.
const NoteNames& NoteNameTable();
/// Solfege names by PitchStep: "ド6", "シ5", … "ド4" at 24, … "ド1" at 60.
const NoteNames& SolfegeNameTable();

/// How the names count octaves, said wherever they are shown: an octave above the common
/// convention that calls note 60 "C4".
inline constexpr std::string_view kNoteNamingRule = "C4 = ノート番号 72（523 Hz）";

}  // namespace pomelux
