#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace pomelux {

/// What the program did to its MIDI output at one moment.
struct MonitorEntry {
    enum class Kind : std::uint8_t { Message, Opened, Closed, Reset };
    static constexpr std::size_t kKeptBytes = 32;  // the longest message of the window is 10

    std::uint64_t sequence = 0;  // numbered from 0 since the monitor began; clearing keeps counting
    double msSinceConnect = 0;   // since the last open, or since the monitor began before any
    Kind kind = Kind::Message;
    int port = 0;                 // the index opened (Opened)
    std::size_t length = 0;       // bytes sent; only the first kKeptBytes are kept
    std::array<std::uint8_t, kKeptBytes> bytes{};

    /// The kept bytes.
    std::span<const std::uint8_t> kept() const { return {bytes.data(), length < kKeptBytes ? length : kKeptBytes}; }
};

/// The monitor's record: a ring of fixed capacity, allocated once, to which adding is O(1) and
/// never allocates; when full, the oldest entry gives way.
class MonitorBuffer {
public:
    static constexpr std::size_t kDefaultCapacity = 20000;

    explicit MonitorBuffer(std::size_t capacity = kDefaultCapacity);

    /// Adds an entry, numbering it; the oldest is overwritten when the ring is full.
    void push(MonitorEntry entry);
    /// The number the next entry gets: how many were ever added.
    std::uint64_t next() const { return m_next; }
    /// The number of the oldest entry still kept (next() when none is).
    std::uint64_t oldest() const { return m_next - m_size; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_ring.size(); }
    /// The entries still kept from number `from` on, oldest first, at most `most` of them.
    std::vector<MonitorEntry> since(std::uint64_t from, std::size_t most = std::numeric_limits<std::size_t>::max()) const;
    /// Forgets every entry kept; numbering goes on.
    void clear() { m_size = 0; }

private:
    std::vector<MonitorEntry> m_ring;
    std::uint64_t m_next = 0;
    std::size_t m_size = 0;
};

}  // namespace pomelux
