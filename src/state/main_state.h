#pragma once

#include "midi/short_message.h"
#include "score/score.h"

#include <cstdint>

namespace pomelux {

/// The flags by which handlers ask a running loop to end or to move on.
struct LoopFlags {
    bool StopRequest = false;            // ends the read-aloud
    bool PhraseAdvance = false;          // cuts the read-aloud's current pass
    bool ContinuousStopRequest = false;  // ends continuous reading
    bool ReceiveActive = false;          // keeps the serial receive loop going
};

/// What the main window holds for every subsystem, for the whole run.
struct MainState {
    int SelectedPort = 0;
    std::uint32_t NoteOnBase = kPreviewNoteOn;
    std::uint32_t ProgramChangeMessage = 0;
    std::uint8_t PhonemeCode = 0;
    Score score;
    bool ReadingMode = false;
    LoopFlags flags;
};

}  // namespace pomelux
