#include "devices/midi_arrivals.h"

#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace pomelux {

MidiArrivals::MidiArrivals() : m_ready(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_ready < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

MidiArrivals::~MidiArrivals() { ::close(m_ready); }

bool MidiArrivals::push(std::span<const std::uint8_t> bytes, DueTime arrived)
{
    if (m_queue.push(bytes, arrived))
        return true;
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void MidiArrivals::signal()
{
    const std::uint64_t one = 1;
    // Never blocks: a counter that is full is readable already.
    [[maybe_unused]] const ssize_t written = ::write(m_ready, &one, sizeof one);
}

void MidiArrivals::drain(const MidiInput::Receive& receive)
{
    // Cleared before the queue is read: what comes meanwhile signals again and stays readable.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_ready, &count, sizeof count);
    while (const TimedMidiQueue::Message* message = m_queue.front()) {
        receive(message->view(), message->at);
        m_queue.pop();
    }
}

}  // namespace pomelux
