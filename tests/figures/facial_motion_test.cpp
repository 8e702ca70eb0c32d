/*
 * Drives the face with fixed moods and inputs and checks the take frame it plays, its blinks,
 * gaze, left and right balance and hair sway. A face keeps state between steps, so most tests
 * depend on the order and length of their steps: a change of mood restarts the mood's clock, while
 * the blink timer is compared with the face's running time. Some tests hand in a made-up take to
 * separate what the face adds from what was recorded. The last tests check the recorded take
 * itself, its decoding and its match with the generator's output.
 */
#include "figures/facial_motion.h"
#include "../base/generated_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zarvo {
namespace {

using FM = FacialMotion;

// A take whose left and right channels are equal: every pair the face mixes per side.
std::shared_ptr<FaceTake> symmetric_take(bool zero) {
    auto t = std::make_shared<FaceTake>();
    t->values.assign(size_t(FaceTake::CHANNELS) * FaceTake::FRAMES, 0);
    t->motion.assign(size_t(FaceTake::FRAMES) * 5, 0);
    // With every channel at zero, lid movement comes from the face itself and not from the take.
    if (zero) return t;
    Rng rng(5);
    for (int f = 0; f < FaceTake::FRAMES; ++f)
        for (int j = 0; j < 32; ++j) t->values[size_t(f) * 32 + size_t(j)] = static_cast<uint8_t>(rng.randi_range(0, 255));
    // Applied after the random fill: in every frame the second channel of a pair is overwritten
    // with the first, so channel 12 repeats channel 11.
    const int pairs[][2] = {{11, 12}, {13, 14}, {19, 20}, {30, 31}, {2, 3}, {9, 10}};
    for (int f = 0; f < FaceTake::FRAMES; ++f)
        for (const auto& p : pairs) t->values[size_t(f) * 32 + size_t(p[1])] = t->values[size_t(f) * 32 + size_t(p[0])];
    return t;
}

TEST(FacialMotion, EachMoodStartsAndHoldsInItsRegion) {
    struct Case {
        int mood;
        int64_t look;
        double first;
    };
    // Moods 7 and -3 do not exist and must behave as REST, starting at frame 4. The cheer also
    // depends on the look: 84 for look 2, 142 for look 3.
    for (const Case c : {Case{FM::REST, 2, 4}, Case{FM::CONCENTRATE, 2, 201}, Case{FM::STRAIN, 2, 295},
                         Case{FM::LOSS, 2, 194}, Case{FM::GOAL, 2, 84}, Case{FM::GOAL, 3, 142}, Case{7, 2, 4},
                         Case{-3, 2, 4}}) {
        FM face(c.look, "Coils");
        // The step that brings a new mood leaves its clock at 0, so the frame is exactly the
        // region's first and the next step ends at 0.5 s, not 0.517 s.
        face.step(1 / 60.0, c.mood, 0, {}, 0, 0, 0, false);
        EXPECT_DOUBLE_EQ(face.frame, c.first) << c.mood << " look " << c.look;
        // A mood change restarts the clock; the same mood keeps it running.
        face.step(0.5, c.mood, 0, {}, 0, 0, 0, false);
        EXPECT_NEAR(face.state_time, 0.5, 1e-12);
    }
    FM face(4, "Coils");
    // The take runs at 30 frames a second: 295 + 34 = 329 and 194 + 36 = 230. Later times hold
    // that last frame.
    EXPECT_DOUBLE_EQ(face.take_frame(FM::STRAIN, 34 / 30.0), 329);
    EXPECT_DOUBLE_EQ(face.take_frame(FM::STRAIN, 9), 329);
    EXPECT_DOUBLE_EQ(face.take_frame(FM::LOSS, 36 / 30.0), 230);
    EXPECT_DOUBLE_EQ(face.take_frame(FM::LOSS, 9), 230);
    // The cheer turns into its slow sway after 1.5 s of take time.
    for (double v = 1.5; v < 8; v += 0.1) {
        // From 84, 1.5 s at 30 frames a second reach 129, the lower end of the sway, so the change
        // causes no jump.
        EXPECT_GE(face.take_frame(FM::GOAL, v), 129);
        EXPECT_LE(face.take_frame(FM::GOAL, v), 145);
    }
    FM odd(5, "Coils");
    EXPECT_LE(odd.take_frame(FM::GOAL, 7), 190);
    // Every region stays inside the take.
    for (int mood = -1; mood < 6; ++mood)
        for (double v = 0; v < 20; v += 0.37) {
            const double f = face.take_frame(mood, v);
            // Frames between 190 and 194 belong to no region. Moods -1 and 5 test the fallback as
            // well.
            EXPECT_TRUE((f >= 4 && f <= 190) || (f >= 194 && f <= 329)) << mood << " " << v;
        }
}

TEST(FacialMotion, BlinksCloseAtTheirTimes) {
    FM face(7, "Crop", symmetric_take(true));
    EXPECT_GE(face.blink_timer, 1.65);
    EXPECT_LE(face.blink_timer, 3.9);
    // No blink before the timer: the lids stay at their aperture.
    while (face.time + 0.05 < face.blink_timer) {
        face.step(0.05, FM::REST, 0, {}, 0, 0, 0, false);
        ASSERT_LE(face.morphs[0], 0.115f);
    }
    // Puts the timer exactly one step ahead, so the blink starts at the end of that step. The next
    // two steps end 0.056 s and 0.056 + 0.124 = 0.18 s after it.
    face.blink_timer = face.time + 0.01;
    face.step(0.01, FM::REST, 0, {}, 0, 0, 0, false);
    EXPECT_DOUBLE_EQ(face.last_blink, face.time);
    EXPECT_GE(face.blink_timer, face.time + 2.1 / face.tempo);
    face.step(0.056, FM::REST, 0, {}, 0, 0, 0, false);
    // The closing gives way to morph 12: at 0.1 there, full closure is 0.95 - 0.051 = 0.899.
    EXPECT_NEAR(face.morphs[0], 0.95 - 0.51 * face.morphs[12], 1e-5);  // fully closed
    face.step(0.124, FM::REST, 0, {}, 0, 0, 0, false);
    EXPECT_LE(face.morphs[0], 0.115f);  // open again at 0.18 s
}

TEST(FacialMotion, EqualChannelsGiveEqualSides) {
    FM face(12, "Waves", symmetric_take(false));
    // Without a leading side, equal channels must give equal morphs.
    face.lead = 0;
    // The drift adds up to 0.012 on each axis, about 0.017 diagonally, so the limit is near 0.617
    // although the aim is 3.6 long.
    const double limit = 0.6 + 0.012 * std::sqrt(2.0) + 1e-5;
    for (int mood = 0; mood < 5; ++mood) {
        for (int i = 0; i < 90; ++i) {
            face.step(1 / 30.0, mood, 0.4, {3, -2}, 5, i / 90.0, 0.1, false);
            ASSERT_FLOAT_EQ(face.morphs[32], face.morphs[33]);
            ASSERT_FLOAT_EQ(face.morphs[34], face.morphs[35]);
            ASSERT_EQ(face.morphs[19], 0.0f);
            ASSERT_EQ(face.morphs[20], 0.0f);
            // A far aim is limited to 0.6 before the drift.
            ASSERT_LE(std::hypot(face.gaze.x, face.gaze.y), limit);
        }
    }
}

TEST(FacialMotion, HairSpringFollowsTheCut) {
    struct Case {
        const char* cut;
        bool wet;
        double rate;
    };
    for (const Case c : {Case{"short04", false, 27.5}, Case{"Crop", true, 33.75}, Case{"Twists", false, 13.75},
                         Case{"Coils", false, 22 / 0.92}}) {
        FM face(1, c.cut);
        face.step(0.02, FM::STRAIN, 1, {}, 6, 0.3, 0.2, c.wet);
        EXPECT_DOUBLE_EQ(face.spring_rate, c.rate) << c.cut;
        // The limit is on the length, not on each axis: 0.006 on both would be 0.0085 and too far.
        EXPECT_LE(std::hypot(face.sway.x, face.sway.y), 0.008f);
    }
    // Standing still, the hair settles at rest exactly.
    FM still(1, "Knot");
    still.step(0.1, FM::REST, 0, {}, 0, 0, 0, false);
    EXPECT_EQ(still.sway, (Vec2f{0, 0}));
}

TEST(FacialMotion, OneLookOneRhythmAndNoNaN) {
    FM a(50123, "Sweep"), b(50123, "Sweep");
    for (int i = 0; i < 300; ++i) {
        const int mood = (i / 60) % 5;
        a.step(1 / 60.0, mood, 0.3, {0.1f, 0}, 1, i / 300.0, 0, false);
        b.step(1 / 60.0, mood, 0.3, {0.1f, 0}, 1, i / 300.0, 0, false);
    }
    EXPECT_EQ(a.morphs, b.morphs);
    EXPECT_EQ(a.blink_timer, b.blink_timer);
    EXPECT_EQ(a.gaze, b.gaze);
    FM c(3, "Sweep");
    // The second, ordinary step shows that no NaN or infinity stays behind in the state carried
    // between steps.
    c.step(NAN, FM::GOAL, INFINITY, {NAN, 1}, NAN, NAN, INFINITY, false);
    c.step(0.016, FM::GOAL, 0, {}, 0, 0, 0, false);
    for (float m : c.morphs) EXPECT_TRUE(std::isfinite(m));
    EXPECT_TRUE(std::isfinite(c.gaze.x) && std::isfinite(c.neck.x) && std::isfinite(c.sway.y));
}

TEST(FaceTake, TheRecordedTakeDecodes) {
    const auto take = FaceTake::recorded();
    // 335 frames with 32 channel values and 5 motion values each.
    ASSERT_EQ(take->values.size(), 10720u);
    ASSERT_EQ(take->motion.size(), 1675u);
    // The cheer opens the mouth more than the calm stretch does.
    EXPECT_GT(take->values[100 * 32 + 0], take->values[10 * 32 + 0]);
    FaceTake bad;
    // Input that cannot be used is reported by the return value.
    EXPECT_FALSE(bad.decode("AAAA", "AAAA"));
    EXPECT_FALSE(bad.decode("!!!!", ""));
}

TEST(FaceTake, CommittedTakeMatchesTheGenerator) {
    const auto generated = testing::program_output(ZARVO_DATA_GENERATOR);
    ASSERT_TRUE(generated);
    // Compared inside EXPECT_TRUE, so a mismatch prints the hint and not both files' contents.
    EXPECT_TRUE(*generated == testing::file_bytes(ZARVO_DATA_FILE)) << "data/face_take.inc is stale: run make_face_take";
}

}  // namespace
}  // namespace zarvo
