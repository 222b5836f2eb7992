/*
 * Checks a Standard MIDI File and flattens its tracks into one schedule of messages timed in
 * microseconds. SmfReader::read takes over the bytes, walks each track once to validate it and
 * notes where it lies; tempoMapped then walks the tracks twice more, first to count messages and
 * collect tempo changes, then to merge. All these walks decode through SmfTrackReader, and the
 * last two wrap it in TrackItems, which joins split system exclusive messages. Readers and events
 * point into the file's bytes, so the StandardMidiFile must outlive them.
 */
#include "files/smf_reader.h"

#include "midi/midi_vocabulary.h"
#include "midi/short_message.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

namespace pomelux {

namespace {

// An F7 event carries its bytes as they are: the rest of a split system exclusive message, or
// any other message.
constexpr std::uint8_t kEscapeEvent = kSysExEnd;
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
// Four letters of type and a four-byte length, which does not count these eight bytes.
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kEventsBetweenReports = 1 << 16;

// With the top bit set, the high byte is a negated frame rate and the low byte the ticks per
// frame; otherwise the value is ticks per quarter note.
bool isSmpte(std::uint16_t division) { return (division & 0x8000) != 0; }

// For at most four bytes; with more, the first would be shifted out. 07 A1 20 gives 500000.
std::uint32_t bigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    for (std::uint8_t byte : bytes)
        value = (value << 8) | byte;
    return value;
}

}  // namespace

std::uint8_t SmfTrackReader::readByte()
{
    if (m_at >= m_chunk.size())
        throw SmfError("event runs past the end of its chunk");
    return m_chunk[m_at++];
}

// Seven bits per byte, the highest first; a set top bit says that another byte follows. 81 48
// gives 1 * 128 + 72 = 200. Four bytes hold 28 bits, so the value cannot overflow.
std::uint32_t SmfTrackReader::readVariableLength()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t byte = readByte();
        value = (value << 7) | (byte & 0x7Fu);
        if ((byte & 0x80) == 0)
            return value;
    }
    throw SmfError("variable-length quantity longer than four bytes");
}

std::span<const std::uint8_t> SmfTrackReader::readBytes(std::size_t count)
{
    // Compared with what is left: m_at never passes the chunk's end, so the subtraction cannot
    // wrap.
    if (count > m_chunk.size() - m_at)
        throw SmfError("event runs past the end of its chunk");
    const std::span<const std::uint8_t> bytes = m_chunk.subspan(m_at, count);
    m_at += count;
    return bytes;
}

// Decodes one event; false at an End of Track event or at the end of the chunk, and from then on.
// A channel message's bytes lie in m_channelMessage and last until the next one is decoded; the
// bytes of other events lie in the chunk itself.
bool SmfTrackReader::next(SmfEvent& event)
{
    if (m_ended || m_at >= m_chunk.size()) {
        m_ended = true;
        return false;
    }
    // The file stores the distance from the event before; the sum is the tick from the track's
    // start.
    m_tick += readVariableLength();
    event.tick = m_tick;
    event.metaType = 0;
    std::uint8_t status = readByte();
    if (!isStatusByte(status)) {
        // Running status: the byte was the first data byte of a message like the one before.
        if (m_runningStatus == 0)
            throw SmfError("data byte without a status");
        status = m_runningStatus;
        // The data byte is given back for the loop below to read. After 90 3C 40, an event of 3E
        // 40 is thus read as 90 3E 40.
        --m_at;
    }

    if (isChannelStatus(status)) {
        // Only channel messages set the running status. System exclusive and meta events leave it
        // as it is, so a data byte after them continues the last channel message.
        m_runningStatus = status;
        const std::size_t length = shortMessageLength(status);
        m_channelMessage[0] = status;
        for (std::size_t i = 1; i < length; ++i) {
            m_channelMessage[i] = readByte();
            if (isStatusByte(m_channelMessage[i]))
                throw SmfError("status byte inside a channel message");
        }
        event.kind = SmfEvent::Kind::Channel;
        event.bytes = std::span(m_channelMessage).first(length);
    } else if (status == kSysExStart || status == kEscapeEvent) {
        event.kind = status == kSysExStart ? SmfEvent::Kind::SysEx : SmfEvent::Kind::Escape;
        // The length is read first, then that many bytes. The leading F0 is not among them;
        // TrackItems puts it back.
        event.bytes = readBytes(readVariableLength());
    } else if (status == kMetaEvent) {
        event.kind = SmfEvent::Kind::Meta;
        event.metaType = readByte();
        event.bytes = readBytes(readVariableLength());
        // Checked here so that later passes can take the three bytes as a number without looking
        // again.
        if (event.metaType == kMetaTempo && event.bytes.size() != 3)
            throw SmfError("tempo event of the wrong length");
        // The distance before this event is already in m_tick, so a silence at the track's end
        // counts towards its length. Bytes after it in the chunk are not read.
        if (event.metaType == kMetaEndOfTrack) {
            m_ended = true;
            return false;
        }
    } else {
        throw SmfError("system message inside a track");
    }
    return true;
}

