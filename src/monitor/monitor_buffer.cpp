/*
 * Keeps the latest entries in a ring where the sequence number modulo the capacity gives the slot,
 * so no separate head index is needed.
 */
#include "monitor/monitor_buffer.h"

#include <algorithm>

namespace pomelux {

// At least one slot, because push and since take a remainder by the ring's size.
MonitorBuffer::MonitorBuffer(std::size_t capacity) : m_ring(std::max<std::size_t>(capacity, 1)) {}

void MonitorBuffer::push(MonitorEntry entry)
{
    entry.sequence = m_next;
    m_ring[m_next % m_ring.size()] = entry;
    ++m_next;
    m_size = std::min(m_size + 1, m_ring.size());
}

std::vector<MonitorEntry> MonitorBuffer::since(std::uint64_t from, std::size_t most) const
{
    std::vector<MonitorEntry> entries;
    const std::uint64_t first = std::max(from, oldest());
    if (first >= m_next)
        return entries;
    // Limiting the count before adding keeps the sum from overflowing when `most` is its default,
    // the largest size_t.
    const std::uint64_t end = first + std::min<std::uint64_t>(m_next - first, most);
    entries.reserve(static_cast<std::size_t>(end - first));
    for (std::uint64_t n = first; n < end; ++n)
        entries.push_back(m_ring[n % m_ring.size()]);
    return entries;
}

}  // namespace pomelux
