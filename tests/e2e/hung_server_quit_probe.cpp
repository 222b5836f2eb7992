// A program that lists the MIDI ports, tries the virtual port and quits: run by the end-to-end
// tests while the JACK server hangs, to show that quitting never waits for a stuck call.
#include "devices/system_midi_out.h"
#include "midi/short_message.h"

#include <cstdio>

int main()
{
    pomelux::SystemMidiOut out;
    const auto names = out.portNames();
    out.open(-1);
    out.sendShort(pomelux::packShort(0x90, 0x48, 0x64), std::chrono::steady_clock::now());
    std::printf("%zu ports\n", names.size());
    return 0;
}
