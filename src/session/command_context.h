#pragma once

namespace pomelux {

class CommandGuard;
class EditSteps;
class LoopRunner;
class MidiLink;
class Pacer;
class PhraseBank;
struct MainState;

/// What every feature's commands share; the session owns each of them.
struct CommandContext {
    MainState& state;
    MidiLink& link;
    Pacer& pacer;
    PhraseBank& bank;
    CommandGuard& guard;
    LoopRunner& loops;
    EditSteps& edits;  // where an edit of the Score or the bank becomes an undoable step
};

}  // namespace pomelux
