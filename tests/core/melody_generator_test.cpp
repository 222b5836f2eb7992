#include "melody/melody_generator.h"
#include "melody/mersenne_random.h"
#include "score/kana_table.h"
#include "support/fake_melody_controls.h"
#include "support/fake_slot_controls.h"
#include "support/session_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

namespace pomelux::test {
namespace {

using ::testing::Each;
using ::testing::AllOf;
using ::testing::Ge;
using ::testing::Le;
using Pitches = std::vector<int>;

Pitches pitches(const SlotControls& slots)
{
    Pitches all;
    for (int k = 1; k <= Score::kSlots; ++k)
        all.push_back(slots.pitch(k));
    return all;
}

Pitches lengths(const SlotControls& slots)
{
    Pitches all;
    for (int k = 1; k <= Score::kSlots; ++k)
        all.push_back(slots.length(k));
    return all;
}

class MelodyGeneratorTest : public ::testing::Test {
protected:
    void generate() { generateMelody(melody, slots, random, clock); }

    FakeMelodyControls melody;
    FakeSlotControls slots;
    ScriptedRandom random;
    ManualClock clock;
};

// The spread is drawn from the rate, the pitches from the spread, each starting at the centre
// less half the rate; the bars clamp to 0..60.
TEST_F(MelodyGeneratorTest, PitchesStartHalfTheRateBelowTheCentreAndSpreadUpwards)
{
    const struct {
        const char* what;
        int centre;
        int rate;
        int spread;  // scripted draw(rate)
        Pitches draws;
        Pitches expected;
    } cases[] = {
        // what               X   R   s   draws from the spread           pitches after clamping
        {"defaults, widest", 26, 20, 19, {0, 18, 9, 1, 17, 2, 16, 3, 15, 4}, {16, 34, 25, 17, 33, 18, 32, 19, 31, 20}},
        {"X 60 R 4", 60, 4, 3, {0, 1, 2, 2, 1, 0, 0, 1, 2, 1}, {58, 59, 60, 60, 59, 58, 58, 59, 60, 59}},
        {"X 1 R 60", 1, 60, 40, {0, 39, 28, 29, 30, 35, 10, 1, 5, 31}, {0, 10, 0, 0, 1, 6, 0, 0, 0, 2}},
        {"odd rate", 30, 21, 5, {0, 1, 2, 3, 4, 0, 1, 2, 3, 3}, {20, 21, 22, 23, 24, 20, 21, 22, 23, 23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        melody.centreValue = c.centre;
        melody.rateValue = c.rate;
        random.script = {c.spread};
        random.script.insert(random.script.end(), c.draws.begin(), c.draws.end());
        random.calls.clear();
        generate();
        EXPECT_EQ(pitches(slots), c.expected);
        std::vector<std::string> calls{"draw " + std::to_string(c.rate) + " = " + std::to_string(c.spread), "reseed"};
        for (int draw : c.draws)
            calls.push_back("draw " + std::to_string(c.spread) + " = " + std::to_string(draw));
        EXPECT_EQ(random.calls, calls) << "spread first, then the reseed, then one draw per slot in order";
    }
}

// A melody whose ends mirror (slot 1 = slot 10 and slot 2 = slot 9, after clamping) is drawn
// again from a new spread and a new reseed.
TEST_F(MelodyGeneratorTest, AMelodyWhoseEndsMirrorIsDrawnAgain)
{
    random.script = {
        10, 3, 4, 0, 0, 0, 0, 0, 0, 4, 3,  // rejected: 19 20 … 20 19
        1,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // a spread of 1: ten equal pitches, rejected
        0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // a spread of 0 draws 0 from draw(0): rejected
        10, 3, 4, 0, 0, 0, 0, 0, 0, 5, 3,  // slot 2 differs from slot 9: kept
    };
    generate();
    EXPECT_EQ(pitches(slots), (Pitches{19, 20, 16, 16, 16, 16, 16, 16, 21, 19}));
    EXPECT_TRUE(random.script.empty());
    EXPECT_EQ(std::count(random.calls.begin(), random.calls.end(), "reseed"), 4);
    EXPECT_EQ(random.calls.at(26), "draw 0 = 0");
    EXPECT_EQ(std::set(random.seeds.begin(), random.seeds.end()).size(), 4u)
        << "on a clock that has not moved, every attempt still has a seed of its own";

    random.script = {10, 3, 4, 0, 0, 0, 0, 0, 0, 0, 3};  // slot 1 = slot 10 alone: kept
    random.calls.clear();
    generate();
    EXPECT_EQ(std::count(random.calls.begin(), random.calls.end(), "reseed"), 1);
}

// Mirroring is judged on the bars' clamped positions, not on the values drawn.
TEST_F(MelodyGeneratorTest, MirroringIsJudgedAfterClamping)
{
    melody.centreValue = 1;
    melody.rateValue = 60;
    random.script = {40, 2, 3, 0, 0, 0, 0, 0, 0, 1, 0,  // −27 −26 … −28 −29: all 0, rejected
                     40, 32, 35, 0, 0, 0, 0, 0, 0, 36, 33};
    generate();
    EXPECT_EQ(pitches(slots), (Pitches{3, 6, 0, 0, 0, 0, 0, 0, 7, 4}));
    EXPECT_EQ(std::count(random.calls.begin(), random.calls.end(), "reseed"), 2);
}

TEST_F(MelodyGeneratorTest, LengthsAreMultiplesOfSixTimesTheUnitWithoutAFurtherReseed)
{
    const struct {
        int unit;
        int rate;
        Pitches draws;
        Pitches expected;
    } cases[] = {
        // L   V   draws from V                        lengths
        {6, 3, {0, 1, 2, 0, 1, 2, 2, 1, 0, 0}, {36, 72, 108, 36, 72, 108, 108, 72, 36, 36}},
        {1, 2, {0, 1, 1, 0, 0, 1, 0, 1, 1, 1}, {6, 12, 12, 6, 6, 12, 6, 12, 12, 12}},
        {10, 6, {5, 0, 1, 2, 3, 4, 5, 5, 0, 5}, {360, 60, 120, 180, 240, 300, 360, 360, 60, 360}},
    };
    melody.lengths = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        melody.unit = c.unit;
        melody.lengthRateValue = c.rate;
        random.script = {19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        random.script.insert(random.script.end(), c.draws.begin(), c.draws.end());
        random.calls.clear();
        generate();
        EXPECT_EQ(lengths(slots), c.expected);
        EXPECT_EQ(std::count(random.calls.begin(), random.calls.end(), "reseed"), 1);
        EXPECT_EQ(random.calls.at(12), "draw " + std::to_string(c.rate) + " = " + std::to_string(c.draws.front()));
    }
}

TEST_F(MelodyGeneratorTest, WithoutTheBoxTheLengthsStayAsTheyWere)
{
    slots.setLength(3, 200);
    slots.changes.clear();
    random.script = {19, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
    generate();
    EXPECT_EQ(lengths(slots), (Pitches{96, 96, 200, 96, 96, 96, 96, 96, 96, 96}));
    EXPECT_EQ(slots.changes.size(), 10u);
    EXPECT_TRUE(std::all_of(slots.changes.begin(), slots.changes.end(),
                            [](const std::string& change) { return change.starts_with("pitch "); }));
    EXPECT_TRUE(random.script.empty()) << "no draw for the lengths";
}

/// Passes the draws on; after `limit` reseeds in a row it throws instead of spinning for ever.
class BoundedRandom : public RandomSource {
public:
    explicit BoundedRandom(RandomSource& inner) : m_inner(inner) {}
    void reseed(std::uint32_t seed) override
    {
        if (++reseeds > 100'000)
            throw std::runtime_error("the generator spins");
        m_inner.reseed(seed);
    }
    int draw(int n) override { return m_inner.draw(n); }
    int reseeds = 0;

private:
    RandomSource& m_inner;
};

// With the program's generator the edge settings keep their ranges, and every run ends, also
// when the clock does not move during the run: a seed from the milliseconds alone would repeat
// a rejected second attempt exactly, for ever.
TEST(MelodyGenerator, EveryRunEndsInRangeWithTheProgramsGeneratorOnAClockThatStandsStill)
{
    const struct {
        int centre;
        int rate;
        int lowest;
        int highest;
    } cases[] = {
        // X   R   pitches within
        {26, 20, 16, 34},
        {60, 4, 58, 60},
        {1, 60, 0, 29},
        {30, 4, 28, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre);
        FakeMelodyControls melody;
        melody.centreValue = c.centre;
        melody.rateValue = c.rate;
        FakeSlotControls slots;
        MersenneRandom program;
        BoundedRandom random(program);
        ManualClock frozen;
        std::set<Pitches> melodies;
        int attempts = 0;
        for (int run = 0; run < 500; ++run) {
            frozen.now += 7;
            random.reseeds = 0;
            generateMelody(melody, slots, random, frozen);
            attempts += random.reseeds;
            const Pitches p = pitches(slots);
            ASSERT_THAT(p, Each(AllOf(Ge(c.lowest), Le(c.highest))));
            ASSERT_FALSE(p[0] == p[9] && p[1] == p[8]);
            melodies.insert(p);
        }
        EXPECT_GT(melodies.size(), 50u);
        if (c.rate == 4) {
            EXPECT_GT(attempts, 600) << "many attempts were rejected and drawn again on the same millisecond";
        }
    }
}

TEST(MelodySeed, MixesTheMillisecondsWithTheAttempt)
{
    std::set<std::uint32_t> seeds;
    for (std::uint32_t attempt = 1; attempt <= 1000; ++attempt)
        seeds.insert(melodySeed(45'296'789, attempt));
    EXPECT_EQ(seeds.size(), 1000u);
    EXPECT_EQ(melodySeed(45'296'789, 7), melodySeed(45'296'789, 7));
    EXPECT_NE(melodySeed(45'296'789, 1), melodySeed(45'296'790, 1));
}

TEST(MersenneRandom, DrawsUniformlyBelowNAndRepeatsFromASeed)
{
    MersenneRandom random;
    EXPECT_EQ(random.draw(0), 0);
    EXPECT_EQ(random.draw(-3), 0);
    EXPECT_EQ(random.draw(1), 0);
    std::vector<int> counts(6);
    for (int i = 0; i < 6000; ++i)
        ++counts.at(static_cast<std::size_t>(random.draw(6)));
    EXPECT_THAT(counts, Each(AllOf(Ge(850), Le(1150))));

    random.reseed(12345);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(random.draw(60));
    random.reseed(12345);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(random.draw(60), first[static_cast<std::size_t>(i)]);
}

// The session's command: the whole run is one guarded block over the window's slot controls.
TEST_F(SessionTest, MelodyRewritesAllTenPitchBarsWhateverTheScoresLength)
{
    for (int button : {6, 11, 39})  // か さ ら
        session.score().pressKana(*kanaByButton(button));
    random.script = {19, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
    session.melody().generateMelody();
    EXPECT_EQ(slotControls.changes,
              (std::vector<std::string>{"pitch 1 = 16", "pitch 2 = 17", "pitch 3 = 18", "pitch 4 = 19", "pitch 5 = 20",
                                        "pitch 6 = 21", "pitch 7 = 22", "pitch 8 = 23", "pitch 9 = 25",
                                        "pitch 10 = 26"}));
    EXPECT_EQ(session.state().score.count(), 3);
    EXPECT_EQ(kana.display, "かさら");
    EXPECT_TRUE(errors.reported.empty());
}

/// Slot controls whose change behaviour fails at one slot's pitch.
class FailingSlotControls : public FakeSlotControls {
public:
    void setPitch(int slot, int position) override
    {
        if (slot == failAt)
            throw std::runtime_error("change handler failed");
        FakeSlotControls::setPitch(slot, position);
    }
    int failAt = 4;
};

TEST_F(SessionTest, AFailingSlotEndsTheMelodyAtOnceAndKeepsTheSlotsWritten)
{
    FailingSlotControls failing;
    Session other(midi, pacer, views(&failing));
    random.script = {19, 0, 1, 2, 3};
    other.melody().generateMelody();
    EXPECT_EQ(errors.reported, (std::vector<std::string>{"change handler failed"}));
    EXPECT_EQ(pitches(failing), (Pitches{16, 17, 18, 24, 24, 24, 24, 24, 24, 24}));
    EXPECT_EQ(std::count(random.calls.begin(), random.calls.end(), "reseed"), 1) << "no new attempt";
}

}  // namespace
}  // namespace pomelux::test
