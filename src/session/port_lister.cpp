/*
 * Hands the MidiOut's port names to the callback before list() returns.
 */
#include "session/port_lister.h"

#include "midi/midi_out.h"

namespace pomelux {

void ImmediatePortLister::list(Listed listed) { listed(m_out.portNames()); }

}  // namespace pomelux
