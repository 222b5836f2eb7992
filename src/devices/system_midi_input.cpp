/*
 * Puts the ALSA and JACK inputs behind one interface. Both backends deliver into the same
 * MidiArrivals queue, so drain() need not know which of them is open. A listing ends in listed(),
 * which remembers the ALSA names, and open() picks the backend by them. The backends and the queue
 * are made together by prepare(), on first need.
 */
#include "devices/system_midi_input.h"

#include "devices/alsa_midi_input.h"
#include "devices/background_listings.h"
#include "devices/jack_midi_input.h"
#include "devices/midi_arrivals.h"

#include <QSocketNotifier>

namespace pomelux {

namespace {

struct Sources {
    std::vector<std::string> alsa;
    std::vector<std::string> jack;
};

}  // namespace

struct SystemMidiInput::Listings : BackgroundListings<Sources, Listed> {
    using BackgroundListings::BackgroundListings;
};

SystemMidiInput::SystemMidiInput()
    : m_listings(std::make_unique<Listings>(
          [this]() -> Listings::Job {
              prepare();
              // The job captures the callable from JACK's listing() and not this object, so a
              // listing that outlasts the object does not use its members here.
              return [jack = m_jack->listing()] { return Sources{AlsaMidiInput::sources(), jack()}; };
          },
          [this](Sources sources, std::vector<Listed> askers) { listed(std::move(sources.alsa), std::move(sources.jack), askers); }))
{
}

// Members are destroyed in reverse order of declaration, so the notifier goes before this object's
// hold on the queue whose descriptor it watches.
SystemMidiInput::~SystemMidiInput() { close(); }

void SystemMidiInput::prepare()
{
    // m_arrivals also stands for both backends: where it is set, m_alsa and m_jack are too.
    if (m_arrivals)
        return;
    m_arrivals = std::make_shared<MidiArrivals>();
    m_alsa = std::make_unique<AlsaMidiInput>(m_arrivals);
    m_jack = std::make_unique<JackMidiInput>(m_arrivals);
    // onArrival() may have come before there was a queue to watch; its notifier is made now.
    if (m_arrived)
        watchArrivals();
}

void SystemMidiInput::onArrival(std::function<void()> arrived)
{
    m_arrived = std::move(arrived);
    // A later call only swaps the function, since the notifier's handler reads m_arrived each time
    // it fires.
    if (m_arrivals && !m_notifier)
        watchArrivals();
}

void SystemMidiInput::watchArrivals()
{
    m_notifier = std::make_unique<QSocketNotifier>(m_arrivals->readyDescriptor(), QSocketNotifier::Read);
    // The descriptor stays readable until drain() clears it: the handler drains, and without one
    // what came is let go.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        if (m_arrived)
            m_arrived();
        else
            drain([](std::span<const std::uint8_t>, DueTime) {});
    });
}

void SystemMidiInput::list(Listed listed) { m_listings->ask(std::move(listed)); }

void SystemMidiInput::listed(std::vector<std::string> alsa, std::vector<std::string> jack,
                             const std::vector<Listed>& askers)
{
    // Copied before the next line moves the names away.
    m_alsaSources = {alsa.begin(), alsa.end()};
    std::vector<std::string> names = std::move(alsa);
    names.insert(names.end(), jack.begin(), jack.end());
    for (const Listed& answer : askers)
        answer(names);
}

bool SystemMidiInput::open(const std::string& source)
{
    prepare();
    close();
    m_failure.reset();
    // What a closed source left behind belongs to no one now.
    m_arrivals->drain([](auto, auto) {});
    // A name listed by both backends opens in ALSA. Before the first listing the set is empty, so
    // every name goes to JACK.
    const bool opened = m_alsaSources.contains(source) ? m_alsa->open(source) : m_jack->open(source);
    if (!opened)
        m_failure = m_alsaSources.contains(source) ? m_alsa->openFailure() : m_jack->openFailure();
    return opened;
}

void SystemMidiInput::close()
{
    if (!m_arrivals)
        return;
    m_alsa->close();
    m_jack->close();
}

bool SystemMidiInput::connectionLost() const { return m_jack && m_jack->connectionLost(); }

void SystemMidiInput::drain(const Receive& receive)
{
    if (m_arrivals)
        m_arrivals->drain(receive);
}

int SystemMidiInput::readyDescriptor()
{
    prepare();
    return m_arrivals->readyDescriptor();
}

std::uint64_t SystemMidiInput::dropped() const { return m_arrivals ? m_arrivals->dropped() : 0; }

}  // namespace pomelux
