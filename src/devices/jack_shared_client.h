#pragma once

#include "devices/jack_cycle.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace pomelux {

/// One side's work in the process cycle of our JACK client, on the server's real-time thread:
/// it must never wait or allocate.
class JackClientPart {
public:
    virtual ~JackClientPart() = default;
    virtual void process(jack_nframes_t frames, const JackCycle& cycle) = 0;
};

/// The process's JACK client "Pomelux", shared by the MIDI output and the MIDI input: each side
/// joins it with a port of its own ("Pomelux:Pomelux", "Pomelux:入力"), so patchbays see one
/// client whichever sides are open. It is opened when the first side joins and closed when the
/// last leaves; a side that leaves stops being called before its port goes, while the other's
/// cycles run on. A second output open at the same time (another window's) gets a client of its
/// own, which the server names "Pomelux-01".
///
/// join and leave call the server: they run on jackControl(), as do the port calls of a side in
/// between. Only `dead` and detach() may be used from any thread.
class JackSharedClient {
public:
    static constexpr const char* kName = "Pomelux";
    enum Side : std::size_t { kOutput, kInput, kSides };

    struct Joined {
        std::shared_ptr<JackSharedClient> client;
        std::string failure;  // why there is none
    };
    /// A live client whose place for `side` is free, opened and activated if there is none.
    static Joined join(Side side);
    /// Ends the side's part: detached, its port unregistered; the client closes when no side is
    /// left in it, or is buried once its server has gone.
    static void leave(const std::shared_ptr<JackSharedClient>& client, Side side);

    /// Registers the side's MIDI port; null when the server refuses.
    jack_port_t* registerPort(Side side, const char* name, unsigned long flags);
    /// From the next cycle on, runs `part` in every cycle until detached.
    void attach(Side side, std::shared_ptr<JackClientPart> part);
    /// Stops calling the side's part and waits, briefly, for a cycle running it to end; true when
    /// none runs it any more. It never waits for the server.
    bool detach(Side side);

    JackSharedClient() = default;
    JackSharedClient(const JackSharedClient&) = delete;
    JackSharedClient& operator=(const JackSharedClient&) = delete;

    jack_client_t* client = nullptr;
    std::atomic<bool> dead{false};  // the server has shut the client down
    /// Whether a port of ours (an output) feeds our input: while one does, what comes in is what
    /// we sent, and singing it would send it again, a period later, for ever.
    std::atomic<bool> hearsItself{false};

private:
    struct Place {
        bool taken = false;
        jack_port_t* port = nullptr;
        std::atomic<JackClientPart*> running{nullptr};  // what the process callback calls
        std::atomic<bool> mayRun{false};  // a detach gave up waiting for a cycle that ran it
        std::shared_ptr<JackClientPart> part;
    };

    static int process(jack_nframes_t frames, void* self);
    static void shutDown(void* self);
    static void portConnected(jack_port_id_t a, jack_port_id_t b, int connected, void* self);
    static Joined open();
    bool empty() const;

    std::array<Place, kSides> m_places;
    // Odd while a cycle runs; its change tells a detaching side that the cycle has ended.
    std::atomic<std::uint64_t> m_cycleMark{0};
    JackCycleClock m_clock;  // the process callback's alone
    // Parts that a cycle may still read (their server went, or a cycle did not end in time),
    // kept as long as the client.
    std::vector<std::shared_ptr<JackClientPart>> m_retired;
};

/// No server running is normal; libjack would say so on stderr at every listing.
void silenceJackMessages();
/// Why the server refused to open a client, from libjack's status.
std::string jackRefusal(jack_status_t status);
/// Opens a client of this name without starting a server; null with `status` set when refused.
jack_client_t* openJackClient(const std::string& name, jack_status_t& status);
/// The MIDI ports of the server with these flags (JackPortIsInput, JackPortIsOutput), through
/// `client`, less those of our own clients (ours, the listing's, the built-in module's).
std::vector<std::string> midiPortsOfOthers(jack_client_t* client, unsigned long flags);
/// The same through a listing client of our own, opened and closed for it; none without a server.
std::vector<std::string> listMidiPortsOfOthers(unsigned long flags);

}  // namespace pomelux
