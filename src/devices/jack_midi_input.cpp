/*
 * Receives MIDI through an input port on a JACK client shared with other parts of the program.
 * Opening joins that client, registers the port, attaches a Side to the process cycle and connects
 * the source, all on the JACK worker. From then on each cycle pushes its events, stamped with
 * their times, into the arrivals object and signals it. Closing detaches the Side first, then has
 * the worker leave the client. Side is held by shared pointer because the cycle, the worker and
 * the JackMidiInput may each let go of it at a different moment.
 */
#include "devices/jack_midi_input.h"

#include "devices/jack_midi_out.h"
#include "devices/jack_shared_client.h"
#include "devices/midi_arrivals.h"
#include "devices/timed_worker.h"

#include <jack/midiport.h>

#include <cerrno>
#include <utility>

namespace pomelux {

// The input's side of our client: its port and where its part of the process cycle puts what came.
struct JackMidiInput::Side : JackClientPart {
    std::shared_ptr<JackSharedClient> shared;
    std::shared_ptr<MidiArrivals> arrivals;
    jack_port_t* port = nullptr;

    void process(jack_nframes_t frames, const JackCycle& cycle) override
    {
        // Events of such a cycle are dropped, not postponed: a port's buffer holds only its own
        // cycle's events.
        if (shared->hearsItself.load(std::memory_order_relaxed))
            return;
        void* buffer = jack_port_get_buffer(port, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0)
                arrivals->push({event.buffer, event.size}, cycle.timeOf(event.time));
        }
        // One signal per cycle, after all its events are in; a cycle without events signals
        // nothing.
        if (count > 0)
            arrivals->signal();
    }
};

namespace {

using Side = JackMidiInput::Side;
constexpr auto kInput = JackSharedClient::kInput;

struct Opened {
    std::shared_ptr<Side> side;
    std::string failure;  // why there is none
};

// A patchbay may have made the connection already (EEXIST), which is what was asked for.
std::string connectFrom(const Side& side, const std::string& source)
{
    jack_client_t* client = side.shared->client;
    // JACK takes the sending port first, so the source comes before our own port here.
    const int result = jack_connect(client, source.c_str(), jack_port_name(side.port));
    if (result == 0 || result == EEXIST)
        return {};
    std::string failure = "jack_connect from " + source + " returned " + std::to_string(result);
    if (!jack_port_by_name(client, source.c_str()))
        failure += ": the server has no port of that name";
    return failure;
}

Opened openPort(const std::string& source, std::shared_ptr<MidiArrivals> arrivals)
{
    JackSharedClient::Joined joined = JackSharedClient::join(kInput);
    if (!joined.client)
        return {nullptr, std::move(joined.failure)};
    auto side = std::make_shared<Side>();
    side->shared = std::move(joined.client);
    side->arrivals = std::move(arrivals);
    side->port = side->shared->registerPort(kInput, JackMidiInput::kPortName, JackPortIsInput);
    std::string failure = side->port ? std::string{} : "the JACK server refused to register our MIDI input port";
    if (failure.empty()) {
        // Attached only once the port is set, because process() reads it, and before connecting,
        // so that the source's first events already find their receiver.
        side->shared->attach(kInput, side);
        if (!source.empty())
            failure = connectFrom(*side, source);
    }
    if (!failure.empty()) {
        // Reached when either the registration or the connection failed; both come after a
        // successful join, which has to be given back.
        JackSharedClient::leave(side->shared, kInput);
        return {nullptr, failure};
    }
    return {std::move(side), {}};
}

}  // namespace

JackMidiInput::JackMidiInput(std::shared_ptr<MidiArrivals> arrivals) : m_arrivals(std::move(arrivals))
{
    silenceJackMessages();
}

JackMidiInput::~JackMidiInput() { close(); }

// With a live client the names are read during this call and the job merely returns that copy.
// Otherwise the job asks the worker when it is run. Neither job captures this object, so it may
// outlive it.
std::function<std::vector<std::string>()> JackMidiInput::listing()
{
    // The open client reads the graph the server shares, asking it nothing.
    if (m_side && !m_side->shared->dead)
        return [names = midiPortsOfOthers(m_side->shared->client, JackPortIsOutput)] { return names; };
    return [] {
        auto names = jackControl().call<std::vector<std::string>>([] { return listMidiPortsOfOthers(JackPortIsOutput); });
        return names ? std::move(*names) : std::vector<std::string>{};
    };
}

bool JackMidiInput::open(const std::string& source)
{
    close();
    m_failure.reset();
    // The job holds its own copies of the source and the arrivals, since it may still be running
    // after the call has timed out. If it then succeeds, nobody takes its result, so the second
    // function leaves the client again.
    std::optional<Opened> opened = jackControl().call<Opened>(
        [source, arrivals = m_arrivals] { return openPort(source, arrivals); },
        [](Opened& late) {
            if (late.side)
                JackSharedClient::leave(late.side->shared, kInput);
        });
    // No value at all means the call timed out; a value without a side carries the reason
    // openPort() gave.
    if (!opened)
        m_failure = OpenFailure{.cause = "the JACK server does not answer"};
    else if (!opened->side)
        m_failure = OpenFailure{.cause = std::move(opened->failure)};
    else
        m_side = std::move(opened->side);
    return m_side != nullptr;
}

bool JackMidiInput::connectionLost() const { return m_side && m_side->shared->dead; }

void JackMidiInput::close()
{
    if (!m_side)
        return;
    // Taking the side out of the member makes isOpen() false at once, and a second close() does
    // nothing.
    std::shared_ptr<Side> side = std::move(m_side);
    // Nothing more arrives from here on, even while the worker is stuck behind a hung server.
    side->shared->detach(kInput);
    jackControl().finish([side] { JackSharedClient::leave(side->shared, kInput); });
}

}  // namespace pomelux
