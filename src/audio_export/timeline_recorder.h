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
    // Its time is the steady clock's epoch plus nowMs, so a due time reads back as milliseconds.
    struct Clock : Pacer {
        void wait(int milliseconds) override;
        void processEvents() override {}
        Pacer::Clock::time_point timelineNow() const override;
        double nowMs = 0;
    };

    // One port, open from the start: a module that has just been made, where nothing sounds,
    // so that a reset has nothing to end.
    struct Recorder : MidiOut {
        std::vector<std::string> portNames() override { return {"offline"}; }
        void open(int) override {}
        void close() override {}
        void reset() override {}
        void sendShort(std::uint32_t packed, DueTime due) override;
        void sendSysEx(std::span<const std::uint8_t> bytes, DueTime due) override;
        std::vector<TimelineMessage> messages;
    };

    Clock m_pacer;
    Recorder m_out;
};

}  // namespace pomelux
