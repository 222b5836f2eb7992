// The voice's members run on the audio thread, where nothing may allocate: this test binary's
// operator new counts what is allocated while a member runs.

#include "voice/singing_voice.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// GCC sees the replaced operator delete free what it takes for operator new's own memory.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace pomelux {
namespace {

TEST(SingingVoiceOnTheAudioThread, NoMemberAllocates)
{
    const auto bank = renderSyllableBank(*findVoiceModel());
    ASSERT_NE(bank, nullptr);
    SingingVoice voice(bank, 44100);
    std::vector<float> left(256), right(256);
    float loudest = 0;
    counting = true;
    for (int k = 0; k < 400; ++k) {
        if (k % 40 == 0) {
            voice.selectSyllable(static_cast<std::uint8_t>(k / 40 * 11));
            voice.noteOn(48 + k / 40 * 3, 100);
        }
        if (k % 40 == 30)
            voice.noteOff(48 + k / 40 * 3);
        if (k == 395)
            voice.release();
        voice.mix(left.data(), right.data(), left.size());
        for (float sample : left)
            loudest = std::max(loudest, std::abs(sample));
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(loudest, 0.1F);
}

}  // namespace
}  // namespace pomelux
