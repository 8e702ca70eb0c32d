/*
 * Curls and fans the fingers of both hands. prepare derives a fist and a fan rotation for each
 * finger joint from the rest pose and keeps them in one table for the process; each frame hands
 * reads the grips and calls finger_pose, which blends from the rest rotation toward that table.
 * prepare has to succeed before the first pose, because until then the table holds only default
 * rotations.
 */
#include "figures/rig.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/node3d.h"
#include "engine/render/skeleton.h"
#include "engine/render/skinned_model.h"
#include "figures/figure_host.h"

namespace zarvo {
namespace {

struct Fingers {
    std::array<Quat, 30> clenched, spread;
    bool ready = false;
};

Fingers& fingers() {
    static Fingers f;
    return f;
}

// Needs e1 above e0. finger_pose keeps to this: its latest start is 0.28 and its earliest end
// 0.955.
double smooth(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Turns hand coordinates into the rest frame: x along the hand, y toward the side the fingers curl
// to, z unchanged.
Vec3 in_frame(const Vec3& axis, const Vec3& inward, Vec3 p) {
    return axis * p.x + inward * p.y + Vec3{0, 0, 1} * p.z;
}

constexpr double DEG = 3.14159265358979323846 / 180;

}  // namespace

const std::array<Quat, 30>& Rig::clenched() {
    return fingers().clenched;
}
const std::array<Quat, 30>& Rig::spread() {
    return fingers().spread;
}
bool Rig::prepared() {
    return fingers().ready;
}

bool Rig::prepare(const Skeleton& sk) {
    Fingers& out = fingers();
    if (out.ready) return true;
    if (sk.bone_count() != bones::COUNT) return false;
    // The index arithmetic below relies on this bone order, so each name is checked against its
    // index. Nothing has been stored yet, so a rejected skeleton leaves a later call free to
    // prepare the right one.
    for (int side = 0; side < 2; ++side)
        for (int f = 0; f < 5; ++f)
            for (int j = 1; j <= 3; ++j) {
                const std::string name = std::string(DIGITS[size_t(f)]) + std::to_string(j) + (side ? "_R" : "_L");
                if (sk.find_bone(name) != ARMS[size_t(side)] + 3 + 3 * f + (j - 1)) return false;
            }
    // Angles from the hand axis toward `inward`, each absolute and not relative to the joint
    // before. The little finger adds 8 degrees, giving 78, 166 and 232.
    static constexpr double ANGLES[3] = {70, 158, 224};
    static constexpr double FINGER_TURN[5] = {0, -3, 0, 4, 8};
    static constexpr double FAN[5] = {0.061, -0.058, -0.013, 0.035, 0.075};
    static constexpr double TIP_Z[5] = {0, 0.005, -0.005, -0.01, -0.008};
    static const Vec3 THUMB[3] = {{0.063f, 0.023f, 0.043f}, {0.092f, 0.049f, 0.031f}, {0.105f, 0.054f, 0.004f}};
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const Vec3 axis = normalized(sk.rest_position(ARMS[size_t(side)] + 2));
        // For hand axes that mirror each other in x the cross product points opposite ways; `s`
        // turns both to the same side.
        const Vec3 inward = cross(axis, Vec3{0, 0, 1}) * s;
        for (int f = 0; f < 5; ++f) {
            const int first = ARMS[size_t(side)] + 3 + 3 * f;
            Quat prev;
            Vec3 p = sk.rest_position(first);
            for (int j = 0; j < 3; ++j) {
                Vec3 segment;
                // The last joint has no child bone to give its direction, so a fixed fingertip
                // offset stands in.
                if (j < 2) segment = sk.rest_position(first + j + 1);
                else if (f == 0) segment = in_frame(axis, inward, {0.018f, 0.016f, 0.016f});
                else segment = in_frame(axis, inward, {0.005f, 0.023f, static_cast<float>(TIP_Z[f])});
                Vec3 to;
                if (f == 0) {
                    // The thumb aims from its current joint position at fixed points, which is why
                    // `p` is carried along the chain.
                    to = normalized(in_frame(axis, inward, THUMB[j]) - p);
                } else {
                    const double angle = (ANGLES[j] + FINGER_TURN[f]) * DEG;
                    to = axis * static_cast<float>(std::cos(angle)) + inward * static_cast<float>(std::sin(angle));
                }
                const size_t at = size_t(15 * side + 3 * f + j);
                // `to` is in the hand's frame, while a pose rotation is relative to the joint
                // before. Undoing `prev` first keeps the earlier bends from being counted twice.
                const Quat q = Quat::shortest_arc(normalized(segment), prev.conjugate().rotate(to)).normalized();
                out.clenched[at] = q;
                out.spread[at] = j == 0 ? Quat::axis_angle(inward, static_cast<float>(s * FAN[f])) : Quat{};
                prev = (prev * q).normalized();
                p = p + to * length(segment);
            }
        }
    }
    out.ready = true;
    return true;
}

void Rig::finger_pose(Skeleton& sk, int side, int finger, double amount, double fan) {
    if (side < 0 || side > 1 || finger < 0 || finger > 4) return;
    if (!std::isfinite(amount)) amount = 0;
    if (!std::isfinite(fan)) fan = 0;
    const Fingers& fs = fingers();
    const size_t i = size_t(15 * side + 3 * finger);
    const int first = ARMS[size_t(side)] + 3 + 3 * finger;
    for (int j = 0; j < 3; ++j) {
        const double delay = LAG[size_t(finger)] + 0.035 * j;
        // The delays close the fist from the little finger: at amount 0.5 its knuckle has bent
        // about 0.54, the thumb's about 0.34.
        const double bend = smooth(delay, 0.955 + 0.018 * j, amount);
        Quat q = slerp(Quat{}, fs.clenched[i + size_t(j)], static_cast<float>(bend));
        // The fan fades as the knuckle bends, so a full fist has no splay.
        if (j == 0) q = slerp(Quat{}, fs.spread[i], static_cast<float>(fan * (1 - bend))) * q;
        sk.set_pose_rotation(first + j, q.normalized());
    }
}

double Rig::grip(const ActorRecord& a, int side) {
    side = std::clamp(side, 0, 1);
    if (a.compact) return side == 0 ? a.grip.x : a.grip.y;
    return a.face ? a.face->morph_weight(GRIP[size_t(side)]) : 0.0;
}

void Rig::set_grip(ActorRecord& a, int side, double value) {
    // A non-finite value is dropped and the hand keeps its last grip, so it cannot spread into the
    // joint rotations.
    if (side < 0 || side > 1 || !std::isfinite(value)) return;
    if (a.compact) {
        (side == 0 ? a.grip.x : a.grip.y) = static_cast<float>(value);
    } else if (a.face) {
        a.face->set_morph_weight(GRIP[size_t(side)], static_cast<float>(value));
    }
}

void Rig::hands(ActorRecord& a, double clock) {
    if (!a.sk) return;
    Skeleton& sk = a.sk->skeleton;
    if (!std::isfinite(clock)) clock = 0;
    for (int side = 0; side < 2; ++side) {
        const double amount = std::clamp(grip(a, side), 0.0, 1.0);
        for (int d = 0; d < 5; ++d) {
            const double flutter = 0.026 * std::sin(a.offset + 2.8 * clock + 0.68 * d + side);
            // Leaving the flutter aside, the fan falls from 0.92 on an open hand to 0 at a grip of
            // 0.575.
            const double fan = std::clamp(0.92 - 1.6 * amount + flutter, 0.0, 1.0);
            const double point = d == 1 ? a.point.value_or(0.0) : 0.0;
            // Flutter is scaled by the openness, so a closed fist keeps still. A `point` of 1
            // removes the index finger's curl while the others keep the grip.
            finger_pose(sk, side, d, (amount + flutter * (1 - amount)) * (1 - point), fan);
        }
    }
}

}  // namespace zarvo
