#pragma once

#include "piano/keyboard_piano.h"
#include "session/command_context.h"

namespace pomelux {

class PianoControls;
class VoiceSource;

/// The PC-keyboard piano: the window's keys as notes while it is ticked.
class PianoCommands {
public:
    struct Views {
        VoiceSource& voice;
        PianoControls& piano;
    };

    PianoCommands(const CommandContext& context, const Views& views)
        : m(context), m_piano(context.state, context.link, views.voice, views.piano)
    {
    }

    /// A key went down in the window, whichever control has the focus (the piano when ticked).
    void keyDown(const PianoKey& key);
    /// A key came up: the note its press started ends, also when the piano is off by then.
    void keyUp(const PianoKey& key);
    /// A key came up where keys are not the piano's (another window, a popup, a text field, with
    /// Ctrl held): the note its press started ends.
    void keyUpElsewhere(const PianoKey& key);
    /// The window lost the keyboard: the keys still held end their notes now.
    void releaseHeldKeys();

private:
    CommandContext m;
    KeyboardPiano m_piano;
};

}  // namespace pomelux
