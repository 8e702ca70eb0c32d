// The two-bone arm solver on the footballer skeleton, without a model or a window.
#include "figures/arm_solver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/random.h"
#include "figure_fixture.h"
#include "figures/figure_host.h"
#include "figures/rig.h"

namespace zarvo {
namespace {

// ARMS holds the first bone of each arm's chain: + 1 is the bone at the elbow and + 2 the one at
// the wrist.
constexpr int UPPER_L = bones::ARMS[0], UPPER_R = bones::ARMS[1];

// The origin of a bone in the chest's frame. ArmGoal's wrist is given in that frame too, so
// results compare directly with targets.
Vec3 in_chest(const Skeleton& sk, int bone) {
    return sk.global_pose(bones::CHEST).inverse().xform(sk.global_pose(bone).origin);
}

// The turn of a rotation in radians, from 0 to pi. q and -q are the same rotation, hence the fabs;
// the min keeps a w rounded just above 1 from making acos return NaN.
float angle_of(Quat q) {
    q = q.normalized();
    return 2 * std::acos(std::min(1.0f, std::fabs(q.w)));
}

float rf(Rng& r, double a, double b) {
    return float(r.randf_range(a, b));
}

// True when every bone has finite values and a unit rotation. The finite check must come first: a
// NaN compares false with the length limit and would slip through it.
bool finite_pose(const Skeleton& sk) {
    for (int b = 0; b < sk.bone_count(); ++b) {
        const Quat q = sk.pose_rotation(b);
        const Vec3 p = sk.pose_position(b);
        for (float v : {q.x, q.y, q.z, q.w, p.x, p.y, p.z})
            if (!std::isfinite(v)) return false;
        if (std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1) > 1e-3f) return false;
    }
    return true;
}

// The solver keeps the target's direction from the shoulder and clamps its distance to 0.216 to
// 0.538 m (0.29 + 0.26 - 0.012). A target 0.05 m away is pushed out to 0.216, one 2 m away is
// pulled in to 0.538, and the offset (0.1, 0.2, 0.25), about 0.335 m long, is met exactly.
TEST(ArmSolver, TheWristLandsOnTheRayBetweenFoldedAndStraight) {
    const Vec3 shoulder = Vec3{0.185f, 0.185f, -0.01f};
    const Vec3 down{0, -1, 0};
    struct Case {
        const char* what;
        Vec3 target, expect;
    } cases[] = {
        {"at the shoulder: along the rest axis", shoulder, shoulder + down * 0.216f},
        {"near the shoulder", shoulder + Vec3{0, 0, 0.05f}, shoulder + Vec3{0, 0, 0.216f}},
        {"out of reach", shoulder + Vec3{2, 0, 0}, shoulder + Vec3{0.29f + 0.26f - 0.012f, 0, 0}},
        {"within reach, exactly", shoulder + Vec3{0.1f, 0.2f, 0.25f}, shoulder + Vec3{0.1f, 0.2f, 0.25f}},
        {"straight up from hanging", shoulder + Vec3{0, 0.5f, 0}, shoulder + Vec3{0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        Skeleton sk = footballer_skeleton();
        // Side 1 is the left arm, at positive x; -1 is the right.
        solve_arm(sk, 1, {.wrist = c.target, .pole = {0.5f, -0.8f, -0.6f}});
        ASSERT_TRUE(finite_pose(sk)) << c.what;
        const Vec3 w = in_chest(sk, UPPER_L + 2);
        EXPECT_NEAR(distance(w, c.expect), 0, 1e-4) << c.what;
        // The bones keep their lengths: the elbow is 0.29 m from the shoulder and 0.26 m from the wrist.
        const Vec3 e = in_chest(sk, UPPER_L + 1);
        EXPECT_NEAR(distance(e, shoulder), 0.29f, 1e-4) << c.what;
        EXPECT_NEAR(distance(e, w), 0.26f, 1e-4) << c.what;
    }
}

TEST(ArmSolver, TheElbowBendsTowardThePoleOrDownward) {
    const Vec3 shoulder = Vec3{-0.185f, 0.185f, -0.01f};
    const Vec3 target = shoulder + Vec3{0, 0, 0.4f};
    for (Vec3 pole : {Vec3{0, 0, 1}, Vec3{}}) {  // along the reach, and none: downward
        Skeleton sk = footballer_skeleton();
        solve_arm(sk, -1, {.wrist = target, .pole = pole});
        const Vec3 e = in_chest(sk, UPPER_R + 1);
        // With bones of 0.29 and 0.26 m and a reach of 0.4 m the elbow sits about 0.19 m off the
        // line from shoulder to wrist, so 0.05 tests only the direction of the bend.
        EXPECT_LT(e.y, shoulder.y - 0.05f);
        EXPECT_NEAR(e.x, shoulder.x, 1e-4);
    }
    Skeleton sk = footballer_skeleton();
    solve_arm(sk, -1, {.wrist = target, .pole = {-1, 0, 0}});
    EXPECT_LT(in_chest(sk, UPPER_R + 1).x, shoulder.x - 0.05f);  // out to the right
    // A vertical reach with a vertical pole still bends across the reach.
    Skeleton up = footballer_skeleton();
    // Here the downward fallback runs along the reach as well, so neither it nor the pole gives a
    // bend direction. The elbow has to leave the line along z, and either sign passes.
    solve_arm(up, -1, {.wrist = shoulder + Vec3{0, 0.45f, 0}, .pole = {0, 1, 0}});
    EXPECT_TRUE(finite_pose(up));
    EXPECT_GT(std::fabs(in_chest(up, UPPER_R + 1).z - shoulder.z), 0.05f);
}

TEST(ArmSolver, MixAndContactWeighTheirParts) {
    ActorRecord a;
    Skeleton3D node;
    node.skeleton = footballer_skeleton();
    a.sk = &node;
    a.compact = true;
    a.grip = {0.3f, 0.4f};
    Skeleton& sk = node.skeleton;
    // Starting away from the rest pose shows up a solver that resets the arm instead of leaving it
    // alone.
    sk.set_pose_rotation(UPPER_L, Quat::euler({0.3f, 0.1f, 0.2f}));
    const Skeleton before = sk;
    // The mix is 0 while grip, roll, curl, clavicle and contact are all set, so none of them may
    // leak into the pose or the grip. The comparisons below are exact for that reason.
    arm(a, 1, {0.4f, 0.3f, 0.2f}, {1, 0, 0}, {0, 0.05f, 0}, 0, 1, 0.4f, 0.2f, {1, 0, 0}, 1);
    for (int b = UPPER_L; b <= UPPER_L + 2; ++b) {
        EXPECT_EQ(sk.pose_rotation(b), before.pose_rotation(b));
        EXPECT_EQ(sk.pose_position(b), before.pose_position(b));
    }
    EXPECT_FLOAT_EQ(a.grip.x, 0.3f);
    // Half the mix moves the grip half way; the other hand keeps its grip.
    arm(a, 1, {0.4f, 0.3f, 0.2f}, {1, 0, 0}, {}, 0.5f, 0.9f, 0, 0);
    // 0.3 + 0.5 × (0.9 - 0.3) = 0.6.
    EXPECT_NEAR(a.grip.x, 0.6f, 1e-6);
    EXPECT_FLOAT_EQ(a.grip.y, 0.4f);
    // Contact 0 ignores the palm normal.
    ArmGoal g{.wrist = {0.3f, 0.1f, 0.3f}, .pole = {1, -1, -1}, .roll = 0.3f, .palm_normal = {0, 0, 1}};
    Skeleton p1 = footballer_skeleton(), p2 = footballer_skeleton();
    solve_arm(p1, 1, g);
    g.palm_normal = {0, 1, 0};
    solve_arm(p2, 1, g);
    for (int b = UPPER_L; b <= UPPER_L + 2; ++b) EXPECT_EQ(p1.pose_rotation(b), p2.pose_rotation(b));
}

TEST(ArmSolver, ThePalmTwistStaysWithinItsLimit) {
    Rng rng(7);
    float largest = 0;
    for (int k = 0; k < 200; ++k) {
        const float s = k % 2 ? 1.0f : -1.0f;
        ArmGoal g{.wrist = {0.3f * s, 0.05f, 0.3f}, .pole = {s, -0.7f, -0.5f}};
        // The same goal solved without a palm normal is the reference that the twist is measured
        // from.
        Skeleton bare = footballer_skeleton();
        solve_arm(bare, s, g);
        g.palm_normal = {rf(rng, -1, 1), rf(rng, -1, 1), rf(rng, -1, 1)};
        g.contact = 1;
        Skeleton turned = footballer_skeleton();
        solve_arm(turned, s, g);
        const int hand = (s > 0 ? UPPER_L : UPPER_R) + 2;
        // The rotation that takes the untwisted hand to the twisted one. Both skeletons share the
        // rest of the goal, so its angle is the palm's twist alone.
        const Quat d = turned.global_pose(hand).basis.rotation() * bare.global_pose(hand).basis.rotation().conjugate();
        const float angle = angle_of(d);
        EXPECT_LE(angle, 1.25f + 1e-3f) << k;
        largest = std::max(largest, angle);
        // The wrist itself does not move.
        EXPECT_NEAR(distance(in_chest(turned, hand), in_chest(bare, hand)), 0, 1e-4);
    }
    EXPECT_GT(largest, 1.2f);  // the clamp is reached
}

// Opposite directions leave the turning axis open, since their cross product is zero. The third
// argument supplies it: half a turn about z takes -y to y and leaves z where it is.
TEST(ArmSolver, OppositeDirectionsTurnHalfWayAboutBack) {
    const Quat q = arc_between({0, -1, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_NEAR(distance(q.rotate({0, -1, 0}), {0, 1, 0}), 0, 1e-5);
    EXPECT_NEAR(distance(q.rotate({0, 0, 1}), {0, 0, 1}), 0, 1e-5);  // about back
}

TEST(ArmSolver, EveryResultIsFiniteOverASweep) {
    Rng rng(2024);
    for (int k = 0; k < 2000; ++k) {
        Skeleton sk = footballer_skeleton();
        const float s = float(rng.randf()) < 0.5f ? 1.0f : -1.0f;
        auto v = [&](float r) { return Vec3{rf(rng, -r, r), rf(rng, -r, r), rf(rng, -r, r)}; };
        // Braced initialisers run left to right, so the random draws come in a fixed order and a
        // failing k can be repeated. Adding or moving a draw changes all later cases.
        ArmGoal g{.wrist = v(1.2f), .pole = k % 7 == 0 ? Vec3{} : v(1), .clavicle = v(0.05f), .mix = float(rng.randf()),
                  .grip = float(rng.randf()), .roll = rf(rng, -3, 3), .curl = rf(rng, -1, 1),
                  .palm_normal = k % 5 == 0 ? Vec3{} : v(1), .contact = float(rng.randf())};
        // The clavicle offset moves the shoulder, so this target leaves a reach of zero length. At
        // k = 0 and 385 the pole and the palm normal are zero as well.
        if (k % 11 == 0) g.wrist = sk.rest_position(s > 0 ? UPPER_L : UPPER_R) + g.clavicle;  // on the shoulder
        solve_arm(sk, s, g);
        ASSERT_TRUE(finite_pose(sk)) << k;
    }
}

}  // namespace
}  // namespace zarvo
