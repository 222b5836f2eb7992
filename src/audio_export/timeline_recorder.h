#pragma once

#include "audio_export/message_timeline.h"
#include "midi/midi_out.h"
#include "timing/pacer.h"

namespace pomelux {

/// A performance played to no device on a clock of its own: every wait passes at once, no
/// window event runs at an event-processing point, and each message is kept with the time it
/// is due, as a live output would deliver it.
class TimelineRecorder {
public:
    Pacer& pacer() { return m_pacer; }
    MidiOut& out() { return m_out; }

    /// What was sent so far, ending now.
    MessageTimeline timeline() const { return {m_out.messages, m_pacer.nowMs}; }

private:
    struct Clock : Pacer {
        void wait(int milliseconds) override;
        void processEvents() override {}
        double nowMs = 0;
    };

    // One port, open from the start: a module that has just been made, where nothing sounds,
    // so that a reset has nothing to end.
    struct Recorder : MidiOut {
        explicit Recorder(const Clock& paced) : clock(paced) {}
        std::vector<std::string> portNames() override { return {"offline"}; }
        void open(int) override {}
        void close() override {}
        void reset() override {}
        void sendShort(std::uint32_t packed) override;
        void sendSysEx(std::span<const std::uint8_t> bytes) override;
        const Clock& clock;
        std::vector<TimelineMessage> messages;
    };

    Clock m_pacer;
    Recorder m_out{m_pacer};
};

}  // namespace pomelux
