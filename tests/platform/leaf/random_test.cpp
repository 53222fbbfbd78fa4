// The run's random generator: exact range rules, and the same sequence for a seed everywhere.
#include "platform/core/random.h"

#include <climits>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace kw {
namespace {

// Pinned against an independent implementation of splitmix64 seeding and xoshiro128**; a change
// here breaks every recorded headless run.
TEST(Random, SequenceForASeedIsPinned) {
    struct Case {
        uint64_t seed;
        uint32_t first[4];
    };
    const Case cases[] = {
        {0, {0xdec9045du, 0x9a089d75u, 0xab77d362u, 0xc3e16405u}},
        {42, {0x69e85a2au, 0xf843fad0u, 0x0105185fu, 0x8a1f1ea6u}},
    };
    for (const auto& c : cases) {
        Random r(c.seed);
        for (uint32_t expected : c.first)
            EXPECT_EQ(r.next(), expected) << "seed " << c.seed;
    }
    // The raw words above would not show a change in how range() turns a draw into an integer, so
    // its results are pinned as well.
    Random r(7);
    const int expected[] = {4, 3, 6, 8, 4, 2, 7, 0};
    for (int e : expected)
        EXPECT_EQ(r.range(0, 10), e);
}

TEST(Random, SetSeedRestartsTheSequence) {
    Random a(123);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(a.range(-3.0f, 8.0f));
    a.setSeed(123);
    // Exact equality is meant: the same draws through the same arithmetic give the same float.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.range(-3.0f, 8.0f), first[i]);
    Random b(124);
    // Two seeds can agree on a draw by chance, so up to two matches in 50 are let through.
    int same = 0;
    for (int i = 0; i < 50; ++i)
        same += b.range(-3.0f, 8.0f) == first[i];
    EXPECT_LT(same, 3);
}

TEST(Random, ValueStaysInTheClosedUnitInterval) {
    Random r(9);
    // Each starts at the opposite end, so the draws pull them apart. Of 200000 even draws about 20
    // fall below 1e-4 and as many above 1 - 1e-4, enough to show that both ends are approached.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
}

TEST(Random, FloatRangeStaysWithinBothEnds) {
    struct Case {
        float a, b;
    };
    // The pair 2, -1 has its ends reversed, which is allowed. Near 1e6 neighbouring floats are
    // 0.0625 apart, so rounding there could easily carry a result past an end.
    const Case cases[] = {
        {0.1f, 0.3f}, {-5.0f, 5.0f}, {2.0f, -1.0f}, {1e6f, 1e6f + 1.0f}, {-0.5f, -0.25f}};
    for (const auto& c : cases) {
        Random r(5);
        const float lo = c.a < c.b ? c.a : c.b;
        const float hi = c.a < c.b ? c.b : c.a;
        for (int i = 0; i < 20000; ++i) {
            const float v = r.range(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << ".." << c.b;
            ASSERT_LE(v, hi) << c.a << ".." << c.b;
        }
    }
    Random r(5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
}

// Both ends of a float range are reachable: a draw of exactly 0 gives a, exactly 1 gives b.
// The two seeds were found by searching for a first draw of exactly 0 and of exactly 1.
TEST(Random, FloatRangeHitsBothEndsExactly) {
    constexpr uint64_t kFirstDrawZero = 3054910;
    constexpr uint64_t kFirstDrawOne = 19333426;
    EXPECT_EQ(Random(kFirstDrawZero).value(), 0.0f);
    EXPECT_EQ(Random(kFirstDrawOne).value(), 1.0f);
    const float a = -7.3f, b = 0.1f;  // a + (b - a) * 1 rounds to below b
    // Guards the choice of numbers: if the sum did reach b, the checks below would also pass for
    // the plain formula and prove nothing about the upper end.
    ASSERT_NE(a + (b - a), b);
    EXPECT_EQ(Random(kFirstDrawZero).range(a, b), a);
    EXPECT_EQ(Random(kFirstDrawOne).range(a, b), b);
    // A draw of 1 gives the second argument even when that is the lower end.
    EXPECT_EQ(Random(kFirstDrawOne).range(b, a), a);
    // The comparison includes equality, so a chance of 0 still succeeds on a draw of exactly 0.
    EXPECT_TRUE(Random(kFirstDrawZero).chance(0.0f));
}

TEST(Random, IntegerRangeExcludesTheUpperEndAndReachesEveryOther) {
    struct Case {
        int a, b;
    };
    const Case cases[] = {{0, 1}, {0, 2}, {0, 7}, {-3, 3}, {10, 13}};
    for (const auto& c : cases) {
        Random r(11);
        // One counter for each value that may occur, indexed from the lower end: for -3 to 3 there
        // are six, with -3 at index 0 and 2 at index 5.
        std::vector<int> seen(static_cast<size_t>(c.b - c.a), 0);
        // The widest case has seven values, about 714 hits each, so a count of 0 means a value
        // cannot be reached.
        for (int i = 0; i < 5000; ++i) {
            const int v = r.range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            ++seen[static_cast<size_t>(v - c.a)];
        }
        for (size_t k = 0; k < seen.size(); ++k) {
            EXPECT_GT(seen[k], 0) << c.a << ".." << c.b << " never gave " << c.a + int(k);
        }
    }
}

TEST(Random, IntegerRangeWithNoRoomGivesTheLowerEnd) {
    Random r(3);
    // Starts from the same seed as r, so the two agree at the end only if the empty ranges left
    // the sequence where it was.
    Random untouched(3);
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(9, 2), 9);
    EXPECT_EQ(r.range(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(r.next(), untouched.next());  // no draw was used
}

TEST(Random, IntegerRangeOverTheWholeIntSpan) {
    Random r(8);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The width of this range is 4294967295, which does not fit in an int. Signed arithmetic
        // would overflow here, so this case covers the width calculation.
        const int v = r.range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

// chance(c) is exactly "the next value() is at most c".
TEST(Random, ChanceComparesOneDrawWithC) {
    const float chances[] = {0.0f, 0.25f, 0.5f, 1.0f, -0.1f, 2.0f};
    for (float c : chances) {
        // Two generators with one seed run in step, so byValue shows the draw that byChance is
        // judging.
        Random byChance(21), byValue(21);
        int hits = 0;
        for (int i = 0; i < 10000; ++i) {
            const bool hit = byChance.chance(c);
            ASSERT_EQ(hit, byValue.value() <= c) << "c = " << c << " draw " << i;
            hits += hit;
        }
        if (c >= 1.0f) {
            EXPECT_EQ(hits, 10000);
        } else if (c < 0.0f) {
            EXPECT_EQ(hits, 0);
        } else if (c == 0.5f) {
            // For 10000 even draws the standard deviation is 50, so 300 leaves six of them; the
            // fixed seed makes the count the same on each run.
            EXPECT_NEAR(hits, 5000, 300);
        }
    }
}

}  // namespace
}  // namespace kw