SmfTrackReader StandardMidiFile::events(std::size_t index) const
{
    const SmfTrack& track = tracks[index];
    return SmfTrackReader(std::span(bytes).subspan(track.begin, track.end - track.begin));
}

// The ends are running totals, and a message begins where the one before ends: with ends 6 and 14,
// message 1 is bytes 6 to 13.
std::span<const std::uint8_t> MidiSchedule::sysEx(std::size_t index) const
{
    const std::size_t begin = index == 0 ? 0 : sysExEnds[index - 1];
    return std::span(sysExBytes).subspan(begin, sysExEnds[index] - begin);
}

StandardMidiFile SmfReader::read(std::vector<std::uint8_t> bytes, const LoadProgress& progress)
{
    StandardMidiFile file;
    // Moved in before parsing, so the offsets kept for each track index the file's own copy.
    file.bytes = std::move(bytes);
    const std::span<const std::uint8_t> all(file.bytes);
    if (all.size() < kChunkHeader || !std::equal(all.begin(), all.begin() + 4, "MThd"))
        throw SmfError("not a Standard MIDI File");
    const std::uint32_t headerLength = bigEndian(all.subspan(4, 4));
    // At least the six bytes read below must be there. A longer header is accepted and its extra
    // bytes are skipped.
    if (headerLength < 6 || headerLength > all.size() - kChunkHeader)
        throw SmfError("header chunk too short");
    file.format = static_cast<int>(bigEndian(all.subspan(8, 2)));
    const std::uint32_t trackCount = bigEndian(all.subspan(10, 2));
    file.division = static_cast<std::uint16_t>(bigEndian(all.subspan(12, 2)));
    if (file.format > 1)
        throw SmfError("format " + std::to_string(file.format) + " is not played");
    if (trackCount == 0 || (file.format == 0 && trackCount != 1))
        throw SmfError("wrong number of tracks for the format");
    if (isSmpte(file.division)) {
        // The high byte is a negative number in two's complement: E7 is -25, so 25 frames per
        // second. Zero ticks per frame is refused because the tempo map divides by it.
        const int framesPerSecond = -static_cast<std::int8_t>(file.division >> 8);
        if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30) ||
            (file.division & 0xFF) == 0)
            throw SmfError("unknown SMPTE time division");
    } else if (file.division == 0) {
        throw SmfError("time division 0");
    }

    std::size_t at = kChunkHeader + headerLength;
    // Only MTrk chunks count towards the header's number, and whatever follows the last of them is
    // not looked at. `at` never passes the file's end, since each length is checked before it is
    // added; the subtractions rely on that.
    while (file.tracks.size() < trackCount) {
        if (all.size() - at < kChunkHeader)
            throw SmfError("file ends before its last track");
        const bool isTrack = std::equal(all.begin() + static_cast<std::ptrdiff_t>(at),
                                        all.begin() + static_cast<std::ptrdiff_t>(at + 4), "MTrk");
        const std::uint32_t length = bigEndian(all.subspan(at + 4, 4));
        at += kChunkHeader;
        if (length > all.size() - at)
            throw SmfError("chunk runs past the end of the file");
        if (isTrack) {
            // Every event is read once here, so that a file that is malformed anywhere is refused whole.
            SmfTrackReader reader(all.subspan(at, length));
            SmfEvent event;
            for (std::size_t count = 1; reader.next(event); ++count)
                if (progress && count % kEventsBetweenReports == 0)
                    progress(static_cast<double>(at + reader.bytesRead()) / static_cast<double>(all.size()));
            // The range leaves out the chunk's header, as events() expects. The tick is the one
            // reached at the track's end, which may lie after its last message.
            file.tracks.push_back({at, at + length, reader.tick()});
        }
        at += length;  // chunks of other types are skipped, as the format asks
    }
    if (progress)
        progress(1.0);
    return file;
}

