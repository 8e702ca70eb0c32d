/*
 * Checks the math types against values worked out by hand or against their own inverses. Rotations
 * are compared through what they do to a vector, because q and -q have opposite components yet
 * turn a vector alike. The small rot helper builds the expected turns from an axis and an angle in
 * radians, so the other constructors are judged against axis_angle. Tolerances grow where float
 * error piles up, from 1e-5 for one rotation to 1e-3 for a 4x4 inverse.
 */
#include "base/math3d.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {
void expect_near(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
Quat rot(Vec3 axis, float a) {
    return Quat::axis_angle(axis, a);
}
}  // namespace

TEST(Math3d, SmoothstepClampsAndEases) {
    // For 2.5 between 2 and 4, t is 0.25 and 3t² - 2t³ gives 0.1875 - 0.03125 = 0.15625; -1 and 9
    // lie outside and clamp.
    struct Case {
        float x, want;
    } cases[] = {{-1, 0}, {2, 0}, {3, 0.5f}, {4, 1}, {9, 1}, {2.5f, 0.15625f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(smoothstep(2, 4, c.x), c.want) << c.x;
    // A plain fmod would keep the sign and give -1.
    EXPECT_FLOAT_EQ(fmod_pos(-1, 9), 8);
}

TEST(Math3d, EulerComposesYawThenPitchThenRoll) {
    const Vec3 angles[] = {{0.3f, -1.2f, 0.7f}, {1.5f, 2.9f, -2.0f}, {-0.4f, 0.1f, 3.0f}};
    const Vec3 v{0.2f, -0.5f, 0.9f};
    for (const Vec3& e : angles) {
        const Vec3 want =
            rot({0, 1, 0}, e.y).rotate(rot({1, 0, 0}, e.x).rotate(rot({0, 0, 1}, e.z).rotate(v)));
        expect_near(Quat::euler(e).rotate(v), want);
        // Back to angles and again to a rotation gives the same rotation.
        expect_near(Quat::euler(Quat::euler(e).to_euler()).rotate(v), want);
    }
    // A yaw ψ turns the model's +z onto (sin ψ, 0, cos ψ); gimbal lock still round-trips.
    expect_near(Quat::euler({0, 0.6f, 0}).rotate({0, 0, 1}), {std::sin(0.6f), 0, std::cos(0.6f)});
    // With pitch at 90 degrees yaw and roll turn about the same line, so the angles may come back
    // different and only the rotation is compared.
    const Quat locked = Quat::euler({PI / 2, 0.4f, 0.3f});
    expect_near(Quat::euler(locked.to_euler()).rotate(v), locked.rotate(v), 1e-3f);
}

TEST(Math3d, ShortestArcTurnsOneDirectionOntoAnother) {
    // Perpendicular, parallel with unequal lengths, opposite (where no single axis is given) and
    // general.
    const Vec3 pairs[][2] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {0, 0, 5}}, {{0, 1, 0}, {0, -1, 0}}, {{1, 2, 3}, {-3, 0.5f, 1}}};
    for (const auto& p : pairs)
        expect_near(Quat::shortest_arc(p[0], p[1]).rotate(normalized(p[0])), normalized(p[1]));
    // A zero direction gives no rotation rather than NaNs.
    EXPECT_EQ(Quat::shortest_arc({0, 0, 0}, {1, 0, 0}), Quat{});
}

TEST(Math3d, SlerpTakesTheShorterArc) {
    const Quat a = rot({0, 1, 0}, 0.2f), b = rot({0, 1, 0}, 1.0f);
    const Quat neg_b{-b.x, -b.y, -b.z, -b.w};  // the same rotation, other hemisphere
    const Vec3 want = rot({0, 1, 0}, 0.6f).rotate({1, 0, 0});
    expect_near(slerp(a, b, 0.5f).rotate({1, 0, 0}), want);
    expect_near(slerp(a, neg_b, 0.5f).rotate({1, 0, 0}), want);
    expect_near(slerp(a, b, 0).rotate({0, 0, 1}), a.rotate({0, 0, 1}));
    expect_near(slerp(a, b, 1).rotate({0, 0, 1}), b.rotate({0, 0, 1}));
}

TEST(Math3d, BasisAndTransformRoundTrips) {
    const Quat q = Quat::euler({0.4f, -0.8f, 1.1f});
    // The recovered quaternion may be q or -q, so the dot product is 1 or -1.
    EXPECT_NEAR(std::fabs(dot(Basis::from_quat(q).rotation(), q)), 1.0f, 1e-5f);
    // A scaled basis still gives back its rotation and scale.
    const Transform t = Transform::from_trs({1, 2, 3}, q, {2, 0.5f, 3});
    EXPECT_NEAR(std::fabs(dot(t.basis.rotation(), q)), 1.0f, 1e-5f);
    expect_near(t.basis.scale(), {2, 0.5f, 3});
    const Vec3 p{0.3f, -7, 2};
    expect_near(t.inverse().xform(t.xform(p)), p, 1e-4f);
    expect_near((t * t.inverse()).xform(p), p, 1e-4f);

    // Looking at a target points −z at it and keeps +y upward.
    const Transform eye = Transform{{}, {0, 19, 16}}.looking_at({0, 0, 0});
    expect_near(-eye.basis.z, normalized(Vec3{0, -19, -16}));
    EXPECT_GT(eye.basis.y.y, 0);
    EXPECT_NEAR(eye.basis.x.y, 0, 1e-6f);
    // Looking straight along the up vector still gives an orthonormal basis.
    const Basis down = Basis::looking_at({0, -1, 0});
    EXPECT_NEAR(down.determinant(), 1, 1e-5f);
    expect_near(-down.z, {0, -1, 0});
}

TEST(Math3d, MatricesProjectAndInvert) {
    const Mat4 p = Mat4::perspective(PI / 3, 16.0f / 9.0f, 0.05f, 230);
    const Vec4 n = p * Vec4{0, 0, -0.05f, 1}, f = p * Vec4{0, 0, -230, 1};
    EXPECT_NEAR(n.z / n.w, -1, 1e-4f);
    EXPECT_NEAR(f.z / f.w, 1, 1e-4f);
    // The field of view is vertical: half of 60 degrees at depth 10 reaches tan 30° * 10, about
    // 5.77, which must land on the top edge.
    const Vec4 top = p * Vec4{0, std::tan(PI / 6) * 10, -10, 1};
    EXPECT_NEAR(top.y / top.w, 1, 1e-5f);

    const Mat4 m =
        Mat4::from(Transform::from_trs({4, -1, 2}, Quat::euler({0.2f, 0.3f, 0.4f}), {1, 2, 3})) * p;
    const Mat4 id = m * m.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.at(r, c), r == c ? 1 : 0, 1e-3f);
}

TEST(Math3d, BoxesTransformToTheirBounds) {
    const Aabb box{{-1, -1, -1}, {1, 1, 1}};
    const Aabb turned = box.transformed(Transform::from_trs({5, 0, 0}, rot({0, 1, 0}, PI / 4), {1, 1, 1}));
    // Corners such as (1, 1, 1) swing out to √2 on x or z while y stays 1.
    expect_near(turned.max, {5 + std::sqrt(2.0f), 1, std::sqrt(2.0f)});
    EXPECT_TRUE(Aabb{}.transformed(Transform{}).empty());
}
