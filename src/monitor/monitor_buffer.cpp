#include "monitor/monitor_buffer.h"

#include <algorithm>

namespace pomelux {

MonitorBuffer::MonitorBuffer(std::size_t capacity) : m_ring(std::max<std::size_t>(capacity, 1)) {}

void MonitorBuffer::push(MonitorEntry entry)
{
    entry.sequence = m_next;
    m_ring[m_next % m_ring.size()] = entry;
    ++m_next;
    m_size = std::min(m_size + 1, m_ring.size());
}

std::vector<MonitorEntry> MonitorBuffer::since(std::uint64_t from) const
{
    std::vector<MonitorEntry> entries;
    const std::uint64_t first = std::max(from, oldest());
    if (first >= m_next)
        return entries;
    entries.reserve(static_cast<std::size_t>(m_next - first));
    for (std::uint64_t n = first; n < m_next; ++n)
        entries.push_back(m_ring[n % m_ring.size()]);
    return entries;
}

}  // namespace pomelux
