/*
 * Passes the window's key events on to the keyboard piano; presses and ordinary releases run
 * inside the command guard, the other two kinds of release call it directly.
 */
#include "session/piano_commands.h"

#include "session/command_guard.h"

namespace pomelux {

void PianoCommands::keyDown(const PianoKey& key)
{
    m.guard.run([&] { m_piano.keyDown(key); });
}

void PianoCommands::keyUp(const PianoKey& key)
{
    m.guard.run([&] { m_piano.keyUp(key); });
}

void PianoCommands::keyUpElsewhere(const PianoKey& key) { m_piano.keyUpElsewhere(key); }

void PianoCommands::releaseHeldKeys() { m_piano.releaseHeldKeys(); }

}  // namespace pomelux
