#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace pomelux {

/// Whole MIDI messages with the time each is to apply, from one producer thread to one consumer
/// thread without a lock. Every slot is allocated up front, so neither side ever allocates; a
/// message that does not fit, or is longer than kMaxBytes, is dropped, as a full device would.
class TimedMidiQueue {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kCapacity = 1024;
    /// Room for any system exclusive message of the program and the tool's longest.
    static constexpr std::size_t kMaxBytes = 256;

    struct Message {
        Clock::time_point at;
        std::uint16_t length = 0;
        std::array<std::uint8_t, kMaxBytes> bytes{};
        std::span<const std::uint8_t> view() const { return {bytes.data(), length}; }
    };

    TimedMidiQueue() : m_slots(std::make_unique<Message[]>(kCapacity)) {}

    /// Producer: false, with nothing queued, when the message is empty, too long or finds no room.
    bool push(std::span<const std::uint8_t> bytes, Clock::time_point at)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (bytes.empty() || bytes.size() > kMaxBytes || tail - m_head.load(std::memory_order_acquire) == kCapacity)
            return false;
        Message& slot = m_slots[tail % kCapacity];
        slot.at = at;
        slot.length = static_cast<std::uint16_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), slot.bytes.begin());
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    /// Consumer: the oldest message, or nothing; it stays valid until pop().
    const Message* front() const
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return nullptr;
        return &m_slots[head % kCapacity];
    }

    /// Consumer: gives the oldest message's slot back to the producer.
    void pop() { m_head.store(m_head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    std::unique_ptr<Message[]> m_slots;
    // Apart, so that each side writes a cache line of its own.
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};

}  // namespace pomelux
