/*
 * Pins the generator's raw 32-bit output to known numbers first, then tests the real and integer
 * draws built on it. The range tests fix their seeds, so a failure repeats on each run rather than
 * coming and going. Copying a generator copies its position in the sequence, which the tests use
 * to draw several times from one starting state.
 */
#include "base/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>

namespace {

using zarvo::Rng;

TEST(Rng, MatchesThePcg32ReferenceSequence) {
    // pcg32_srandom(42, 54) from the PCG reference implementation.
    Rng r(42, 54);
    const std::array<uint32_t, 6> want = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                          0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t w : want) EXPECT_EQ(r.next_u32(), w);
}

TEST(Rng, SameSeedSameSequenceAndCopiesAreIndependent) {
    Rng a(2026), b(2026), c(2027);
    EXPECT_EQ(a, b);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.next_u32();
        EXPECT_EQ(x, b.next_u32());
        // |= evaluates its right side even once differs is true, so c keeps pace with a and b.
        differs |= x != c.next_u32();
    }
    EXPECT_TRUE(differs);
    Rng copy = a;
    EXPECT_EQ(copy.next_u32(), a.next_u32());

    Rng restored;
    restored.restore(a.state(), a.increment());
    EXPECT_EQ(restored.next_u32(), a.next_u32());
}

// A generator whose next output is `first_output`, to pin the mapping at its extremes.
// With the top five state bits clear the output rotation is zero, so the output is
// ((old >> 18) ^ old) >> 27, which we solve for bit by bit from the top.
Rng rigged(uint32_t first_output) {
    uint64_t old = 0;
    // Output bit k - 27 is old bit k xor bit k + 18, already solved because it is higher. For an
    // all-ones output bits 58 to 41 become 1, then bit 40 meets the 1 in bit 58 and becomes 0.
    for (int k = 58; k >= 27; --k) {
        const uint64_t want = (first_output >> (k - 27)) & 1u;
        const uint64_t hi = (k + 18 <= 63) ? (old >> (k + 18)) & 1u : 0u;
        old |= (want ^ hi) << k;
    }
    Rng r;
    r.restore(old, 1);
    return r;
}

TEST(Rng, UnitDrawsIncludeBothEnds) {
    Rng lo = rigged(0);
    Rng hi = rigged(0xFFFFFFFFu);
    {
        Rng probe = hi;
        ASSERT_EQ(probe.next_u32(), 0xFFFFFFFFu);
    }
    // randf can return exactly 1.0, so scaling it to an index can land one past the end;
    // randf_below_one stays under 1 on the same draw.
    EXPECT_EQ(Rng(lo).randf(), 0.0);
    EXPECT_EQ(Rng(hi).randf(), 1.0);
    EXPECT_EQ(Rng(lo).randf_range(-2.0, 3.0), -2.0);
    EXPECT_EQ(Rng(hi).randf_range(-2.0, 3.0), 3.0);
    EXPECT_LT(Rng(hi).randf_below_one(), 1.0);
    EXPECT_EQ(Rng(lo).randf_below_one(), 0.0);
}

TEST(Rng, IntegerRangesAreClosedAndRoughlyUniform) {
    struct Case {
        int64_t a, b;
    };
    // {9, 2} has its bounds reversed and must act as 2..9; {5, 5} must give 5 on each draw.
    const Case cases[] = {{0, 1}, {1, 6}, {-3, 3}, {5, 5}, {9, 2}, {0, 15}};
    for (const Case& c : cases) {
        Rng r(7);
        const int64_t lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        std::map<int64_t, int> seen;
        const int draws = 6000;
        for (int i = 0; i < draws; ++i) {
            const int64_t v = r.randi_range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            ++seen[v];
        }
        EXPECT_EQ(static_cast<int64_t>(seen.size()), hi - lo + 1) << c.a << ".." << c.b;
        const double expect = double(draws) / double(hi - lo + 1);
        for (auto& [v, count] : seen) EXPECT_NEAR(count, expect, expect * 0.2) << v;
    }
}

TEST(Rng, WideIntegerRangesStayInside) {
    Rng r(99);
    for (int i = 0; i < 1000; ++i) {
        const int64_t v = r.randi_range(-(int64_t(1) << 40), int64_t(1) << 40);
        EXPECT_GE(v, -(int64_t(1) << 40));
        EXPECT_LE(v, int64_t(1) << 40);
    }
    (void)r.randi_range(INT64_MIN, INT64_MAX);  // full range must not hang or trap
}

TEST(Rng, RealRangesHaveTheRightMean) {
    Rng r(123);
    double sum = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const double v = r.randf_range(2.0, 4.0);
        ASSERT_GE(v, 2.0);
        ASSERT_LE(v, 4.0);
        sum += v;
    }
    // The mean of 20000 draws from a width of 2 has a standard error near 0.004, so 0.02 leaves
    // about five of them.
    EXPECT_NEAR(sum / draws, 3.0, 0.02);
}

}  // namespace
