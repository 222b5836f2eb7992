#pragma once

#include "midi/midi_out.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pomelux {

class MidiArrivals;

/// Our JACK MIDI input port "Pomelux:入力", on the client it shares with the MIDI output, and the
/// other programs' MIDI outputs that can be connected to it. Each event goes into the arrivals
/// with the steady-clock time of its frame, reckoned as the output reckons its cycle. Every call
/// to the server that can block runs on jackControl().
class JackMidiInput {
public:
    static constexpr const char* kPortName = "入力";

    explicit JackMidiInput(std::shared_ptr<MidiArrivals> arrivals);
    ~JackMidiInput();
    JackMidiInput(const JackMidiInput&) = delete;
    JackMidiInput& operator=(const JackMidiInput&) = delete;

    /// The MIDI outputs of other programs, as a job for any thread: read through the open port's
    /// client now, or else listed through the timed worker; none without a server.
    std::function<std::vector<std::string>()> listing();
    /// Closes what is open, opens our port and connects `source` to it; an empty source leaves
    /// it for others to connect.
    bool open(const std::string& source);
    /// Stops delivering at once; the port goes on the worker.
    void close();
    bool isOpen() const { return m_side != nullptr; }
    std::optional<OpenFailure> openFailure() const { return m_failure; }
    /// True once the server has shut the open port's client down.
    bool connectionLost() const;

    struct Side;

private:
    std::shared_ptr<MidiArrivals> m_arrivals;
    std::shared_ptr<Side> m_side;
    std::optional<OpenFailure> m_failure;
};

}  // namespace pomelux
