#include "files/smf_reader.h"

#include "midi/short_message.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace pomelux {

namespace {

constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::size_t kChunkHeader = 8;

bool isSmpte(std::uint16_t division) { return (division & 0x8000) != 0; }

std::uint32_t tempoOf(const SmfEvent& event)
{
    return (std::uint32_t{event.bytes[0]} << 16) | (std::uint32_t{event.bytes[1]} << 8) | event.bytes[2];
}

}  // namespace

StandardMidiFile SmfReader::read(std::span<const std::uint8_t> bytes) { return SmfReader(bytes).readFile(); }

StandardMidiFile SmfReader::readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SmfError("cannot open " + path.string());
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw SmfError("cannot read " + path.string());
    return read(bytes);
}

std::uint8_t SmfReader::readByte(std::size_t end)
{
    if (m_at >= end)
        throw SmfError("event runs past the end of its chunk");
    return m_bytes[m_at++];
}

std::uint32_t SmfReader::readBigEndian(std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | readByte(m_bytes.size());
    return value;
}

std::uint32_t SmfReader::readVariableLength(std::size_t end)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t byte = readByte(end);
        value = (value << 7) | (byte & 0x7Fu);
        if ((byte & 0x80) == 0)
            return value;
    }
    throw SmfError("variable-length quantity longer than four bytes");
}

std::vector<std::uint8_t> SmfReader::readBytes(std::size_t count, std::size_t end)
{
    if (count > end - m_at)
        throw SmfError("event runs past the end of its chunk");
    const auto from = m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at);
    m_at += count;
    return {from, from + static_cast<std::ptrdiff_t>(count)};
}

StandardMidiFile SmfReader::readFile()
{
    if (m_bytes.size() < kChunkHeader || !std::equal(m_bytes.begin(), m_bytes.begin() + 4, "MThd"))
        throw SmfError("not a Standard MIDI File");
    m_at = 4;
    const std::uint32_t headerLength = readBigEndian(4);
    if (headerLength < 6 || headerLength > m_bytes.size() - m_at)
        throw SmfError("header chunk too short");
    StandardMidiFile file;
    file.format = static_cast<int>(readBigEndian(2));
    const std::uint32_t trackCount = readBigEndian(2);
    file.division = static_cast<std::uint16_t>(readBigEndian(2));
    m_at = kChunkHeader + headerLength;
    if (file.format > 1)
        throw SmfError("format " + std::to_string(file.format) + " is not played");
    if (trackCount == 0 || (file.format == 0 && trackCount != 1))
        throw SmfError("wrong number of tracks for the format");
    if (isSmpte(file.division)) {
        const int framesPerSecond = -static_cast<std::int8_t>(file.division >> 8);
        if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30) ||
            (file.division & 0xFF) == 0)
            throw SmfError("unknown SMPTE time division");
    } else if (file.division == 0) {
        throw SmfError("time division 0");
    }

    while (file.tracks.size() < trackCount) {
        if (m_bytes.size() - m_at < kChunkHeader)
            throw SmfError("file ends before its last track");
        const bool isTrack = std::equal(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
                                        m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + 4), "MTrk");
        m_at += 4;
        const std::uint32_t length = readBigEndian(4);
        if (length > m_bytes.size() - m_at)
            throw SmfError("chunk runs past the end of the file");
        const std::size_t end = m_at + length;
        if (isTrack)
            file.tracks.push_back(readTrack(end));
        m_at = end;  // chunks of other types are skipped, as the format asks
    }
    return file;
}

SmfTrack SmfReader::readTrack(std::size_t end)
{
    SmfTrack track;
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    while (m_at < end) {
        tick += readVariableLength(end);
        SmfEvent event;
        event.tick = tick;
        std::uint8_t status = readByte(end);
        if (status < 0x80) {
            // Running status: the byte was the first data byte of a message like the one before.
            if (runningStatus == 0)
                throw SmfError("data byte without a status");
            status = runningStatus;
            --m_at;
        }

        if (status < 0xF0) {
            runningStatus = status;
            event.kind = SmfEvent::Kind::Channel;
            event.bytes.push_back(status);
            for (std::size_t i = 1; i < shortMessageLength(status); ++i) {
                const std::uint8_t data = readByte(end);
                if (data >= 0x80)
                    throw SmfError("status byte inside a channel message");
                event.bytes.push_back(data);
            }
        } else if (status == 0xF0 || status == 0xF7) {
            event.kind = status == 0xF0 ? SmfEvent::Kind::SysEx : SmfEvent::Kind::Escape;
            const std::uint32_t length = readVariableLength(end);
            if (status == 0xF0)
                event.bytes.push_back(0xF0);
            const std::vector<std::uint8_t> data = readBytes(length, end);
            event.bytes.insert(event.bytes.end(), data.begin(), data.end());
        } else if (status == 0xFF) {
            event.kind = SmfEvent::Kind::Meta;
            event.metaType = readByte(end);
            event.bytes = readBytes(readVariableLength(end), end);
            if (event.metaType == kMetaTempo && event.bytes.size() != 3)
                throw SmfError("tempo event of the wrong length");
            if (event.metaType == kMetaEndOfTrack) {
                track.endTick = tick;
                return track;
            }
        } else {
            throw SmfError("system message inside a track");
        }
        track.events.push_back(std::move(event));
    }
    track.endTick = tick;
    return track;
}

