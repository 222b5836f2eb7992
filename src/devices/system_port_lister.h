#pragma once

#include "devices/background_listings.h"
#include "devices/system_midi_out.h"
#include "session/port_lister.h"

#include <map>
#include <string>
#include <vector>

namespace pomelux {

/// Lists a SystemMidiOut's ports on a thread of its own and hands the names back on the thread
/// that made it, from its event loop: asking a JACK server (a client opened to list, which
/// mlocks its shared memory) or the ALSA sequencer never holds up the window. One listing runs
/// at a time; what is asked for meanwhile is answered by one listing after it. Nothing is listed
/// before begin(), which the program calls once its window has painted.
class SystemPortLister : public PortLister {
public:
    using Start = BackgroundListings<std::vector<SystemMidiOut::Port>, Listed>::Start;

    explicit SystemPortLister(SystemMidiOut& out, Start start = Start::Now);

    /// Lets the listings asked for so far, and all later ones, run.
    void begin() { m_listings.begin(); }
    void list(Listed listed) override { m_listings.ask(std::move(listed)); }
    /// Makes the names, all of an earlier listing, what the port's open(index) indexes.
    void show(const std::vector<std::string>& names) override;

private:
    void listed(const std::vector<SystemMidiOut::Port>& ports, const std::vector<Listed>& askers);

    SystemMidiOut& m_out;
    std::map<std::string, MidiBackend*> m_backendOf;  // every port listed, by name
    BackgroundListings<std::vector<SystemMidiOut::Port>, Listed> m_listings;
};

}  // namespace pomelux
