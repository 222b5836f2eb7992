#include "devices/system_midi_input.h"

#include "devices/alsa_midi_input.h"
#include "devices/jack_midi_input.h"
#include "devices/midi_arrivals.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>

#include <mutex>
#include <thread>

namespace pomelux {

// What a listing's thread hands its sources to: the receiver lives on the input's thread and is
// gone, with whatever was posted to it, once the input is.
struct SystemMidiInput::Mailbox {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

SystemMidiInput::SystemMidiInput()
    : m_arrivals(std::make_shared<MidiArrivals>()),
      m_alsa(std::make_unique<AlsaMidiInput>(m_arrivals)),
      m_jack(std::make_unique<JackMidiInput>(m_arrivals)),
      m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = new QObject;
}

SystemMidiInput::~SystemMidiInput()
{
    close();
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(m_mailbox->mutex);
        receiver = std::exchange(m_mailbox->receiver, nullptr);
    }
    delete receiver;
}

void SystemMidiInput::onArrival(std::function<void()> arrived)
{
    m_arrived = std::move(arrived);
    if (m_notifier)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(readyDescriptor(), QSocketNotifier::Read);
    // The descriptor stays readable until drain() clears it: the handler drains, and without one
    // what came is let go.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        if (m_arrived)
            m_arrived();
        else
            drain([](std::span<const std::uint8_t>, DueTime) {});
    });
}

void SystemMidiInput::list(Listed listed)
{
    m_waiting.push_back(std::move(listed));
    if (!m_listing)
        startListing();
}

void SystemMidiInput::startListing()
{
    m_listing = true;
    m_answering = std::move(m_waiting);
    m_waiting.clear();
    // A thread per listing, left to itself: a JACK server that hangs holds it, never the program's end.
    std::thread([jack = m_jack->listing(), mailbox = m_mailbox, this] {
        std::vector<std::string> alsa = AlsaMidiInput::sources();
        std::vector<std::string> jackSources = jack();
        std::lock_guard lock(mailbox->mutex);
        if (mailbox->receiver)
            QMetaObject::invokeMethod(
                mailbox->receiver,
                [this, alsa = std::move(alsa), jackSources = std::move(jackSources)]() mutable {
                    listed(std::move(alsa), std::move(jackSources));
                },
                Qt::QueuedConnection);
    }).detach();
}

void SystemMidiInput::listed(std::vector<std::string> alsa, std::vector<std::string> jack)
{
    m_alsaSources = {alsa.begin(), alsa.end()};
    std::vector<std::string> names = std::move(alsa);
    names.insert(names.end(), jack.begin(), jack.end());
    std::vector<Listed> answering = std::move(m_answering);
    m_answering.clear();
    m_listing = false;
    if (!m_waiting.empty())
        startListing();
    for (const Listed& answer : answering)
        answer(names);
}

bool SystemMidiInput::open(const std::string& source)
{
    close();
    m_failure.reset();
    // What a closed source left behind belongs to no one now.
    m_arrivals->drain([](auto, auto) {});
    const bool opened = m_alsaSources.contains(source) ? m_alsa->open(source) : m_jack->open(source);
    if (!opened)
        m_failure = m_alsaSources.contains(source) ? m_alsa->openFailure() : m_jack->openFailure();
    return opened;
}

void SystemMidiInput::close()
{
    m_alsa->close();
    m_jack->close();
}

bool SystemMidiInput::connectionLost() const { return m_jack->connectionLost(); }

void SystemMidiInput::drain(const Receive& receive) { m_arrivals->drain(receive); }

int SystemMidiInput::readyDescriptor() const { return m_arrivals->readyDescriptor(); }

std::uint64_t SystemMidiInput::dropped() const { return m_arrivals->dropped(); }

}  // namespace pomelux
