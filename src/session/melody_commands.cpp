/*
 * Generates a melody as one undoable step, with the guard inside the step so that a failure is
 * reported there.
 */
#include "session/melody_commands.h"

#include "melody/melody_generator.h"
#include "session/command_guard.h"
#include "session/edit_steps.h"

namespace pomelux {

void MelodyCommands::generateMelody()
{
    m.edits.step([this] {
        m.guard.run([this] { pomelux::generateMelody(m_views.melody, m_views.slotControls, m_views.random, m_views.clock); });
    });
}

}  // namespace pomelux
