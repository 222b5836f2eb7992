#include "timing/timeline.h"

#include <gtest/gtest.h>

namespace pomelux {
namespace {

using namespace std::chrono_literals;
using Clock = Timeline::Clock;

TEST(Timeline, ChainsDeadlinesSoSmallDelaysDoNotGather)
{
    Timeline timeline;
    const Clock::time_point t0 = Clock::now();
    const auto first = timeline.next(100, t0);
    EXPECT_EQ(first, t0 + 100ms);
    // The wait woke 0.3 ms late and the sends took a little: the next deadline ignores both.
    const auto second = timeline.next(480, first + 1ms);
    EXPECT_EQ(second, t0 + 580ms);
    const auto third = timeline.next(0, second + 2ms);
    EXPECT_EQ(third, second);
}

TEST(Timeline, StartsAfreshAfterAHandlerTookRealTime)
{
    Timeline timeline;
    const Clock::time_point t0 = Clock::now();
    const auto first = timeline.next(100, t0);
    // A kana preview ran at an event-processing point for 200 ms: no rushing to catch up.
    const auto later = first + 200ms;
    EXPECT_EQ(timeline.next(50, later), later + 50ms);
}

TEST(Timeline, NegativeLengthsWaitNothing)
{
    Timeline timeline;
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(timeline.next(-5, t0), t0);
}

}  // namespace
}  // namespace pomelux
