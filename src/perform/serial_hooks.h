#pragma once

namespace pomelux {

/// What the performances tell the serial link at each note's start and end.
class SerialHooks {
public:
    virtual ~SerialHooks() = default;
    /// Just before a syllable's program change and note-on. `openFirst` marks the first syllable
    /// of a read-aloud pass, where the port is opened; the link opens a closed port before any
    /// write, so that ticking the output box mid-pass does not make the next write fail.
    virtual void SerialNoteOn(int pitchStep, bool openFirst) = 0;
    /// Right after the syllable's All Notes Off on channel 1.
    virtual void SerialNoteOff() = 0;
    /// When the performance ends, however it ends.
    virtual void closePort() = 0;
};

/// Hooks that do nothing, for a window without a serial link.
class NoSerialHooks : public SerialHooks {
public:
    void SerialNoteOn(int, bool) override {}
    void SerialNoteOff() override {}
    void closePort() override {}
};

}  // namespace pomelux
