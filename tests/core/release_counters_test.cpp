/*
 * Checks the counters that decide when a struck slot's release is sent. A strike files a release
 * value for its slot and says whether it rings; a pass adds one to the count of the ringing slots
 * and returns the values of those whose count has reached the bar, which are then no longer
 * pending. The bar is given anew with each pass, so it may drop below counts already reached.
 */
#include "serial/release_counters.h"

#include <gmock/gmock.h>

namespace pomelux {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ReleaseCounters, ARingingSlotIsReleasedInThePassItsCounterReachesTheBar)
{
    ReleaseCounters counters;
    counters.strike(3, 0x7F4880, true);
    // These 99 passes bring the count to 99, one short of the bar, and must return nothing. The
    // next pass makes it 100 and releases.
    for (int pass = 1; pass < 100; ++pass)
        ASSERT_THAT(counters.pass(100), IsEmpty()) << pass;
    EXPECT_THAT(counters.pass(100), ElementsAre(0x7F4880u));
    EXPECT_FALSE(counters.pending(3));
    EXPECT_EQ(counters.counter(3), 0);
    EXPECT_THAT(counters.pass(100), IsEmpty()) << "released once";
}

TEST(ReleaseCounters, ABarAtOrBelowTheCountReleasesAtOnce)
{
    const struct {
        int passesRung;
        int bar;
        bool released;
    } cases[] = {
        // rung  bar  released in the next pass
        {5, 10, false},
        {9, 10, true},
        {20, 10, true},
        {299, 10, true},
    };
    for (const auto& c : cases) {
        ReleaseCounters counters;
        counters.strike(1, 0x7F4880, true);
        // The warm-up bar of 300 is above the largest count reached here, 299, so nothing is
        // released early. The pass under test then adds one more: 5 rung becomes 6 and stays below
        // 10, while 9 becomes 10 and is released.
        for (int pass = 0; pass < c.passesRung; ++pass)
            counters.pass(300);
        EXPECT_EQ(counters.pass(c.bar).size(), c.released ? 1u : 0u) << c.passesRung << " " << c.bar;
    }
}

TEST(ReleaseCounters, TheCutBeforeAStrikeIsTheRingingNotesOwn)
{
    ReleaseCounters counters;
    EXPECT_EQ(counters.cutBefore(1, 0x7F4880), 0x7F4880u) << "nothing rings: the new note's own";
    counters.strike(1, 0x7F4880, true);
    EXPECT_EQ(counters.cutBefore(1, 0x7F5481), 0x7F4880u);
    EXPECT_EQ(counters.cutBefore(2, 0x7F5481), 0x7F5481u) << "another slot";
    counters.strike(1, 0x7F5481, true);
    EXPECT_EQ(counters.cutBefore(1, 0x7F3C80), 0x7F5481u) << "the note started last";
    EXPECT_EQ(counters.counter(1), 0);
}

TEST(ReleaseCounters, AStrikeWithoutRingingKeepsAPendingReleaseAndItsCount)
{
    ReleaseCounters counters;
    counters.strike(4, 0x7F4880, true);
    counters.pass(100);
    counters.pass(100);
    // The new value replaces the one on file, while the pending release and its count of 2 stay.
    // The next cut is therefore 0x7F4889, not the 0 passed in.
    counters.strike(4, 0x7F4889, false);
    EXPECT_TRUE(counters.pending(4));
    EXPECT_EQ(counters.counter(4), 2);
    EXPECT_EQ(counters.cutBefore(4, 0), 0x7F4889u);
    // Nothing was pending on slot 5, and a strike that does not ring does not start a release.
    counters.strike(5, 0x7F4880, false);
    EXPECT_FALSE(counters.pending(5));
}

TEST(ReleaseCounters, SlotsAreReleasedInSlotOrder)
{
    ReleaseCounters counters;
    // Struck out of order on purpose. The slot number goes into the middle byte, so slot 10 gives
    // 0x7F0A80 and the result shows which slot each value came from.
    for (int slot : {10, 2, 7})
        counters.strike(slot, 0x7F0080u + static_cast<std::uint32_t>(slot) * 256, true);
    EXPECT_THAT(counters.pass(1), ElementsAre(0x7F0280u, 0x7F0780u, 0x7F0A80u));
}

}  // namespace
}  // namespace pomelux
