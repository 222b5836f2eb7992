#pragma once

#include "midi/midi_out.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RtMidiIn;

namespace pomelux {

class MidiArrivals;

/// The ALSA sequencer's MIDI sources over RtMidi, read by our port "入力" of client "Pomelux".
/// Each message goes into the arrivals with the steady-clock time RtMidi's thread got it. With no
/// sequencer device it lists nothing and opens nothing.
class AlsaMidiInput {
public:
    static constexpr const char* kClientName = "Pomelux";
    static constexpr const char* kPortName = "入力";

    explicit AlsaMidiInput(std::shared_ptr<MidiArrivals> arrivals);
    ~AlsaMidiInput();
    AlsaMidiInput(const AlsaMidiInput&) = delete;
    AlsaMidiInput& operator=(const AlsaMidiInput&) = delete;

    /// Lists the sources, less our own, through a sequencer client of its own, on any thread.
    static std::vector<std::string> sources();
    /// Closes what is open, then opens our port on the source of this name.
    bool open(const std::string& source);
    void close();
    bool isOpen() const { return m_device != nullptr; }
    std::optional<OpenFailure> openFailure() const { return m_failure; }

private:
    std::shared_ptr<MidiArrivals> m_arrivals;
    bool m_deviceFailed = false;  // set by RtMidi's error callback of m_device
    std::optional<OpenFailure> m_failure;
    std::unique_ptr<::RtMidiIn> m_device;  // last: closed, its thread ended, before the rest goes
};

}  // namespace pomelux