namespace {

// A tempo is in microseconds per quarter note and holds from its tick on.
struct TempoChange {
    std::uint64_t tick;
    std::uint32_t tempo;
};

/// Times of ticks through the tempo changes, in microseconds.
class TempoMap {
public:
    // Works out when each change takes effect, so that a lookup has to measure from one change
    // only. At 480 ticks per quarter note and a tempo of 500000, a change at tick 960 starts at
    // 960 * 500000 / 480 = 1000000.
    TempoMap(std::uint16_t division, std::vector<TempoChange> changes)
        : m_division(division), m_changes(std::move(changes))
    {
        // The changes come track after track, so their ticks are not in order yet. The stable sort
        // keeps the order of changes at one tick, and the last of them wins.
        std::stable_sort(m_changes.begin(), m_changes.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        // Kept as a fraction: rounding at each change would add up over a long song.
        double at = 0;
        std::uint64_t tick = 0;
        std::uint32_t tempo = SmfReader::kDefaultTempo;
        for (const TempoChange& change : m_changes) {
            at += microsecondsPerTick(tempo) * static_cast<double>(change.tick - tick);
            m_startsAt.push_back(at);
            tick = change.tick;
            tempo = change.tempo;
        }
    }

    // If the change at tick 960 above sets the tempo to 250000, tick 1200 falls at 1000000 + 240 *
    // 250000 / 480 = 1125000.
    std::int64_t microseconds(std::uint64_t tick) const
    {
        // The last change at or before the tick; a change at the same tick already applies.
        const auto after = std::upper_bound(m_changes.begin(), m_changes.end(), tick,
                                            [](std::uint64_t t, const TempoChange& c) { return t < c.tick; });
        double at = 0;
        std::uint64_t from = 0;
        std::uint32_t tempo = SmfReader::kDefaultTempo;
        // Before the first change the default tempo runs from tick 0.
        if (after != m_changes.begin()) {
            const auto index = static_cast<std::size_t>(after - m_changes.begin() - 1);
            at = m_startsAt[index];
            from = m_changes[index].tick;
            tempo = m_changes[index].tempo;
        }
        at += microsecondsPerTick(tempo) * static_cast<double>(tick - from);
        // Capped while still a double, so that the rounding gets a value that fits the integer.
        return static_cast<std::int64_t>(std::llround(std::min(at, double(SmfReader::kLongestMicroseconds))));
    }

private:
    double microsecondsPerTick(std::uint32_t tempo) const
    {
        // SMPTE ticks have a fixed length, so tempo changes have no effect on them: 25 frames of
        // 40 ticks make 1000 microseconds a tick. A rate of 29 stands for 30000/1001, about 29.97.
        if (isSmpte(m_division)) {
            const int frames = -static_cast<std::int8_t>(m_division >> 8);
            const double framesPerSecond = frames == 29 ? 30000.0 / 1001.0 : frames;
            return 1e6 / (framesPerSecond * (m_division & 0xFF));
        }
        return static_cast<double>(tempo) / m_division;
    }

    std::uint16_t m_division;
    std::vector<TempoChange> m_changes;
    std::vector<double> m_startsAt;  // the time of each change
};

/// What a track has to say to a player, one item at a time.
struct TrackItem {
    // A SysEx item has no value of its own; its bytes are fetched from TrackItems::sysEx().
    enum class Kind { Short, SysEx, Tempo };
    Kind kind = Kind::Short;
    std::uint64_t tick = 0;
    std::uint32_t value = 0;  // the packed short message, or the tempo
};

bool isCompleteSysEx(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes.front() == kSysExStart && bytes.back() == kSysExEnd;
}

// The bytes must be exactly one message: a status, then as many data bytes as it calls for. The
// test for empty comes first because the others look at the first byte.
bool isShortMessage(std::span<const std::uint8_t> bytes)
{
    return !bytes.empty() && bytes.front() != kSysExStart && shortMessageLength(bytes.front()) == bytes.size() &&
           std::all_of(bytes.begin() + 1, bytes.end(), [](std::uint8_t b) { return !isStatusByte(b); });
}

// Needs at least the status byte; data bytes the message lacks are packed as 0.
std::uint32_t packedOf(std::span<const std::uint8_t> bytes)
{
    return packShort(bytes[0], bytes.size() > 1 ? bytes[1] : 0, bytes.size() > 2 ? bytes[2] : 0);
}

/// A track's messages and tempo changes in the file's order. A system exclusive split into
/// packets (F0 …, F7 … F7) comes out whole at its last packet; an F7 event of its own comes out
/// only when it is one complete message.
class TrackItems {
public:
    TrackItems(const StandardMidiFile& file, std::size_t track) : m_events(file.events(track)) {}

