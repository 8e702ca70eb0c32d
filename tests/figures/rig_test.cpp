/*
 * Checks how the rig turns a grip value into finger rotations, on skeletons and nodes built in
 * memory without drawing. The suite prepares the rig's shared tables once, and the tests then
 * compare posed joints with the clenched and spread tables. Grips are also followed to where they
 * are stored, in morph weights or in the actor record, and from there through Rig::hands to the
 * bones.
 */
#include "figures/rig.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/node3d.h"
#include "engine/render/skinned_model.h"
#include "figure_fixture.h"
#include "figures/figure_host.h"

namespace zarvo {
namespace {

// q and -q are the same rotation, hence the inner fabs. For unit quaternions the default eps
// accepts angles up to about 0.009 radians.
bool near(Quat a, Quat b, float eps = 1e-5f) {
    return std::fabs(std::fabs(dot(a, b)) - 1) < eps;
}
bool identity(Quat q) {
    return near(q, Quat{});
}
// The fingers start three bones after the arm's first and take three bones each: finger 2, joint 0
// is ARMS[side] + 9, and the last joint is ARMS[side] + 17.
int bone(int side, int finger, int joint) {
    return Rig::ARMS[size_t(side)] + 3 + 3 * finger + joint;
}

class RigTest : public ::testing::Test {
  protected:
    // The prepared state is static, so the skeleton to be refused must come before the one that
    // succeeds.
    static void SetUpTestSuite() {
        Skeleton wrong;
        wrong.add_bone("Hips", -1, {});
        EXPECT_FALSE(Rig::prepare(wrong));  // not the footballer: nothing computed
        EXPECT_FALSE(Rig::prepared());
        ASSERT_TRUE(Rig::prepare(footballer_skeleton()));
    }
    Skeleton sk = footballer_skeleton();
};

TEST_F(RigTest, PrepareWorksOnce) {
    // A copy, so that the comparison below would notice a change to the table itself.
    const auto fist = Rig::clenched();
    const Skeleton other = footballer_skeleton(bones::HAND_L, {0.1f, -0.2f, 0.05f});
    EXPECT_TRUE(Rig::prepare(other));
    EXPECT_EQ(Rig::clenched(), fist);
    // A fist curls every finger joint; a fan turns only the knuckles.
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_FALSE(identity(Rig::clenched()[i])) << i;
        EXPECT_EQ(identity(Rig::spread()[i]), i % 3 != 0) << i;
    }
}

TEST_F(RigTest, CurlAndFanOfOneFinger) {
    for (int side = 0; side < 2; ++side)
        for (int f = 0; f < 5; ++f) {
            // The tables hold 15 joints per hand, three per finger: side 1, finger 2 starts at 21.
            const size_t i = size_t(15 * side + 3 * f);
            // Open: identity joints, the fan on the knuckle only.
            Rig::finger_pose(sk, side, f, 0, 0.92);
            EXPECT_TRUE(near(sk.pose_rotation(bone(side, f, 0)), slerp(Quat{}, Rig::spread()[i], 0.92f)));
            EXPECT_TRUE(identity(sk.pose_rotation(bone(side, f, 1))));
            EXPECT_TRUE(identity(sk.pose_rotation(bone(side, f, 2))));
            // A full fist: every joint fully bent, no fan.
            Rig::finger_pose(sk, side, f, 1, 1);
            for (int j = 0; j < 3; ++j)
                EXPECT_TRUE(near(sk.pose_rotation(bone(side, f, j)), Rig::clenched()[i + size_t(j)])) << side << f << j;
        }
    // 0.2 bends the little finger's knuckle but not the thumb's (delay 0.21).
    Rig::finger_pose(sk, 0, 4, 0.2, 0);
    Rig::finger_pose(sk, 0, 0, 0.2, 0);
    EXPECT_FALSE(identity(sk.pose_rotation(bone(0, 4, 0))));
    EXPECT_TRUE(identity(sk.pose_rotation(bone(0, 0, 0))));
}

TEST_F(RigTest, GripsLiveInMorphsOrInTheRecord) {
    Skeleton3D node;
    node.skeleton = footballer_skeleton();
    MeshInstance3D body;
    ActorRecord full;
    full.sk = &node;
    full.face = &body;
    Rig::set_grip(full, 0, 0.7);
    Rig::set_grip(full, 1, 0.3);
    EXPECT_FLOAT_EQ(body.morph_weight(18), 0.7f);
    EXPECT_FLOAT_EQ(body.morph_weight(1), 0.3f);
    // The weight is stored as a float, so the expected value is 0.7f widened to double, not 0.7.
    EXPECT_DOUBLE_EQ(Rig::grip(full, 0), 0.7f);

    ActorRecord compact;
    compact.compact = true;
    compact.sk = &node;
    EXPECT_FLOAT_EQ(static_cast<float>(Rig::grip(compact, 0)), 0.09f);
    EXPECT_FLOAT_EQ(static_cast<float>(Rig::grip(compact, 1)), 0.1f);
    Rig::set_grip(compact, 1, 0.8);
    EXPECT_FLOAT_EQ(compact.grip.y, 0.8f);

    // A fist with `point` 1: both index fingers straight (only the fan turns the knuckle),
    // the others closed.
    Rig::set_grip(compact, 0, 1);
    Rig::set_grip(compact, 1, 1);
    compact.point = 1.0;
    Rig::hands(compact, 3.2);
    for (int side = 0; side < 2; ++side) {
        EXPECT_TRUE(identity(node.skeleton.pose_rotation(bone(side, 1, 1))));
        EXPECT_TRUE(identity(node.skeleton.pose_rotation(bone(side, 1, 2))));
        const size_t i = size_t(15 * side + 3);
        const Quat knuckle = node.skeleton.pose_rotation(bone(side, 1, 0));
        // How far the fan opens is not fixed here, so both no turn and nearly the full spread are
        // accepted.
        EXPECT_TRUE(identity(knuckle) || std::fabs(dot(knuckle, Rig::spread()[i])) > 0.99f);
        EXPECT_TRUE(near(node.skeleton.pose_rotation(bone(side, 3, 2)), Rig::clenched()[size_t(15 * side + 11)]));
    }
    // Grips beyond the range are clamped; two figures ripple out of step.
    ActorRecord a = full, b = full;
    Skeleton3D na, nb;
    na.skeleton = nb.skeleton = footballer_skeleton();
    a.sk = &na;
    b.sk = &nb;
    a.offset = 0;
    b.offset = 0.91;
    Rig::set_grip(a, 0, -3);
    Rig::hands(a, 1.0);
    Rig::hands(b, 1.0);
    EXPECT_FALSE(near(na.skeleton.pose_rotation(bone(1, 2, 0)), nb.skeleton.pose_rotation(bone(1, 2, 0)), 1e-7f));
}

}  // namespace
}  // namespace zarvo
