#include "engine/core/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace zarvo;

TEST(FixedStep, SixtyTicksInEverySimulatedSecondWhateverTheFrameRate) {
    struct Case {
        const char* name;
        std::vector<int64_t> frames;  // a repeating pattern of frame lengths, microseconds
    };
    const std::vector<Case> cases = {
        {"60 fps", {16667}},
        {"30 fps", {33333}},
        {"144 fps", {6944}},
        {"59.94 fps", {16683}},
        {"jittery", {10000, 25000, 3000, 18000, 7000}},
        {"odd", {1, 999, 31001, 12345}},
    };
    for (const Case& c : cases) {
        FixedStep step;
        int64_t elapsed = 0;
        uint64_t ticks = 0;
        for (int i = 0; elapsed < 10'000'000; ++i) {
            int64_t f = c.frames[size_t(i) % c.frames.size()];
            if (elapsed + f > 10'000'000) f = 10'000'000 - elapsed;  // stop exactly at 10 s
            elapsed += f;
            const int n = step.advance(f);
            EXPECT_LE(n, step.max_steps()) << c.name;
            ticks += uint64_t(n);
        }
        EXPECT_EQ(ticks, 600u) << c.name;
        EXPECT_EQ(step.dropped(), 0u) << c.name;
    }
}

TEST(FixedStep, AStallCatchesUpAtMostTheLimitAndDropsTheRest) {
    FixedStep step(60, 3);
    EXPECT_EQ(step.advance(16667), 1);
    EXPECT_EQ(step.advance(2'000'000), 3);  // 2 s stall: 120 ticks due, 3 run
    EXPECT_EQ(step.dropped(), 117u);
    EXPECT_EQ(step.advance(16667), 1);  // no backlog left to spiral on

    step.set_max_steps(0);  // the limit never goes below one tick
    EXPECT_EQ(step.max_steps(), 1);
    EXPECT_EQ(step.advance(-5000), 0);  // a clock going backwards adds nothing
    EXPECT_EQ(step.advance(100'000), 1);

    FixedStep fraction;
    fraction.advance(8333);
    EXPECT_NEAR(fraction.fraction(), 0.5, 1e-3);
}

TEST(FramePacer, HoldsTheAverageRateAndRestartsAfterALateFrame) {
    FramePacer pacer;
    EXPECT_EQ(pacer.wait_usec(0), 0);  // no cap
    pacer.set_cap(30);
    const int64_t period = 1'000'000 / 30;
    EXPECT_EQ(pacer.wait_usec(1000), 0);                // first frame sets the schedule
    EXPECT_EQ(pacer.wait_usec(11000), period - 10000);  // 10 ms of work: wait the rest
    // A frame that took far too long restarts the schedule instead of bursting.
    EXPECT_EQ(pacer.wait_usec(1'000'000), 0);
    EXPECT_EQ(pacer.wait_usec(1'000'000 + 5000), period - 5000);
}
