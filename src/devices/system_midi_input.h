#pragma once

#include "keys/midi_input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pomelux {

class AlsaMidiInput;
class JackMidiInput;
class MidiArrivals;
}  // namespace pomelux

class QSocketNotifier;

namespace pomelux {

/// The program's MidiInput: the ALSA sequencer's sources, then, while a JACK server runs, the
/// other programs' JACK MIDI outputs, each opened through its own backend. The sources are
/// listed on a thread of their own and handed back on the thread that made this object, from its
/// event loop. What comes in waits in a lock-free queue; readyDescriptor() becomes readable when
/// something did, which a QSocketNotifier of its own turns into onArrival's call, and drain()
/// hands it over.
class SystemMidiInput : public MidiInput {
public:
    SystemMidiInput();
    /// Waits for no listing: one still under way hands its names to no one.
    ~SystemMidiInput() override;
    SystemMidiInput(const SystemMidiInput&) = delete;
    SystemMidiInput& operator=(const SystemMidiInput&) = delete;

    /// One listing runs at a time; what is asked for meanwhile is answered by one listing after it.
    void list(Listed listed) override;
    /// A source the last listing had from ALSA opens there; any other name, kOwnPortOnly
    /// included, opens our JACK port.
    bool open(const std::string& source) override;
    void close() override;
    std::optional<OpenFailure> openFailure() const override { return m_failure; }
    bool connectionLost() const override;
    void drain(const Receive& receive) override;
    /// Through a QSocketNotifier on readyDescriptor(), on the thread that made this object.
    void onArrival(std::function<void()> arrived) override;

    /// Readable while something that came in waits for drain(); the same for the object's life.
    int readyDescriptor();
    /// Pieces dropped because the queue was full when they came.
    std::uint64_t dropped() const;

private:
    struct Listings;
    /// The backends and the queue they deliver into (a quarter of a megabyte), made when first
    /// needed: a program that never lists or opens an input keeps none of them.
    void prepare();
    void watchArrivals();
    void listed(std::vector<std::string> alsa, std::vector<std::string> jack, const std::vector<Listed>& askers);

    std::shared_ptr<MidiArrivals> m_arrivals;
    std::unique_ptr<AlsaMidiInput> m_alsa;
    std::unique_ptr<JackMidiInput> m_jack;
    std::optional<OpenFailure> m_failure;
    std::set<std::string> m_alsaSources;  // of the last listing
    std::unique_ptr<Listings> m_listings;
    std::unique_ptr<QSocketNotifier> m_notifier;  // made with the first onArrival
    std::function<void()> m_arrived;
};

}  // namespace pomelux
