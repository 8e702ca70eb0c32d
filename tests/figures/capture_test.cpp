#include "figures/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/math3d.h"
#include "engine/render/skeleton.h"
#include "figures/skeleton_table.h"

namespace zarvo {
namespace {

Quat rotation(const Capture::Frame& f, int j) { return {f[1 + 4 * j], f[2 + 4 * j], f[3 + 4 * j], f[4 + 4 * j]}; }

// The skeleton of the tables posed by one capture frame.
Skeleton posed(const Capture::Frame& f) {
    Skeleton sk;
    for (int i = 0; i < bones::COUNT; ++i)
        sk.add_bone(std::string(bones::NAMES[i]), bones::PARENTS[i],
                    Transform{{}, {bones::REST[i][0], bones::REST[i][1], bones::REST[i][2]}});
    for (int j = 0; j < 17; ++j) sk.set_pose_rotation(bones::BODY[j], rotation(f, j));
    Vec3 hips = sk.rest_position(bones::HIPS);
    hips.y = f[0];
    sk.set_pose_position(bones::HIPS, hips);
    return sk;
}

// The lowest of the heel and toe sole probes of both feet, in the model's frame.
float lowest_sole(const Skeleton& sk) {
    float low = 2;
    for (int foot : bones::FEET)
        for (Vec3 probe : {Vec3{0, -0.085f, -0.06f}, Vec3{0, -0.083f, 0.15f}})
            low = std::min(low, sk.global_pose(foot).xform(probe).y);
    return low;
}

template <size_t N>
void expect_unit(const std::array<Capture::Frame, N>& clip) {
    for (size_t f = 0; f < N; ++f)
        for (int j = 0; j < 17; ++j) {
            const Quat q = rotation(clip[f], j);
            ASSERT_NEAR(std::sqrt(dot(q, q)), 1.0f, 1e-5f) << "frame " << f << " bone " << j;
        }
}

TEST(Capture, ClipShapes) {
    EXPECT_EQ(Capture::HZ, 120);
    EXPECT_EQ(Capture::RUN.size(), 88u);
    EXPECT_EQ(Capture::STRIKE.size(), 65u);
    EXPECT_EQ(Capture::RUN[0].size(), 69u);
    expect_unit(Capture::RUN);     // 1,496 quaternions
    expect_unit(Capture::STRIKE);  // 1,105 quaternions
    for (const auto& f : Capture::RUN) {
        EXPECT_GE(f[0], 0.915f);
        EXPECT_LE(f[0], 0.995f);
    }
    int highest = 0;
    for (int f = 0; f < 65; ++f) {
        EXPECT_GE(Capture::STRIKE[f][0], 0.851f);
        EXPECT_LE(Capture::STRIKE[f][0], 0.932f);
        if (Capture::STRIKE[f][0] > Capture::STRIKE[highest][0]) highest = f;
    }
    EXPECT_EQ(highest, Capture::STRIKE_CONTACT);
}

TEST(Capture, RunLoopsAndStaysSmooth) {
    // Each step between frames, the wrap from the last to the first included, turns every
    // bone by a small angle: no jump anywhere in the cycle.
    for (int f = 0; f < 88; ++f) {
        const auto& a = Capture::RUN[f];
        const auto& b = Capture::RUN[(f + 1) % 88];
        EXPECT_NEAR(a[0], b[0], 0.01f) << "frame " << f;
        for (int j = 0; j < 17; ++j) {
            const float angle = 2 * std::acos(std::min(1.0f, std::abs(dot(rotation(a, j), rotation(b, j)))));
            EXPECT_LT(angle, 0.2f) << "frame " << f << " bone " << j;
        }
    }
}

TEST(Capture, PosesFitTheSkeleton) {
    // The run keeps the lowest sole near the ground through the stride (the figure's foot
    // planting lifts or lowers it by a few centimetres at most) and never sinks a foot deep.
    float lowest = 2, highest = -2;
    for (const auto& f : Capture::RUN) {
        const float s = lowest_sole(posed(f));
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
    }
    EXPECT_GT(lowest, -0.07f);
    EXPECT_LT(highest, 0.12f);
    // At contact the right foot is ahead of the hips, low, and the left foot stands.
    const Skeleton contact = posed(Capture::STRIKE[Capture::STRIKE_CONTACT]);
    const Vec3 right = contact.global_pose(bones::FOOT_R).origin;
    const Vec3 left = contact.global_pose(bones::FOOT_L).origin;
    EXPECT_GT(right.z, 0.15f);
    EXPECT_LT(right.y, 0.3f);
    EXPECT_LT(std::abs(left.y - 0.085f), 0.08f);
    // Follow-through: the right foot swings up and forward after contact.
    const Skeleton after = posed(Capture::STRIKE[40]);
    EXPECT_GT(after.global_pose(bones::FOOT_R).origin.y, right.y);
    // The head stays above the hips in every strike frame.
    for (const auto& f : Capture::STRIKE) {
        const Skeleton sk = posed(f);
        EXPECT_GT(sk.global_pose(bones::HEAD).origin.y, sk.global_pose(bones::HIPS).origin.y + 0.4f);
    }
}

}  // namespace
}  // namespace zarvo
