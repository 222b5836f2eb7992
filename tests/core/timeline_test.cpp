#include "timing/timeline.h"

#include <gtest/gtest.h>

namespace pomelux {
namespace {

using namespace std::chrono_literals;
using Clock = Timeline::Clock;

class TimelineTest : public ::testing::Test {
protected:
    Timeline timeline;
    const Clock::time_point t0 = Clock::now();
};

TEST_F(TimelineTest, WithinAPerformanceDelaysDoNotGather)
{
    timeline.beginPerformance();
    const auto first = timeline.next(100, t0);
    EXPECT_EQ(first, t0 + 100ms);
    // The wait woke late, a repaint at the point took a few milliseconds: the next deadline
    // ignores both, however long the performance runs.
    timeline.handlersRan(3ms);
    const auto second = timeline.next(480, first + 9ms);
    EXPECT_EQ(second, t0 + 580ms);
    EXPECT_EQ(timeline.next(0, second + 2ms), second);
}

TEST_F(TimelineTest, AHandlerThatTookRealTimeRestartsTheChain)
{
    timeline.beginPerformance();
    const auto first = timeline.next(100, t0);
    timeline.handlersRan(200ms);  // a kana preview: no rushing to catch up
    const auto later = first + 200ms;
    EXPECT_EQ(timeline.next(50, later), later + 50ms);
    EXPECT_EQ(timeline.next(50, later + 51ms), later + 100ms) << "and chains again from there";
}

TEST_F(TimelineTest, OutsideAPerformanceEveryWaitStartsNow)
{
    const auto first = timeline.next(100, t0);
    // A second kana press 30 ms after the first ended keeps its whole lyric wait.
    EXPECT_EQ(timeline.next(100, first + 30ms), first + 130ms);
    timeline.beginPerformance();
    EXPECT_EQ(timeline.next(100, first + 500ms), first + 600ms) << "a performance starts afresh";
}

TEST_F(TimelineTest, ANestedPerformanceKeepsTheOuterChain)
{
    timeline.beginPerformance();
    const auto first = timeline.next(100, t0);
    timeline.beginPerformance();
    timeline.endPerformance();
    EXPECT_EQ(timeline.next(100, first + 2ms), first + 100ms);
    timeline.endPerformance();
    timeline.endPerformance();  // unbalanced ends do no harm
    EXPECT_EQ(timeline.next(10, first + 300ms), first + 310ms);
}

TEST_F(TimelineTest, NegativeLengthsWaitNothing) { EXPECT_EQ(timeline.next(-5, t0), t0); }

}  // namespace
}  // namespace pomelux
