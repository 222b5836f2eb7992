#pragma once

#include <cstdint>

namespace pomelux {

struct MainState;
class MidiLink;
class NamedHandlers;
class Pacer;
class ReceiveControls;
class SerialPort;
class SlotControls;
class VoiceSource;

/// Everything the receive loop reads and drives; the controls are read live.
struct ReceiveContext {
    MainState& state;
    MidiLink& link;
    Pacer& pacer;
    SerialPort& port;
    const SlotControls& slotControls;
    const VoiceSource& voice;
    ReceiveControls& controls;
    NamedHandlers& handlers;
};

/// Each pass at least this long, also with the poll pause at 0: a loop that never waits would
/// keep a core busy and send its program change thousands of times a second.
inline constexpr int kShortestPassMs = 1;

/// Opens the port and handles one received character a pass ("1".."9", "0" strike the slots,
/// "F" silences, "A".."E" recall phrases 1..5) until ReceiveActive is cleared; then closes the
/// port and sends All Notes Off on channels 1, 2 and 10. On a failure it does the same and
/// rethrows, so no struck note is left ringing.
void runReceiveLoop(const ReceiveContext& context);

/// The note-off of a PitchStep in the voice whose note-on base is `noteOnBase`: velocity 7F on
/// the same channel.
std::uint32_t slotNoteOff(std::uint32_t noteOnBase, int pitchStep);

}  // namespace pomelux
