/*
 * Poses a three-bone arm so that its hand reaches a wrist goal, using two-bone inverse kinematics
 * on the rest lengths. arm() passes the goal to solve_arm(), which finds shoulder, elbow and wrist
 * positions, turns them into local rotations and blends these over the current pose by mix; arm()
 * then blends the grip by the same mix. The vector helpers return zero for a degenerate direction,
 * and the callers use that to pick the next fallback.
 */
#include "figures/arm_solver.h"

#include <algorithm>
#include <cmath>

#include "engine/render/skinned_model.h"
#include "figures/figure_host.h"
#include "figures/rig.h"

namespace zarvo {

namespace {

// v less its part along unit u, normalised (zero when nothing is left).
Vec3 across(Vec3 v, Vec3 u) {
    const Vec3 r = v - u * dot(v, u);
    // The limit is on the squared length, so a remainder up to 1e-6 long counts as nothing.
    return dot(r, r) > 1e-12f ? normalized(r) : Vec3{};
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Quat arc_between(Vec3 a, Vec3 b, Vec3 fallback) {
    a = normalized(a);
    b = normalized(b);
    if (a == Vec3{} || b == Vec3{}) return {};
    // Nearly opposite vectors leave the rotation axis undefined, so a half turn about some axis
    // across a is used. If the fallback is parallel to a, x is tried and then y; a can't be
    // parallel to both.
    if (dot(a, b) < -0.99999f) {
        Vec3 axis = across(fallback, a);
        if (axis == Vec3{}) axis = across({1, 0, 0}, a);
        if (axis == Vec3{}) axis = across({0, 1, 0}, a);
        return Quat::axis_angle(axis, PI);
    }
    return Quat::shortest_arc(a, b);
}

Quat orthonormal_rotation(Vec3 x, Vec3 y, Vec3 z) {
    // x fixes the first column exactly, y gives only its part across x, and z matters only when y
    // is parallel to x. The third column is a cross product, so the frame is right-handed even if
    // z points the other way.
    const Vec3 c0 = normalized(x);
    Vec3 c1 = across(y, c0);
    if (c1 == Vec3{}) c1 = across(cross(z, c0), c0);
    Vec3 c2 = cross(c0, c1);
    Basis b{c0, c1, c2};
    return b.rotation().normalized();
}

void solve_arm(Skeleton& sk, float s, const ArmGoal& g) {
    // Only the sign of s counts; zero goes with the negative side, here and in sg.
    const int j = s > 0 ? Rig::ARMS[0] : Rig::ARMS[1];
    if (!sk.valid(j + 2)) return;
    if (!finite(g.wrist) || !finite(g.pole) || !finite(g.clavicle) || !finite(g.palm_normal)) return;
    // A mix that is not finite counts as 0 and leaves the pose alone.
    const float mix = std::isfinite(g.mix) ? clampf(g.mix, 0, 1) : 0.0f;
    if (mix <= 0) return;
    const float sg = s > 0 ? 1.0f : -1.0f;
    // 1. The chain at rest.
    const Vec3 shoulder = sk.rest_position(j) + g.clavicle;
    const Vec3 upper = sk.rest_position(j + 1), lower = sk.rest_position(j + 2);
    const float lu = length(upper), ll = length(lower);
    if (lu <= 0 || ll <= 0) return;
    const Vec3 axis = upper / lu;
    const Vec3 back{0, 0, 1};
    // 2. The reach, kept between folded and straight; a wrist on the shoulder reaches along the rest axis.
    const Vec3 reach = g.wrist - shoulder;
    const float rl = length(reach);
    // With two bones of 0.3 the range is 0.216 to 0.588, so a reach of 0.7 becomes 0.588 and the
    // elbow stays slightly bent. The inner max keeps the upper bound from falling below the lower
    // one on short arms, which std::clamp does not allow.
    const float d = std::clamp(rl, 0.216f, std::max(0.216f, lu + ll - 0.012f));
    const Vec3 ray = rl > 1e-6f ? reach / rl : axis;
    // 3. The bend across the ray: the pole, else downward, else back.
    Vec3 bend = across(g.pole, ray);
    if (bend == Vec3{}) bend = across({0, -1, 0}, ray);
    if (bend == Vec3{}) bend = across(back, ray);
    if (bend == Vec3{}) bend = across({1, 0, 0}, ray);
    // 4. The elbow.
    const float along = (lu * lu - ll * ll + d * d) / (2 * d);
    // `along` is the elbow's distance down the ray by the law of cosines, and the root is its
    // height off the ray. Bones of 0.3 and d = 0.36 give 0.18 and 0.24. The max covers lengths
    // that can't form a triangle, where the root would be NaN; the elbow then lies on the ray.
    const Vec3 elbow = ray * along + bend * std::sqrt(std::max(0.0f, lu * lu - along * along));
    // 5. The arm's plane.
    const Vec3 bicep = normalized(elbow);
    const Vec3 fore = normalized(ray * d - elbow);
    Vec3 normal = normalized(cross(bicep, fore));
    // In a straight arm bicep and fore are parallel and span no plane, so the bend direction
    // supplies it.
    if (normal == Vec3{}) normal = across(cross(bicep, bend), bicep);
    if (normal == Vec3{}) normal = across(back, bicep);
    // 6. raise: axis onto bicep, back onto normal × bicep.
    const Quat rest_frame = orthonormal_rotation(axis, back, cross(axis, back));
    const Quat solved_frame = orthonormal_rotation(bicep, cross(normal, bicep), normal);
    // Undoes the rest frame, then applies the solved one.
    const Quat raise = (solved_frame * rest_frame.conjugate()).normalized();
    // 7. The elbow's bend.
    const float bend_angle = std::acos(clampf(dot(bicep, fore), -1, 1));
    const Vec3 hinge = normalized(cross(axis, back));
    const Quat flex = Quat::axis_angle(hinge == Vec3{} ? Vec3{1, 0, 0} : hinge, bend_angle);
    // 8. The roll, turned toward the palm facing by `contact`.
    float phi = sg * g.roll;
    if (g.contact > 0) {
        const Vec3 target = across(g.palm_normal, fore);
        if (target != Vec3{}) {
            const Vec3 ref = normal * sg;
            // The signed angle about the forearm from the unrolled normal to the wanted palm
            // direction.
            const float psi = std::atan2(dot(cross(ref, target), fore), dot(ref, target));
            // Moves phi part of the way to the limited angle: phi 0.2, psi 2 and contact 0.5 give
            // 0.2 + (1.25 − 0.2) · 0.5 = 0.725.
            phi += (clampf(psi, -1.25f, 1.25f) - phi) * clampf(g.contact, 0, 1);
        }
    }
    if (!std::isfinite(phi)) phi = 0;
    // 9, 10. Twist and hand; the upper arm takes 53 % of the roll raise adds to the swing.
    const Quat twist = Quat::axis_angle(axis, 0.83f * phi);
    // The hand takes the 0.17 of the roll that the forearm's 0.83 leaves, so together they make
    // the full phi.
    const Quat hand = Quat::axis_angle(axis, 0.17f * phi) * Quat::axis_angle(back, -sg * g.curl);
    const Quat swing = arc_between(axis, bicep, back);
    // Swing and raise both carry the rest axis onto bicep, so blending them changes only the roll
    // about it. The forearm target starts with U's conjugate, which cancels U and makes the
    // forearm follow the full raise whatever share is used here.
    const Quat U = slerp(swing, raise, 0.53f).normalized();
    // 11, 12. Targets, blended over the current pose.
    const Quat targets[3] = {U, (U.conjugate() * raise * flex * twist).normalized(), hand.normalized()};
    sk.set_pose_position(j, lerp(sk.pose_position(j), shoulder, mix));
    for (int k = 0; k < 3; ++k) {
        // Blends from the pose as it stands, so calls add up: two with the same targets and mix
        // 0.5 cover 75 % of the way.
        const Quat q0 = sk.pose_rotation(j + k).normalized();
        sk.set_pose_rotation(j + k, slerp(q0, targets[k], mix).normalized());
    }
}

void arm(ActorRecord& a, float s, const ArmGoal& g) {
    if (!a.sk) return;
    solve_arm(a.sk->skeleton, s, g);
    // solve_arm() reports nothing back, so mix is checked again here; a grip that is not finite
    // leaves the stored one unchanged.
    if (!std::isfinite(g.mix) || !std::isfinite(g.grip)) return;
    const float mix = clampf(g.mix, 0, 1);
    if (mix <= 0) return;
    const int slot = s > 0 ? 0 : 1;
    const double current = Rig::grip(a, slot);
    // A current grip of 0.2, a goal of 1 and a mix of 0.5 give 0.6.
    Rig::set_grip(a, slot, current + (g.grip - current) * mix);
}

void arm(ActorRecord& a, float s, Vec3 wrist, Vec3 pole, Vec3 clavicle, float mix, float grip, float roll,
         float curl, Vec3 palm_normal, float contact) {
    // The braces fill ArmGoal by position, so this order must match its fields; two swapped floats
    // would still compile.
    arm(a, s, ArmGoal{wrist, pole, clavicle, mix, grip, roll, curl, palm_normal, contact});
}

}  // namespace zarvo
