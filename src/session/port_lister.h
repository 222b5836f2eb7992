#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pomelux {

class MidiOut;

/// Where the port panel gets the MIDI output ports from. Listing may take long (a JACK server is
/// asked through a client of its own, which costs a hundred milliseconds and more), so the names
/// may come later, from the event loop of the thread that runs the commands, even inside a
/// command's wait.
class PortLister {
public:
    using Listed = std::function<void(std::vector<std::string> names)>;

    virtual ~PortLister() = default;
    /// Asks for the ports as they are now; `listed` gets their names, at once or later, on the
    /// commands' thread.
    virtual void list(Listed listed) = 0;
    /// The names the port list shows from now on: MidiOut::open(k) opens item k of them.
    virtual void show(const std::vector<std::string>& names) = 0;
};

/// Lists through the MidiOut itself, at once: its own last enumeration is what it opens.
class ImmediatePortLister : public PortLister {
public:
    explicit ImmediatePortLister(MidiOut& out) : m_out(out) {}
    void list(Listed listed) override;
    void show(const std::vector<std::string>&) override {}

private:
    MidiOut& m_out;
};

}  // namespace pomelux
