#include "voice/pitch_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace pomelux {
namespace {

constexpr std::size_t kFrame = 240;
constexpr std::size_t kPeriod = 384;

// Noise where unvoiced; where voiced, a ringing pulse response every period from `firstPulse`.
struct Recording {
    std::vector<float> samples;
    std::vector<bool> voicedFrames;
};

Recording recording(const std::vector<bool>& voicedFrames, std::size_t firstPulse)
{
    Recording r{std::vector<float>(voicedFrames.size() * kFrame, 0.0F), voicedFrames};
    std::srand(7);
    for (std::size_t k = 0; k < r.samples.size(); ++k) {
        if (!voicedFrames[k / kFrame])
            r.samples[k] = 0.02F * (float(std::rand()) / float(RAND_MAX) - 0.5F);
    }
    for (std::size_t pulse = firstPulse; pulse < r.samples.size(); pulse += kPeriod) {
        if (!voicedFrames[pulse / kFrame])
            continue;
        for (std::size_t k = 0; k < 200 && pulse + k < r.samples.size(); ++k)
            r.samples[pulse + k] += static_cast<float>(std::exp(-double(k) / 30) * std::cos(double(k) / 4));
    }
    return r;
}

std::vector<bool> frames(std::size_t unvoiced, std::size_t voiced, std::size_t unvoicedAfter)
{
    std::vector<bool> flags(unvoiced, false);
    flags.insert(flags.end(), voiced, true);
    flags.insert(flags.end(), unvoicedAfter, false);
    return flags;
}

TEST(PitchMarks, OnEveryPulseWhereVoicedAndOnAJoiningGridWhereNot)
{
    const struct {
        std::vector<bool> voicedFrames;
        std::size_t firstPulse;
    } cases[] = {
        {frames(10, 20, 0), 2417},  // an unvoiced consonant, then the vowel to the end
        {frames(0, 24, 0), 101},    // voiced throughout
        {frames(4, 8, 3), 1100},    // voiced in the middle only
    };
    for (const auto& c : cases) {
        const Recording r = recording(c.voicedFrames, c.firstPulse);
        const auto marks = pitchMarks(r.samples, r.voicedFrames, kFrame, kPeriod);
        ASSERT_GE(marks.size(), 2u);
        EXPECT_LE(marks.front().position, 0);
        EXPECT_GE(marks.back().position, static_cast<std::int32_t>(r.samples.size()) - 1);
        std::size_t voiced = 0;
        for (std::size_t k = 0; k < marks.size(); ++k) {
            const auto position = marks[k].position;
            const bool inVoicedFrame = position >= 0 && static_cast<std::size_t>(position) < r.samples.size() &&
                                       c.voicedFrames[static_cast<std::size_t>(position) / kFrame];
            EXPECT_EQ(marks[k].voiced, inVoicedFrame) << position;
            if (marks[k].voiced) {
                ++voiced;
                // On the pulse, give or take the energy's own spread after it.
                const auto offset = (position - static_cast<std::int32_t>(c.firstPulse)) % static_cast<std::int32_t>(kPeriod);
                EXPECT_LE(std::min(offset, static_cast<std::int32_t>(kPeriod) - offset), 24) << position;
            }
            if (k > 0) {
                EXPECT_GE(marks[k].position - marks[k - 1].position, static_cast<std::int32_t>(kPeriod / 2));
                EXPECT_LE(marks[k].position - marks[k - 1].position, static_cast<std::int32_t>(3 * kPeriod / 2));
            }
        }
        EXPECT_GT(voiced, 3u);
    }
}

TEST(PitchMarks, FollowThePeriodsWhereTheFilterDelaysThemLessAndLess)
{
    // Pulses exactly a period apart, as the model sings them, each ringing later than the next
    // while the formants move into the vowel: the waveform's own period is short there.
    const std::size_t firstPulse = 1000, drifting = 8, shortBy = 6;
    Recording r{std::vector<float>(30 * kFrame, 0.0F), std::vector<bool>(30, true)};
    std::vector<std::size_t> rings;
    for (std::size_t pulse = firstPulse, k = 0; pulse + 200 < r.samples.size(); pulse += kPeriod, ++k) {
        const std::size_t ring = pulse + shortBy * (drifting - std::min(k, drifting));
        rings.push_back(ring);
        for (std::size_t n = 0; n < 200; ++n)
            r.samples[ring + n] += static_cast<float>(std::exp(-double(n) / 30) * std::cos(double(n) / 4));
    }
    const auto marks = pitchMarks(r.samples, r.voicedFrames, kFrame, kPeriod);
    std::vector<std::int32_t> voiced;
    for (const PitchMark& mark : marks) {
        if (mark.voiced)
            voiced.push_back(mark.position);
    }
    // Each ring's mark as far from the next ring's as the rings are apart.
    const auto markOf = [&voiced](std::size_t ring) {
        return *std::min_element(voiced.begin(), voiced.end(), [ring](std::int32_t a, std::int32_t b) {
            return std::abs(a - std::int32_t(ring)) < std::abs(b - std::int32_t(ring));
        });
    };
    for (std::size_t k = 1; k < rings.size(); ++k)
        EXPECT_NEAR(markOf(rings[k]) - markOf(rings[k - 1]), double(rings[k] - rings[k - 1]), 1) << "period " << k;
}

}  // namespace
}  // namespace pomelux
