#pragma once

namespace pomelux {

/// What the performances tell the serial link at each note's start and end.
class SerialHooks {
public:
    virtual ~SerialHooks() = default;
    /// Just before a syllable's program change and note-on; with `openFirst` the port is opened
    /// before the write (no effect when it is open already).
    virtual void SerialNoteOn(int pitchStep, bool openFirst) = 0;
    /// Right after the syllable's All Notes Off on channel 1.
    virtual void SerialNoteOff() = 0;
    /// When the performance ends, however it ends.
    virtual void closePort() = 0;
};

/// Until the serial link exists the hooks do nothing.
class NoSerialHooks : public SerialHooks {
public:
    void SerialNoteOn(int, bool) override {}
    void SerialNoteOff() override {}
    void closePort() override {}
};

}  // namespace pomelux
