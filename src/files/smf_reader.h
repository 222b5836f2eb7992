#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pomelux {

/// Raised for a file that is not a Standard MIDI File of format 0 or 1.
class SmfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One event of a track, at its absolute tick.
struct SmfEvent {
    enum class Kind {
        Channel,  // bytes: status and data bytes
        SysEx,    // bytes: F0 and the event's data (a complete message ends with F7)
        Escape,   // bytes: the F7 event's data, sent as they stand or continuing a system exclusive
        Meta,     // bytes: the meta event's data
    };
    std::uint64_t tick = 0;
    Kind kind = Kind::Channel;
    std::uint8_t metaType = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const SmfEvent&) const = default;
};

struct SmfTrack {
    std::vector<SmfEvent> events;
    std::uint64_t endTick = 0;  // the end-of-track event's tick, or the last event's without one
};

struct StandardMidiFile {
    int format = 0;
    std::uint16_t division = 0;  // ticks per quarter note, or an SMPTE frame rate and resolution
    std::vector<SmfTrack> tracks;
};

/// One message to send, at its time from the start of the file.
struct TimedMessage {
    std::int64_t microseconds = 0;
    std::vector<std::uint8_t> bytes;  // a short message, or a complete system exclusive
    bool operator==(const TimedMessage&) const = default;
};

/// What a player sends and when: the tracks merged, through the tempo map.
struct MidiSchedule {
    std::vector<TimedMessage> messages;  // in time order
    std::int64_t endMicroseconds = 0;    // the end of the longest track
};

/// Reads formats 0 and 1, refusing anything malformed; never reads past a chunk.
class SmfReader {
public:
    /// Files longer than this (about 31 years) end there.
    static constexpr std::int64_t kLongestMicroseconds = 1'000'000'000'000'000;
    static constexpr std::uint32_t kDefaultTempo = 500'000;  // microseconds per quarter note

    static StandardMidiFile read(std::span<const std::uint8_t> bytes);
    /// Reads the file at `path`; a file that cannot be read is an SmfError too.
    static StandardMidiFile readFile(const std::filesystem::path& path);

private:
    explicit SmfReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    StandardMidiFile readFile();
    SmfTrack readTrack(std::size_t end);
    std::uint32_t readVariableLength(std::size_t end);
    std::uint32_t readBigEndian(std::size_t count);
    std::vector<std::uint8_t> readBytes(std::size_t count, std::size_t end);
    std::uint8_t readByte(std::size_t end);

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

/// The file's messages in time order with their times from its tempo map; meta events left out,
/// system exclusive packets joined into whole messages.
MidiSchedule tempoMapped(const StandardMidiFile& file);

}  // namespace pomelux
