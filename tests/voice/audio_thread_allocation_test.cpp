// The voice's members run on the audio thread, where nothing may allocate or free: this test
// binary's heap hook counts what the thread does while they run.

#include "support/allocation_counter.h"
#include "voice/singing_voice.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pomelux {
namespace {

TEST(SingingVoiceOnTheAudioThread, NoMemberAllocates)
{
    const auto bank = renderSyllableBank(*findVoiceModel());
    ASSERT_NE(bank, nullptr);
    SingingVoice voice(bank, 44100);
    std::vector<float> left(256), right(256);
    float loudest = 0;
    const test::Allocations made = test::allocationsOf([&] {
        for (int k = 0; k < 400; ++k) {
            if (k % 40 == 0) {
                voice.selectSyllable(static_cast<std::uint8_t>(k / 40 * 11));
                voice.noteOn(48 + k / 40 * 3, 100);
            }
            if (k % 40 == 20)
                voice.setControls({k % 128, 1 + k % 127, k / 40 % 4, k * 41 % 16384});
            if (k % 40 == 30)
                voice.noteOff(48 + k / 40 * 3);
            if (k == 395)
                voice.release();
            voice.mix(left.data(), right.data(), left.size());
            for (float sample : left)
                loudest = std::max(loudest, std::abs(sample));
        }
    });
    EXPECT_TRUE(made.none()) << made;
    EXPECT_GT(loudest, 0.1F);
}

}  // namespace
}  // namespace pomelux
