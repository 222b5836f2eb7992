/*
 * Checks a bounded first-in, first-out queue of timed messages, first from one thread and then
 * with a producer and a consumer running at once. Reading takes two steps: front() shows the
 * oldest message without removing it, or null when there is none, and pop() then gives its place
 * back. push() answers false for a message it doesn't take, so the sender decides whether to try
 * again.
 */
#include "devices/timed_midi_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace pomelux::test {
namespace {

using Clock = TimedMidiQueue::Clock;
using Bytes = std::vector<std::uint8_t>;

// Copies the bytes before pop(), because the place they lie in may be filled again afterwards. An
// empty result can only mean an empty queue, since push() refuses a message without bytes.
Bytes popped(TimedMidiQueue& queue)
{
    const TimedMidiQueue::Message* message = queue.front();
    if (!message)
        return {};
    Bytes bytes(message->view().begin(), message->view().end());
    queue.pop();
    return bytes;
}

TEST(TimedMidiQueue, HandsOnWholeMessagesInOrderWithTheirTimes)
{
    TimedMidiQueue queue;
    const Clock::time_point at{std::chrono::milliseconds(7)};
    ASSERT_TRUE(queue.push(Bytes{0x90, 0x3C, 0x64}, at));
    // The longest message allowed, to show that the limit itself still fits; the next test goes
    // one byte over it.
    ASSERT_TRUE(queue.push(Bytes(TimedMidiQueue::kMaxBytes, 0x7F), at + std::chrono::milliseconds(1)));
    ASSERT_NE(queue.front(), nullptr);
    EXPECT_EQ(queue.front()->at, at);
    EXPECT_EQ(popped(queue), (Bytes{0x90, 0x3C, 0x64}));
    EXPECT_EQ(queue.front()->at, at + std::chrono::milliseconds(1));
    EXPECT_EQ(popped(queue), Bytes(TimedMidiQueue::kMaxBytes, 0x7F));
    EXPECT_EQ(queue.front(), nullptr);
}

TEST(TimedMidiQueue, DropsWhatDoesNotFitAndKeepsWhatWasQueued)
{
    TimedMidiQueue queue;
    EXPECT_FALSE(queue.push(Bytes(TimedMidiQueue::kMaxBytes + 1, 0x7F), {}));
    EXPECT_FALSE(queue.push(Bytes{}, {}));
    for (std::size_t k = 0; k < TimedMidiQueue::kCapacity; ++k)
        ASSERT_TRUE(queue.push(Bytes{0xC1, static_cast<std::uint8_t>(k % 128)}, {}));
    EXPECT_FALSE(queue.push(Bytes{0xC1, 0x7F}, {})) << "full";
    EXPECT_EQ(popped(queue), (Bytes{0xC1, 0x00}));
    EXPECT_TRUE(queue.push(Bytes{0xC1, 0x7F}, {})) << "room again";
    std::size_t count = 0;
    // One message was taken and one added since the queue was full, so the count must come to the
    // full capacity again.
    for (Bytes last; !(last = popped(queue)).empty(); ++count)
        ;
    EXPECT_EQ(count, TimedMidiQueue::kCapacity);
}

// One thread pushes numbered messages, each again until it fits, while another takes them: every
// message comes out once, whole, in order, also while the queue wraps round many times.
TEST(TimedMidiQueue, AProducerAndAConsumerOnTwoThreadsLoseNothingTheyQueued)
{
    TimedMidiQueue queue;
    constexpr std::uint32_t kMessages = 50'000;
    std::vector<std::uint32_t> pushed, taken;
    pushed.reserve(kMessages);
    taken.reserve(kMessages);
    std::atomic<bool> finished{false};
    std::thread producer([&] {
        for (std::uint32_t n = 0; n < kMessages; ++n) {
            // The number is spread over three data bytes of seven bits, lowest first. 20000 goes
            // out as F0 20 1C 01 F7 and comes back as 32 + 28 * 128 + 1 * 16384.
            const Bytes bytes{0xF0, std::uint8_t(n & 0x7F), std::uint8_t((n >> 7) & 0x7F), std::uint8_t(n >> 14), 0xF7};
            while (!queue.push(bytes, {}))
                std::this_thread::yield();
            pushed.push_back(n);
        }
        finished = true;
    });
    auto takeAll = [&] {
        while (const TimedMidiQueue::Message* message = queue.front()) {
            const auto b = message->view();
            // A message of the wrong length is recorded as a number that was never pushed, so it
            // fails the final comparison instead of being passed over.
            taken.push_back(b.size() == 5 ? std::uint32_t(b[1]) | std::uint32_t(b[2]) << 7 | std::uint32_t(b[3]) << 14
                                          : ~0u);
            queue.pop();
        }
    };
    while (!finished)
        takeAll();
    takeAll();  // what was pushed before the producer said it had finished
    // `pushed` belongs to the producer's thread until this join, and only then may it be read
    // here.
    producer.join();
    EXPECT_EQ(taken, pushed);
}

}  // namespace
}  // namespace pomelux::test
