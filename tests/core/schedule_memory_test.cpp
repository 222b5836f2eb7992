// What a MIDI file costs in memory while it is read and made into a schedule, and once it is
// one. This test binary's operator new keeps count of the bytes allocated and not yet freed.

#include "support/large_smf.h"
#include "support/temporary_directory.h"
#include "tools/midi_file_load.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// GCC sees the replaced operator delete free what it takes for operator new's own memory.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> liveBytes = 0;
std::atomic<long long> peakBytes = 0;
}  // namespace

void* operator new(std::size_t size)
{
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory)
        throw std::bad_alloc();
    const long long live = liveBytes += static_cast<long long>(malloc_usable_size(memory));
    long long peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return memory;
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept
{
    if (memory)
        liveBytes -= static_cast<long long>(malloc_usable_size(memory));
    std::free(memory);
}
void operator delete[](void* memory) noexcept { operator delete(memory); }
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }
void operator delete[](void* memory, std::size_t) noexcept { operator delete(memory); }

namespace pomelux::test {
namespace {

constexpr std::size_t kFileBytes = 4'000'000;

/// Memory in multiples of the file's size.
struct Cost {
    double peak;  // while it loads: the file's bytes and the schedule
    double kept;  // by the schedule, once the file's bytes are gone
};

Cost costOf(SmfEventShape shape)
{
    const TemporaryDirectory dir;
    writeBytes(dir / "large.mid", largeSmf(kFileBytes, shape));
    const long long before = liveBytes;
    peakBytes = before;
    const MidiSchedule schedule = loadMidiFile(dir / "large.mid", {});
    const auto size = static_cast<double>(kFileBytes);
    return {static_cast<double>(peakBytes - before) / size, static_cast<double>(liveBytes - before) / size};
}

// A vector for each event and each message kept some 40 times the file's size.
TEST(ScheduleMemory, IsASmallMultipleOfTheFileWhileMadeAndOnceMade)
{
    const struct {
        const char* what;
        SmfEventShape shape;
        Cost most;
    } cases[] = {
        // what                                  shape                             peak  kept
        {"note-ons of four bytes", SmfEventShape::NoteOns, {3.1, 2.1}},
        {"messages of two bytes, the smallest", SmfEventShape::RunningPrograms, {5.1, 4.1}},
    };
    for (const auto& c : cases) {
        const Cost cost = costOf(c.shape);
        EXPECT_LE(cost.peak, c.most.peak) << c.what;
        EXPECT_LE(cost.kept, c.most.kept) << c.what;
        EXPECT_GE(cost.kept, c.most.kept - 1.1) << c.what << ": eight bytes a message";
    }
}

}  // namespace
}  // namespace pomelux::test
