#include "support/midi_recorder.h"

#include <RtMidi.h>

#include <stdexcept>
#include <thread>

namespace pomelux::test {

namespace {

// Once a callback is set, RtMidi reports its errors there instead of throwing them; a failed
// open leaves no other trace.
void noteError(RtMidiError::Type type, const std::string& text, void* error)
{
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        *static_cast<std::string*>(error) = text;
}

std::unique_ptr<RtMidiIn> makeInput(const char* clientName, std::string& error)
{
    auto in = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, clientName);
    in->setErrorCallback(noteError, &error);
    return in;
}

void check(const std::string& error)
{
    if (!error.empty())
        throw std::runtime_error("recorder: " + error);
}

}  // namespace

MidiRecorder::MidiRecorder()
{
    start();
    m_in->openVirtualPort(kPortName);
    check(m_error);
}

MidiRecorder::MidiRecorder(const std::string& source)
{
    start();
    const unsigned count = m_in->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        if (m_in->getPortName(i) == source) {
            m_in->openPort(i, kPortName);
            check(m_error);
            // A new connection carries data only from a later process cycle on.
            std::this_thread::sleep_for(kSettle);
            return;
        }
    }
    check(m_error);
    throw std::runtime_error("recorder: no JACK output port named " + source);
}

MidiRecorder::~MidiRecorder()
{
    // libjack's notification thread walks a client's ports after every graph change, and it
    // crashes when a port is unregistered meanwhile (seen with jack2 1.9.21, about one run in a
    // hundred when the sender had just closed). Let the last change settle before closing.
    std::this_thread::sleep_for(kSettle);
}

void MidiRecorder::start()
{
    m_in = makeInput(kClientName, m_error);
    check(m_error);
    m_in->ignoreTypes(false, false, false);
    m_in->setCallback(received, this);
}

std::vector<std::string> MidiRecorder::sourceNames()
{
    std::string error;
    auto in = makeInput("PomeluxLister", error);
    std::vector<std::string> names;
    const unsigned count = in->getPortCount();
    for (unsigned i = 0; i < count; ++i)
        names.push_back(in->getPortName(i));
    check(error);
    return names;
}

void MidiRecorder::received(double, std::vector<unsigned char>* bytes, void* self)
{
    // Runs on JACK's process thread.
    auto* recorder = static_cast<MidiRecorder*>(self);
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard lock(recorder->m_mutex);
        recorder->m_messages.push_back({{bytes->begin(), bytes->end()}, now});
    }
    recorder->m_arrived.notify_all();
}

bool MidiRecorder::waitFor(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, timeout, [&] { return m_messages.size() >= count; });
}

std::vector<MidiRecorder::Message> MidiRecorder::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

}  // namespace pomelux::test
