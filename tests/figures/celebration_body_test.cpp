// The celebration's body layers at chosen times, on bare posed figures.
#include <gtest/gtest.h>

#include <cmath>

#include "figure_fixture.h"
#include "figures/celebration.h"
#include "figures/figure_host.h"

namespace zarvo {
namespace {

using C = Celebration;

// Poses bare figures with a celebration whose clock the tests set by hand. Samples call rest()
// first, so that each shows only what its own calls did and nothing left over from an earlier
// time.
class Body : public ::testing::Test {
  protected:
    // Figures for players 0..count-1, in the rest pose.
    void make(int count) {
        for (int i = 0; i < count; ++i) {
            figs.push_back(std::make_unique<PosedFigure>(host));
            figs.back()->a.compact = true;
            figs.back()->a.weight = 1;  // running: the knees don't give
        }
    }
    ActorRecord& a(int i) { return figs[size_t(i)]->a; }
    Skeleton& sk(int i) { return a(i).sk->skeleton; }
    // Resets the skeletons only; other fields of the records keep their values.
    void rest() {
        for (auto& f : figs) f->a.sk->skeleton.reset_pose();
    }
    // Copies of the records for embrace. Each copy points to the same skeleton, so the poses
    // embrace sets are visible through sk(i).
    std::vector<ActorRecord> records() {
        std::vector<ActorRecord> out;
        for (auto& f : figs) out.push_back(f->a);
        return out;
    }
    // How far the upper arm is turned from rest, in radians; 0 means that no layer moved it. Side
    // 0 is left, 1 is right.
    float arm_turn(int i, int side) {
        const Quat q = sk(i).pose_rotation(bones::ARMS[size_t(side)]).normalized();
        return 2 * std::acos(std::min(1.0f, std::fabs(q.w)));
    }
    // Measured in the chest's frame, so leaning or moving the whole body does not change it.
    Vec3 wrist(int i, int side) {
        const Skeleton& s = sk(i);
        return s.global_pose(bones::CHEST).inverse().xform(s.global_pose(bones::ARMS[size_t(side)] + 2).origin);
    }
    // Declared before the figures built on it, so it is destroyed after them.
    TestHost host;
    std::vector<std::unique_ptr<PosedFigure>> figs;
};

TEST_F(Body, OpponentsHangTheirHeads) {
    make(8);
    C c;
    c.team = 0;
    c.scorer = 2;
    struct Case {
        // A negative angle marks a sample in the middle of the movement, where only a range is
        // checked. 0.7 s lies half way between 0.24, still at rest, and 1.16, fully bowed.
        float t, neck, chest;
    } cases[] = {{0.24f, 0, 0}, {0.7f, -1, -1}, {1.16f, 0.32f, 0.09f}, {5, 0.32f, 0.09f}};
    for (const Case& k : cases) {
        rest();
        c.time = k.t;
        c.perform(a(7), 7, 1);
        const float neck = sk(7).pose_rotation(bones::NECK).to_euler().x, chest = sk(7).pose_rotation(bones::CHEST).to_euler().x;
        if (k.neck < 0) {
            EXPECT_GT(neck, 0.01f);
            EXPECT_LT(neck, 0.31f);
        } else {
            EXPECT_NEAR(neck, k.neck, 1e-5) << k.t;
            EXPECT_NEAR(chest, k.chest, 1e-5) << k.t;
        }
    }
}

TEST_F(Body, TeamMatesCheerByIndex) {
    make(11);
    C c;
    c.team = 0;
    c.scorer = 10;
    // Later than every time sampled here, so the huddle has not begun.
    c.huddle_at = 6.65f;
    c.trajectories.resize(22);
    for (int i : {3, 6, 9}) {
        for (float t : {0.5f, 1.0f, 2.0f}) {
            rest();
            c.time = t;
            c.perform(a(i), i, 0);
            // Exact equality: these players' bones must not be turned at all.
            for (int b = 0; b < sk(i).bone_count(); ++b) EXPECT_EQ(sk(i).pose_rotation(b), Quat{}) << i << " " << b;
        }
    }
    // Index 4 raises the right arm low, starting 0.133 s after its own clock (0.4 s).
    rest();
    c.time = 0.4f + 0.133f;
    c.perform(a(4), 4, 0);
    EXPECT_LT(arm_turn(4, 1), 1e-6);
    rest();
    c.time = 0.4f + 0.133f + 0.64f;
    c.perform(a(4), 4, 0);
    EXPECT_GT(arm_turn(4, 1), 0.1f);
    EXPECT_LT(arm_turn(4, 0), 1e-6);
    // Read now, because the next rest() lowers this arm again.
    const float low = wrist(4, 1).y;
    // Index 1 raises the left arm fully, well above index 4's hand.
    rest();
    // The same 0.64 s into the raise as index 4 above, so the two heights compare like with like:
    // 0.18 + 0.055 + 0.64 = 0.875 s.
    c.time = 0.18f + 0.055f + 0.64f;
    c.perform(a(1), 1, 0);
    EXPECT_GT(wrist(1, 0).y, low + 0.15f);
    EXPECT_GT(wrist(1, 0).y, 0.15f);
    EXPECT_LT(arm_turn(1, 1), 1e-6);
}

TEST_F(Body, TheScorersArmsFadeUnlessABuddyComes) {
    make(3);
    C c;
    c.team = 0;
    c.scorer = 0;
    c.style = C::WINGS;
    c.trajectories.resize(3);
    // The turns of the scorer's left and right arms at time t, from a fresh rest pose.
    auto both = [&](float t) {
        rest();
        c.time = t;
        std::vector<ActorRecord> r = records();
        c.embrace(r);
        return std::pair{arm_turn(0, 0), arm_turn(0, 1)};
    };
    EXPECT_GT(both(2.0f).first, 0.2f);
    EXPECT_GT(both(2.0f).second, 0.2f);
    // By 2.69 s the arms are back at rest when nobody is coming to hug.
    EXPECT_LT(both(2.69f).first, 1e-6);
    EXPECT_LT(both(2.69f).second, 1e-6);
    // One buddy at the left: the left arm is held into the hug, the right one fades.
    c.buddies = {1};
    c.trajectories[1].rank = 0;
    c.trajectories[1].side = 1;
    // The sample at 3.2 s falls just after this arrival.
    c.trajectories[1].arrival = 3.0f;
    a(1).root->position = {0.42f, 0, 0.07f};
    const auto held = both(3.2f);
    EXPECT_GT(held.first, 0.2f);
    EXPECT_LT(held.second, 1e-6);
    EXPECT_GT(arm_turn(1, 1), 0.1f);  // the buddy's inner arm around the scorer
}

TEST_F(Body, TheStudioPreviewFadesBothArms) {
    make(1);
    C c;
    c.scorer = 0;
    c.team = 0;
    c.time = -0.27f;
    c.huddle_at = 4;
    c.trajectories.assign(1, CelebrationPath{});
    c.select_style(10, 0, 1);
    // perform runs before embrace on the same pose, so the result holds the layers of both.
    auto frame = [&](float t) {
        rest();
        c.time = t;
        c.perform(a(0), 0, 0);
        std::vector<ActorRecord> r = records();
        c.embrace(r);
        return std::pair{arm_turn(0, 0), arm_turn(0, 1)};
    };
    // Before time 0 the arms are exactly at rest.
    EXPECT_EQ(frame(-0.27f), std::make_pair(0.0f, 0.0f));
    EXPECT_GT(frame(1.0f).first, 0.2f);
    EXPECT_GT(frame(1.0f).second, 0.2f);
    EXPECT_LT(frame(2.69f).first, 1e-6);
    EXPECT_LT(frame(2.69f).second, 1e-6);
}

TEST_F(Body, StyleDetails) {
    make(3);
    C c;
    c.team = 0;
    c.scorer = 0;
    c.trajectories.resize(3);
    // SKY: the index fingers straighten with the lift.
    c.style = C::SKY;
    c.time = 0.61f;
    c.signature(a(0), 1, 1);
    // An unset point reads as -1 here, which avoids reading an empty optional.
    EXPECT_NEAR(a(0).point.value_or(-1), C::pulse(0.61f, 0.08f, 0.61f, 1.99f), 1e-6);
    // BADGE: the right fist taps the chest whichever arm leads.
    c.style = C::BADGE;
    for (float strong : {1.0f, -1.0f}) {
        rest();
        c.strong = strong;
        c.time = 0.7f;
        // One call for each arm, both on the same pose.
        c.signature(a(0), 1, 1);
        c.signature(a(0), -1, 1);
        // The right wrist is near the chest's midline and in front of it, while the left is held
        // out to the side. The limits are the same for both values of strong.
        EXPECT_LT(std::fabs(wrist(0, 1).x), 0.12f) << strong;
        EXPECT_GT(wrist(0, 1).z, 0.15f) << strong;
        EXPECT_GT(wrist(0, 0).x, 0.3f) << strong;
    }
    // LEAP: at the top of the hop the leading leg's thigh tucks up by 0.98 rad.
    rest();
    c.style = C::LEAP;
    c.strong = 1;
    c.huddle_at = 6.65f;
    c.time = 0.925f;
    c.perform(a(0), 0, 0);
    // A negative turn about x swings a hanging thigh forward and up.
    EXPECT_NEAR(sk(0).pose_rotation(bones::LEGS[0]).to_euler().x, -0.98f, 1e-3);
    // The hips rise from 0.95 m by the height of the jump.
    EXPECT_NEAR(sk(0).pose_position(bones::HIPS).y - 0.95f, c.jump_height(), 0.02f);
}

TEST_F(Body, ClubGesturesByEndingAndRank) {
    make(3);
    C c;
    c.team = 0;
    c.scorer = 0;
    c.huddle_at = 2.84f;  // the group ending starts at 3.61 s
    CelebrationPath p0, p1;
    p0.rank = 0, p0.side = 1;
    p1.rank = 1, p1.side = -1;
    for (int ending : {C::SWAY, C::CHANT, C::SALUTE, C::HEART}) {
        c.ending = ending;
        // Only these two endings raise an arm; the other two must leave it at rest.
        const bool moves = ending == C::SALUTE || ending == C::HEART;
        for (float g : {0.1f, 0.2f}) {
            rest();
            c.time = 3.61f + g;
            c.club_gesture(a(1), p0);
            c.club_gesture(a(2), p1);
            EXPECT_EQ(arm_turn(1, 0) > 0, moves) << ending << " " << g;
            // Rank 1 starts later than rank 0: at 0.1 s only the first buddy's arm has moved, at
            // 0.2 s both have. Each uses the arm on its own side, left for side 1 and right for
            // -1.
            EXPECT_EQ(arm_turn(2, 1) > 0, moves && g > 0.12f) << ending << " " << g;
        }
    }
}

}  // namespace
}  // namespace zarvo
