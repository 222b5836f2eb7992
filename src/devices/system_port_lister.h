#pragma once

#include "devices/system_midi_out.h"
#include "session/port_lister.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace pomelux {

/// Lists a SystemMidiOut's ports on a thread of its own and hands the names back on the thread
/// that made it, from its event loop: asking a JACK server (a client opened to list, which
/// mlocks its shared memory) or the ALSA sequencer never holds up the window. One listing runs
/// at a time; what is asked for meanwhile is answered by one listing after it. Nothing is listed
/// before begin(), which the program calls once its window has painted.
class SystemPortLister : public PortLister {
public:
    enum class Start { Now, OnBegin };

    explicit SystemPortLister(SystemMidiOut& out, Start start = Start::Now);
    /// Waits for no listing: one still under way hands its names to no one.
    ~SystemPortLister() override;
    SystemPortLister(const SystemPortLister&) = delete;
    SystemPortLister& operator=(const SystemPortLister&) = delete;

    /// Lets the listings asked for so far, and all later ones, run.
    void begin();
    void list(Listed listed) override;
    /// Makes the names, all of an earlier listing, what the port's open(index) indexes.
    void show(const std::vector<std::string>& names) override;

private:
    struct Mailbox;
    void startListing();
    void listed(std::vector<SystemMidiOut::Port> ports);

    SystemMidiOut& m_out;
    bool m_begun;
    bool m_listing = false;
    std::vector<Listed> m_answering;                // asked for before the running listing began
    std::vector<Listed> m_waiting;                  // asked for since
    std::map<std::string, MidiBackend*> m_backendOf;  // every port listed, by name
    std::shared_ptr<Mailbox> m_mailbox;
};

}  // namespace pomelux