    /// The next item; false at the track's end. The bytes of a system exclusive message are in
    /// `sysEx()` until the next call.
    bool next(TrackItem& item)
    {
        SmfEvent event;
        while (m_events.next(event)) {
            item.tick = event.tick;
            if (take(event, item))
                return true;
        }
        return false;
    }

    std::span<const std::uint8_t> sysEx() const { return m_sysEx; }
    std::size_t bytesRead() const { return m_events.bytesRead(); }

private:
    // Handles one event; true when it completes an item. Other meta events and unfinished packets
    // yield nothing.
    bool take(const SmfEvent& event, TrackItem& item)
    {
        switch (event.kind) {
        case SmfEvent::Kind::Channel:
            item = {TrackItem::Kind::Short, event.tick, packedOf(event.bytes)};
            return true;
        case SmfEvent::Kind::SysEx:
            // The message is rebuilt with the F0 that the event's bytes leave out: a payload of 7E
            // 7F 09 01 F7 becomes six bytes. An earlier message that never ended is dropped here.
            m_sysEx.assign(1, kSysExStart);
            m_sysEx.insert(m_sysEx.end(), event.bytes.begin(), event.bytes.end());
            m_pending = true;
            break;
        case SmfEvent::Kind::Escape:
            // While a message is pending, an F7 event is its next packet whatever it holds; only
            // otherwise is it judged on its own.
            if (m_pending) {
                m_sysEx.insert(m_sysEx.end(), event.bytes.begin(), event.bytes.end());
            } else if (isCompleteSysEx(event.bytes)) {
                m_sysEx.assign(event.bytes.begin(), event.bytes.end());
                item = {TrackItem::Kind::SysEx, event.tick, 0};
                return true;
            } else if (isShortMessage(event.bytes)) {
                item = {TrackItem::Kind::Short, event.tick, packedOf(event.bytes)};
                return true;
            }
            break;
        case SmfEvent::Kind::Meta:
            if (event.metaType == kMetaTempo) {
                item = {TrackItem::Kind::Tempo, event.tick, bigEndian(event.bytes)};
                return true;
            }
            break;
        }
        // Reached after a first packet as well as a later one, so an unsplit message comes out at
        // once. A split one gets the tick of its last packet, and one still pending at the track's
        // end never comes out.
        if (m_pending && m_sysEx.back() == kSysExEnd) {
            m_pending = false;
            item = {TrackItem::Kind::SysEx, event.tick, 0};
            return true;
        }
        return false;
    }