namespace {

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t tempo;
};

/// Times of ticks through the tempo changes, in microseconds.
class TempoMap {
public:
    explicit TempoMap(const StandardMidiFile& file) : m_division(file.division)
    {
        for (const SmfTrack& track : file.tracks)
            for (const SmfEvent& event : track.events)
                if (event.kind == SmfEvent::Kind::Meta && event.metaType == kMetaTempo)
                    m_changes.push_back({event.tick, tempoOf(event)});
        std::stable_sort(m_changes.begin(), m_changes.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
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

    std::int64_t microseconds(std::uint64_t tick) const
    {
        // The last change at or before the tick; a change at the same tick already applies.
        const auto after = std::upper_bound(m_changes.begin(), m_changes.end(), tick,
                                            [](std::uint64_t t, const TempoChange& c) { return t < c.tick; });
        double at = 0;
        std::uint64_t from = 0;
        std::uint32_t tempo = SmfReader::kDefaultTempo;
        if (after != m_changes.begin()) {
            const auto index = static_cast<std::size_t>(after - m_changes.begin() - 1);
            at = m_startsAt[index];
            from = m_changes[index].tick;
            tempo = m_changes[index].tempo;
        }
        at += microsecondsPerTick(tempo) * static_cast<double>(tick - from);
        return static_cast<std::int64_t>(std::llround(std::min(at, double(SmfReader::kLongestMicroseconds))));
    }

private:
    double microsecondsPerTick(std::uint32_t tempo) const
    {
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

struct TickedMessage {
    std::uint64_t tick;
    std::vector<std::uint8_t> bytes;
};

bool isCompleteSysEx(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 2 && bytes.front() == 0xF0 && bytes.back() == 0xF7;
}

bool isShortMessage(const std::vector<std::uint8_t>& bytes)
{
    return !bytes.empty() && bytes.front() != 0xF0 && shortMessageLength(bytes.front()) == bytes.size() &&
           std::all_of(bytes.begin() + 1, bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

/// A track's messages: a system exclusive split into packets (F0 …, F7 … F7) goes out whole at
/// its last packet; an F7 event of its own is sent only when it is one complete message.
std::vector<TickedMessage> messagesOf(const SmfTrack& track)
{
    std::vector<TickedMessage> messages;
    std::vector<std::uint8_t> pending;
    for (const SmfEvent& event : track.events) {
        switch (event.kind) {
        case SmfEvent::Kind::Channel:
            messages.push_back({event.tick, event.bytes});
            break;
        case SmfEvent::Kind::SysEx:
            pending = event.bytes;
            break;
        case SmfEvent::Kind::Escape:
            if (!pending.empty()) {
                pending.insert(pending.end(), event.bytes.begin(), event.bytes.end());
            } else if (isCompleteSysEx(event.bytes) || isShortMessage(event.bytes)) {
                messages.push_back({event.tick, event.bytes});
            }
            break;
        case SmfEvent::Kind::Meta:
            break;
        }
        if (!pending.empty() && pending.back() == 0xF7) {
            messages.push_back({event.tick, std::move(pending)});
            pending.clear();
        }
    }
    return messages;
}

}  // namespace

MidiSchedule tempoMapped(const StandardMidiFile& file)
{
    const TempoMap map(file);
    std::vector<TickedMessage> merged;
    std::uint64_t endTick = 0;
    for (const SmfTrack& track : file.tracks) {
        std::vector<TickedMessage> messages = messagesOf(track);
        merged.insert(merged.end(), std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
        endTick = std::max(endTick, track.endTick);
    }
    // Stable: at one tick, the earlier track first, and within a track the file's order.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const TickedMessage& a, const TickedMessage& b) { return a.tick < b.tick; });
    MidiSchedule schedule;
    schedule.messages.reserve(merged.size());
    for (TickedMessage& message : merged)
        schedule.messages.push_back({map.microseconds(message.tick), std::move(message.bytes)});
    schedule.endMicroseconds = map.microseconds(endTick);
    return schedule;
}

}  // namespace pomelux
