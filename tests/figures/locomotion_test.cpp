#include "figures/locomotion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "figure_fixture.h"
#include "figures/rig.h"

namespace zarvo {
namespace {

using L = Locomotion;

TEST(Locomotion, ClipsAndWalkRates) {
    TestHost host;
    PosedFigure f(host);
    struct Case {
        double speed;
        const char* clip;
        float rate;
    };
    for (const Case c : {Case{0, "Idle", 1}, Case{0.34, "Idle", 1}, Case{0.35, "Walk", 0.66f}, Case{0.87, "Walk", 0.66f},
                         Case{1.32, "Walk", 1}, Case{2.27, "Walk", 1.72f}, Case{5, "Walk", 1.72f}}) {
        L::pose(f.a, host, c.speed, 1 / 60.0, 0, 0);
        EXPECT_EQ(f.a.anim->current(), c.clip) << c.speed;
        EXPECT_NEAR(f.a.anim->speed_scale, c.rate, 0.002) << c.speed;
    }
    EXPECT_EQ(f.a.point, 0.0);
}

TEST(Locomotion, RunBlendAndPhase) {
    TestHost host;
    PosedFigure f(host);
    f.a.weight = 1;
    L::pose(f.a, host, 0, 1 / 16.0, 0, 0);
    EXPECT_GT(f.a.weight, 0);
    L::pose(f.a, host, 0, 1 / 16.0, 0, 0);
    EXPECT_EQ(f.a.weight, 0);  // gone within 1/8 s
    // Targets: 0 at 1.65 m/s or less, 1 from 3.25 m/s.
    for (int i = 0; i < 60; ++i) L::pose(f.a, host, 3.25, 1 / 60.0, 0, 0);
    EXPECT_DOUBLE_EQ(f.a.weight, 1);
    for (int i = 0; i < 60; ++i) L::pose(f.a, host, 1.65, 1 / 60.0, 0, 0);
    EXPECT_DOUBLE_EQ(f.a.weight, 0);
    // Standing, the phase keeps turning at 0.83 cycles a second.
    f.a.cycle = 0.1;
    L::pose(f.a, host, 0, 0.5, 0, 0);
    EXPECT_NEAR(f.a.cycle, 0.1 + 0.415, 1e-12);
    L::pose(f.a, host, 10, 0.1, 0, 0);
    EXPECT_NEAR(f.a.cycle, 0.515 + 0.231, 1e-12);
}

TEST(Locomotion, StrikeFramesAndWeights) {
    // A shot: 0 until the timer falls below 0.3167 + 26/120, full from frame 10 to 42,
    // contact at frame 26, gone at the timer's end.
    EXPECT_EQ(L::strike_frame(0.22 + 0.3167), 0);
    EXPECT_EQ(L::strike_weight(L::strike_frame(0.22 + 0.3167), false), 0);
    EXPECT_NEAR(L::strike_frame(0.3167), 26, 1e-9);
    EXPECT_NEAR(L::strike_frame(0.0), 64, 0.01);
    for (double f = 10; f <= 42; f += 0.5) EXPECT_DOUBLE_EQ(L::strike_weight(f, false), 1) << f;
    EXPECT_EQ(L::strike_weight(64, false), 0);
    EXPECT_GT(L::strike_weight(63, false), 0);
    // A pass: from frame 12.2, full from 22 to 28, gone at frame 48 (timer 0.1334).
    EXPECT_NEAR(L::strike_frame(0.115 + 0.3167), 12.2, 1e-9);
    EXPECT_EQ(L::strike_weight(12, true), 0);
    EXPECT_GT(L::strike_weight(12.2, true), 0);
    for (double f = 22; f <= 28; f += 0.5) EXPECT_DOUBLE_EQ(L::strike_weight(f, true), 1) << f;
    EXPECT_NEAR(L::strike_frame(0.1334), 48, 0.01);
    EXPECT_EQ(L::strike_weight(48, true), 0);
    // A tackle starts at frame 32.8, already fading.
    EXPECT_NEAR(L::strike_frame(0.26), 32.8, 0.01);
    EXPECT_LT(L::strike_weight(32.8, true), 1);
    EXPECT_GT(L::strike_weight(32.8, true), 0);
}

TEST(Locomotion, ANewKickIsOneAfterNone) {
    TestHost host;
    PosedFigure f(host);
    L::pose(f.a, host, 0, 1 / 60.0, 0.4559, 0);
    EXPECT_TRUE(f.a.short_pass);
    L::pose(f.a, host, 0, 1 / 60.0, 0.7, 0);  // no timer of 0 in between: the same kick
    EXPECT_TRUE(f.a.short_pass);
    L::pose(f.a, host, 0, 1 / 60.0, 0, 0);
    L::pose(f.a, host, 0, 1 / 60.0, 0.456, 0);
    EXPECT_FALSE(f.a.short_pass);
    EXPECT_DOUBLE_EQ(f.a.remaining, 0.456);
    // At full weight the pass is the strike clip with the right ankle turned -0.22 rad
    // about its own y axis.
    Skeleton& sk = f.a.sk->skeleton;
    L::pose(f.a, host, 0, 1 / 60.0, 0, 0);
    L::pose(f.a, host, 0, 1 / 60.0, 0.3167 + 1.0 / 120, 0);  // frame 25
    ASSERT_TRUE(f.a.short_pass);
    const double frame = L::strike_frame(0.3167 + 1.0 / 120);
    ASSERT_DOUBLE_EQ(L::strike_weight(frame, true), 1);
    const auto strike = L::rotations(Capture::STRIKE);
    const int n = static_cast<int>(std::floor(frame));
    const Quat clip = slerp(strike[size_t(n) * 17 + 16], strike[size_t(n + 1) * 17 + 16], float(frame - n));
    const Quat want = clip * Quat::axis_angle({0, 1, 0}, -0.22f);
    EXPECT_GT(std::fabs(dot(sk.pose_rotation(Rig::BODY[16]), want)), 0.99999f);
}

TEST(Locomotion, BankIntoTurns) {
    TestHost host;
    PosedFigure f(host);
    for (int i = 0; i < 120; ++i) {
        f.a.root->rotation = Quat::axis_angle({0, 1, 0}, static_cast<float>(std::fmod(7.0 * i / 60, 6.2831853) - 3.14159));
        L::pose(f.a, host, 5, 1 / 60.0, 0, 0);
    }
    EXPECT_NEAR(f.a.stride, -0.258, 0.002);
    for (int i = 0; i < 120; ++i) {
        f.a.root->rotation = Quat::axis_angle({0, 1, 0}, static_cast<float>(-std::fmod(7.0 * i / 60, 6.2831853) + 3.14159));
        L::pose(f.a, host, 6, 1 / 60.0, 0, 0);
    }
    EXPECT_NEAR(f.a.stride, 0.258, 0.002);
}

TEST(Locomotion, FeetOnTheGroundUnlessDiving) {
    TestHost host;
    PosedFigure f(host);
    Skeleton& sk = f.a.sk->skeleton;
    for (int i = 0; i < 30; ++i) {
        host.time += 1 / 60.0;
        L::pose(f.a, host, 0, 1 / 60.0, 0, 0);
        EXPECT_GE(L::floor_of(sk) + f.a.model->position.y, 0.006 - 1e-5);
    }
    // Running and kicking keep their airborne phases; the soles never sink below the lift.
    for (int i = 0; i < 120; ++i) {
        L::pose(f.a, host, 7, 1 / 60.0, i < 60 ? 0 : 0.5 - (i - 60) / 120.0, 0);
        EXPECT_LE(f.a.model->position.y, 0.07f);
        EXPECT_GE(f.a.model->position.y, -0.04f);
    }
    // A diving keeper: no side-steps, no planting.
    PosedFigure g(host), h(host);
    g.a.shuffle = 1;
    g.a.step_dir = {1, 0};
    L::pose(g.a, host, 0, 1 / 60.0, 0, 0.5);
    L::pose(h.a, host, 0, 1 / 60.0, 0, 0.5);
    EXPECT_EQ(g.a.model->position.y, 0);
    for (int b : {bones::THIGH_L, bones::SHIN_R, bones::FOOT_L})
        EXPECT_EQ(g.a.sk->skeleton.pose_rotation(b), h.a.sk->skeleton.pose_rotation(b)) << b;
    // Without the dive the side-step moves the legs.
    L::pose(g.a, host, 0, 1 / 60.0, 0, 0);
    L::pose(h.a, host, 0, 1 / 60.0, 0, 0);
    EXPECT_FALSE(g.a.sk->skeleton.pose_rotation(bones::THIGH_L) == h.a.sk->skeleton.pose_rotation(bones::THIGH_L));
}

TEST(Locomotion, NonFiniteInputsReachNoBone) {
    TestHost host;
    PosedFigure f(host);
    L::pose(f.a, host, NAN, INFINITY, NAN, NAN);
    f.a.cycle = NAN;
    L::pose(f.a, host, 3, 1 / 60.0, NAN, 0);
    for (int b = 0; b < bones::COUNT; ++b) {
        const Quat q = f.a.sk->skeleton.pose_rotation(b);
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.w)) << b;
        ASSERT_TRUE(std::isfinite(f.a.sk->skeleton.pose_position(b).y)) << b;
    }
    EXPECT_TRUE(std::isfinite(f.a.model->position.y));
}

// The match's strike and the pose's strike meet: on the tick the ball is struck for a
// shot, the kicker's timer puts the strike clip within one tick (two clip frames) of its
// contact frame 26.
TEST(Locomotion, TheMatchStrikesOnTheContactFrame) {
    int shots = 0;
    for (uint64_t seed = 1; seed <= 6 && shots < 3; ++seed) {
        Match m;
        m.setup(11, 120, 2, false, 0, false, seed);
        std::optional<WindupRecord> before;
        for (int t = 0; t < 60 * 240 && shots < 3; ++t) {
            before = m.windup;
            m.step(1 / 60.0);
            if (before && !m.windup && m.delivery && m.delivery->shot && (before->key == "shoot" || before->key == "finesse")) {
                const double kick = m.players[size_t(before->id)].kick;
                EXPECT_NEAR(L::strike_frame(kick), Capture::STRIKE_CONTACT, 2.0) << "seed " << seed << " tick " << t;
                ++shots;
            }
        }
    }
    EXPECT_GT(shots, 0);
}

}  // namespace
}  // namespace zarvo
