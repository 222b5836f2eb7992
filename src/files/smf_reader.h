#pragma once

#include "files/load_progress.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

/// One event of a track, at its absolute tick. Its bytes are valid until the reader moves on.
struct SmfEvent {
    enum class Kind {
        Channel,  // bytes: status and data bytes
        SysEx,    // bytes: the F0 event's data, after F0 (a complete message ends with F7)
        Escape,   // bytes: the F7 event's data, sent as they stand or continuing a system exclusive
        Meta,     // bytes: the meta event's data
    };
    std::uint64_t tick = 0;
    Kind kind = Kind::Channel;
    std::uint8_t metaType = 0;
    std::span<const std::uint8_t> bytes;
};

/// Reads the events of one track chunk in order, refusing anything malformed (SmfError); never
/// reads past the chunk.
class SmfTrackReader {
public:
    explicit SmfTrackReader(std::span<const std::uint8_t> chunk) : m_chunk(chunk) {}

    /// The next event; false at the end of the track (its end-of-track event, or its chunk's end).
    bool next(SmfEvent& event);
    /// The tick of the last event read; once `next` returned false, the track's end.
    std::uint64_t tick() const { return m_tick; }
    /// The bytes of the chunk read so far.
    std::size_t bytesRead() const { return m_at; }

private:
    std::uint32_t readVariableLength();
    std::span<const std::uint8_t> readBytes(std::size_t count);
    std::uint8_t readByte();

    std::span<const std::uint8_t> m_chunk;
    std::size_t m_at = 0;
    std::uint64_t m_tick = 0;
    std::uint8_t m_runningStatus = 0;
    std::array<std::uint8_t, 3> m_channelMessage{};  // the bytes of a channel event, its status restored
    bool m_ended = false;
};

/// Where a track's events lie in the file, and where it ends.
struct SmfTrack {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t endTick = 0;  // the end-of-track event's tick, or the last event's without one
};

/// A Standard MIDI File of format 0 or 1, every event of it checked.
struct StandardMidiFile {
    int format = 0;
    std::uint16_t division = 0;  // ticks per quarter note, or an SMPTE frame rate and resolution
    std::vector<std::uint8_t> bytes;  // the file as read
    std::vector<SmfTrack> tracks;

    /// The events of track `index`.
    SmfTrackReader events(std::size_t index) const;
};

/// One message to send, packed into eight bytes: its time from the start of the file, and a short
/// message as `packShort` packs it, or F0 for the schedule's next system exclusive message.
class TimedMessage {
public:
    static constexpr std::uint32_t kSysEx = 0xF0;

    TimedMessage(std::int64_t microseconds, std::uint32_t packed)
        : m_bits((static_cast<std::uint64_t>(microseconds) << 24) | (packed & 0xFFFFFF))
    {
    }
    std::int64_t microseconds() const { return static_cast<std::int64_t>(m_bits >> 24); }
    std::uint32_t packed() const { return static_cast<std::uint32_t>(m_bits & 0xFFFFFF); }
    bool isSysEx() const { return packed() == kSysEx; }
    bool operator==(const TimedMessage&) const = default;

private:
    std::uint64_t m_bits;
};
static_assert(sizeof(TimedMessage) == 8, "a schedule holds millions of them");

/// What a player sends and when: the tracks merged, through the tempo map.
struct MidiSchedule {
    std::vector<TimedMessage> messages;    // in time order
    std::vector<std::uint8_t> sysExBytes;  // the system exclusive messages, one after another as sent
    std::vector<std::size_t> sysExEnds;    // where each of them ends in sysExBytes
    std::int64_t endMicroseconds = 0;      // the end of the longest track

    /// System exclusive message `index` (F0 … F7), counted in the order they are sent.
    std::span<const std::uint8_t> sysEx(std::size_t index) const;
};

/// Reads formats 0 and 1, refusing anything malformed.
class SmfReader {
public:
    /// Files longer than this (about 12.7 days, the most a packed message holds) end there.
    static constexpr std::int64_t kLongestMicroseconds = (std::int64_t{1} << 40) - 1;
    static constexpr std::uint32_t kDefaultTempo = 500'000;  // microseconds per quarter note

    /// The file in `bytes`, every event checked; `progress` hears how far the check has come.
    static StandardMidiFile read(std::vector<std::uint8_t> bytes, const LoadProgress& progress = {});
};

/// The file's messages in time order with their times from its tempo map; meta events left out,
/// system exclusive packets joined into whole messages. `progress` hears how far it has come.
MidiSchedule tempoMapped(const StandardMidiFile& file, const LoadProgress& progress = {});

}  // namespace pomelux
