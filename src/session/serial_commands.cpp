/*
 * Runs the serial receive loop under the loop runner, which locks the buttons meanwhile. Stopping
 * only clears the flag; the loop ends after its current pass.
 */
#include "session/serial_commands.h"

#include "serial/receive_loop.h"
#include "session/loop_runner.h"
#include "state/main_state.h"

namespace pomelux {

void SerialCommands::receiveSerial()
{
    m.loops.runLocked(Loop::SerialReceive, [this] {
        runReceiveLoop({m.state, m.link, m.pacer, m_views.port, m_views.slotControls, m_views.voice, m_views.receive,
                        m_handlers});
    });
}

void SerialCommands::stopSerialReceive() { m.state.flags.ReceiveActive = false; }

}  // namespace pomelux