    SmfTrackReader m_events;
    std::vector<std::uint8_t> m_sysEx;  // kept from message to message: no allocation for each
    bool m_pending = false;            // m_sysEx holds the packets of a message not yet ended
};

/// What the merge has to make room for, and the tempo map's changes.
struct Survey {
    std::size_t messages = 0;
    std::size_t sysExMessages = 0;
    std::size_t sysExBytes = 0;
    std::vector<TempoChange> tempoChanges;
};

// Counts with the same TrackItems that the merge uses, so the room reserved from these numbers
// fits what the merge appends.
Survey survey(const StandardMidiFile& file, const LoadProgress& progress)
{
    Survey found;
    std::size_t bytesBefore = 0;
    for (std::size_t track = 0; track < file.tracks.size(); ++track) {
        TrackItems items(file, track);
        TrackItem item;
        for (std::size_t count = 1; items.next(item); ++count) {
            if (item.kind == TrackItem::Kind::Tempo) {
                // Tempo changes are taken from every track, since they apply to the whole file.
                found.tempoChanges.push_back({item.tick, item.value});
                continue;
            }
            ++found.messages;
            if (item.kind == TrackItem::Kind::SysEx) {
                ++found.sysExMessages;
                found.sysExBytes += items.sysEx().size();
            }
            if (progress && count % kEventsBetweenReports == 0)
                progress(static_cast<double>(bytesBefore + items.bytesRead()) / static_cast<double>(file.bytes.size()));
        }
        // Chunk headers are left out of this sum but not of the file's size, so the share reported
        // stays below 1.
        bytesBefore += file.tracks[track].end - file.tracks[track].begin;
    }
    return found;
}

/// A track in the merge: its next message, tempo changes passed over.
struct MergedTrack {
    TrackItems items;
    TrackItem next;
    // Overwrites `next` and may overwrite the bytes behind items.sysEx(), so the current message
    // must be used first. After false, `next` holds no message to play.
    bool advance()
    {
        while (items.next(next))
            if (next.kind != TrackItem::Kind::Tempo)
                return true;
        return false;
    }
};

}  // namespace

// Expects a file that SmfReader::read has accepted: the tempo map divides by the division, and a
// malformed event would throw here.
MidiSchedule tempoMapped(const StandardMidiFile& file, const LoadProgress& progress)
{
    // Two passes over the checked bytes, so that nothing but the schedule itself is kept for each
    // message: the first counts and takes the tempo map, the second merges the tracks into room
    // made once.
    const LoadProgress firstHalf = progress ? LoadProgress([&](double done) { progress(done / 2); }) : LoadProgress();
    // Must finish before any message is timed: a change found in the last track can move messages
    // of the first.
    Survey found = survey(file, firstHalf);
    const TempoMap map(file.division, std::move(found.tempoChanges));

    MidiSchedule schedule;
    schedule.messages.reserve(found.messages);
    schedule.sysExBytes.reserve(found.sysExBytes);
    schedule.sysExEnds.reserve(found.sysExMessages);
    std::vector<MergedTrack> tracks;
    tracks.reserve(file.tracks.size());
    // The earliest tick first; at one tick the earlier track, and within a track the file's order.
    using Head = std::pair<std::uint64_t, std::size_t>;
    std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
    for (std::size_t track = 0; track < file.tracks.size(); ++track) {
        tracks.push_back({TrackItems(file, track), {}});
        // A track without messages never enters the queue; the others have one entry there at a
        // time.
        if (tracks.back().advance())
            heads.push({tracks.back().next.tick, track});
    }
    while (!heads.empty()) {
        const std::size_t index = heads.top().second;
        heads.pop();
        MergedTrack& track = tracks[index];
        const std::int64_t at = map.microseconds(track.next.tick);
        if (track.next.kind == TrackItem::Kind::SysEx) {
            const std::span<const std::uint8_t> bytes = track.items.sysEx();
            // Copied now, because advance() below reuses the track's buffer.
            schedule.sysExBytes.insert(schedule.sysExBytes.end(), bytes.begin(), bytes.end());
            schedule.sysExEnds.push_back(schedule.sysExBytes.size());
            // The marker takes the place of a packed message. The bytes are found by counting: the
            // n-th marked message owns the n-th entry of sysExEnds.
            schedule.messages.emplace_back(at, TimedMessage::kSysEx);
        } else {
            schedule.messages.emplace_back(at, track.next.value);
        }
        if (progress && schedule.messages.size() % kEventsBetweenReports == 0)
            progress(0.5 + 0.5 * static_cast<double>(schedule.messages.size()) / static_cast<double>(found.messages));
        // Ticks never fall within a track, so its next message cannot belong before one already
        // taken from the queue.
        if (track.advance())
            heads.push({track.next.tick, index});
    }

    // The longest track sets the end, silence before its End of Track included, so the schedule
    // may last beyond its last message.
    std::uint64_t endTick = 0;
    for (const SmfTrack& track : file.tracks)
        endTick = std::max(endTick, track.endTick);
    schedule.endMicroseconds = map.microseconds(endTick);
    if (progress)
        progress(1.0);
    return schedule;
}

}  // namespace pomelux
