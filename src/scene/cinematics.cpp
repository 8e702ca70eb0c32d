// The Field's scripted shots: the kick-off intro with its close-up and fist gesture, the
// establishing shot before it, the goal camera and the shooting drill's follow camera.
#include <algorithm>
#include <cmath>

#include "figures/facial_motion.h"
#include "figures/locomotion.h"
#include "figures/rig.h"
#include "scene/field.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

constexpr double CLOSE_UP = 1.75;  // s of the intro's close-up
constexpr double RUN = 2.86;       // s of the run-in

float ss(double a, double b, double t) {
    return smoothstep(float(a), float(b), float(t));
}

Vec3 unit(Vec3 v) {
    return normalized(v);
}

// The pose rotations of the right upper arm, forearm and hand at the height of the fist gesture.
struct Gesture {
    Quat upper, forearm, hand;
};

const Gesture& gesture() {
    static const Gesture g = [] {
        const Vec3 h = unit({-0.64f, -0.766f, 0});
        const Quat A = Quat::shortest_arc(h, unit({-0.256f, -0.95f, 0.32f}));
        const Vec3 d = unit({0.62f, 0.72f, 0.165f});
        const Vec3 s = unit(cross(unit({-0.33f, -0.1f, 0.93f}), d));
        const Vec3 p = unit({0.766f, -0.64f, 0});
        // F maps h to d, p to s × d and z to s: the target frame times the source frame's inverse.
        const Basis to{d, cross(s, d), s};
        const Basis from{h, p, {0, 0, 1}};
        const Quat F = (to * from.transposed()).rotation().normalized();
        const Quat G = (Quat::shortest_arc(d, unit({0.53f, 0.7f, 0.35f})) * F).normalized();
        // The gesture is authored for an arm that hangs 50° out from the body (along h) at
        // rest; ours hangs straight down. R turns that rest frame into ours, and each
        // rotation is carried over so that every bone ends up facing the same way.
        const Quat R = Quat::shortest_arc(h, {0, -1, 0});
        const Quat Ri = R.conjugate();
        return Gesture{(A * Ri).normalized(), (R * A.conjugate() * G * Ri).normalized(),
                       (R * G.conjugate() * F * Ri).normalized()};
    }();
    return g;
}

// The goal camera stays this far on the pitch side of both goal lines, so that it never
// stands in a goal, against a post or behind the net.
constexpr float GOAL_LINE_CLEARANCE = 0.4f;  // m

// The goal camera's angle on its orbit of `radius` about `centre` (the camera at
// centre + radius × (sin a, ·, cos a)): `angle` itself when the camera stands on the pitch
// side there; else the nearer end, on either side, of the stretch of the orbit behind the
// goal line. That stretch is centred on the line's normal; of its two ends the one nearer
// to `middle` (an angle fixed for the celebration) is taken, so the camera keeps to one
// side of the goal for the whole celebration instead of jumping across it. NaN when the
// whole orbit lies behind the line.
float clear_orbit(const Match& m, Vec3 centre, float radius, float angle, float middle) {
    const float limit = float(m.w) - GOAL_LINE_CLEARANCE;
    const float x = centre.x + radius * std::sin(angle);
    if (std::fabs(x) <= limit || radius <= 0) return angle;
    // Behind the line of the end d where cos(a − normal) > q.
    const float d = x > 0 ? 1.0f : -1.0f, normal = d * PI / 2;
    const float q = (limit - d * centre.x) / radius;
    if (q <= -1) return NAN;
    const float half = std::acos(std::min(q, 1.0f));
    const float a = normal + half, b = normal - half;
    return std::fabs(std::remainder(a - middle, 2 * PI)) <= std::fabs(std::remainder(b - middle, 2 * PI)) ? a : b;
}

}  // namespace

void Field::opening(double time, double dt) {
    if (!sim) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (!std::isfinite(time)) time = 0;
    clock += dt;
    sponsor.update(clock);
    if (last_rain != sim->rainy) change_weather();
    if (lens) lens->far_enabled = false;
    sponsor.establishing(*camera, time + Sponsor::OPENING);
    if (rain) rain->position = camera->position + Vec3{0, 9, 0};
    if (spray) {
        spray->emitting = sim->rainy;
        if (spray->emitting) place_spray();
    }
}

void Field::intro(double time, double dt) {
    if (!std::isfinite(time)) return;
    if (time < 0) {
        opening(time, dt);
        return;
    }
    if (!sim || sim->n <= 0) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const int n = sim->n;
    if (int(athletes.size()) < n || !athletes[size_t(n - 1)].root) return;
    ActorRecord& a = athletes[size_t(n - 1)];
    if (time < CLOSE_UP) {
        presentation(a, time, dt);
        return;
    }
    const double t = time - CLOSE_UP;
    const double u = std::clamp(t / RUN, 0.0, 1.0);
    const double z = std::clamp((u - 0.76) / 0.24, 0.0, 1.0);
    // Constant pace for the first 76 % of the run, then easing to rest with zero speed.
    const double left = 1 - (std::min(u, 0.76) + 0.24 * (z - z * z * z + z * z * z * z / 2)) / 0.88;
    const bool five = n == 5;
    const float x = float(-0.6 - (five ? 8.2 : 11.5) * left);
    const Vec3 root{x, 0, float(0.25 * std::sin(2 * PI * u))};
    a.root->position = root;
    a.root->rotation = Quat::axis_angle({0, 1, 0}, PI / 2);
    const double speed = (five ? 3.25 : 4.55) * (1 - ss(0.76, 1.0, u));
    if (t < 0.05) {
        a.weight = 1;
        a.pace = speed;
        a.yaw = PI / 2;
    }
    // Team-mates on the run-in line step aside and come back.
    const float aside = 3.4f * (1 - ss(2.55, 3.6, t));
    for (int k = 0; k <= n - 2 && k < int(sim->players.size()) && k < int(athletes.size()); ++k) {
        const PlayerState& p = sim->players[size_t(k)];
        if (!athletes[size_t(k)].root || std::fabs(p.p.y) >= 1.5 || p.p.x <= -14) continue;
        athletes[size_t(k)].root->position.z -= aside;
    }
    a.mood = speed > 2 ? FacialMotion::STRAIN : FacialMotion::CONCENTRATE;
    a.aim = {0.025f, -0.2f};

    // Camera: from head height just ahead of the runner into an orbit, then the broadcast view.
    const float sweep = ss(0, 2.7, t), zoom = ss(2.46, 3.65, t), reveal = ss(0.02, 1.16, t);
    const float angle = lerp(0.44f, 1.66f, sweep);
    const Vec3 wide{3.67f * std::cos(angle), 0.6f + 0.61f * sweep, 3.67f * std::sin(angle)};
    const Vec3 close = root + lerp(Vec3{1.44f, 1.45f, 0.39f}, wide, reveal);
    const Vec3 look = root + lerp(Vec3{0.13f, 1.35f, 0}, Vec3{0.19f, 0.92f, 0}, reveal);
    const Vec3 broadcast = camera->position;
    camera->position = lerp(close, broadcast, zoom);
    camera->look_at(lerp(look, focus, zoom));

    if (a.sk) Locomotion::pose(a, host(), speed, dt, 0, 0);

    // The ball, nudged ahead with each stride, at rest 0.6 m ahead of him on the centre spot.
    const double touch = std::fmod(std::fmod(a.cycle - 0.34, 1.0) + 1.0, 1.0);
    const double bob = 4 * touch * (1 - touch) * (1 - u);
    const float scale = lerp(0.74f, 1.0f, ss(2.36, 3.65, t));
    const float ahead = lerp(float(0.56 + 0.39 * bob), 0.6f, ss(0.73, 1.0, u));
    // Never into the lawn: the centre stays a radius (0.16 at scale 1) above the ground.
    const float height = std::max(float(0.12 + 0.08 * bob), 0.16f * scale);
    pelota->position = root + Vec3{ahead, height, float(0.088 + 0.026 * std::sin(8 * u))};
    pelota->scale = {scale, scale, scale};
    pelota->rotation = Quat::axis_angle({0, 0, 1}, -pelota->position.x / 0.118f);
    if (shadow) shadow->position = {pelota->position.x, 0.021f, pelota->position.z};
}

void Field::presentation(ActorRecord& a, double t, double dt) {
    if (!a.root) return;
    if (!std::isfinite(t)) t = 0;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    a.root->position = {-0.6f, 0, 0};
    a.root->rotation = Quat::axis_angle({0, 1, 0}, 1.235f);
    const Vec3 head = a.root->position + Vec3{0, 1.451f * height_scale(a), 0};
    // A slow push-in from 1.148 m to 1.024 m in front of the face.
    const float reach = 1.148f - 0.124f * ss(0, CLOSE_UP, t);
    camera->position = head + Vec3{0.878f, 0, 0.479f} * reach + Vec3{0, 0.033f, 0};
    camera->look_at(head);
    if (rain) rain->position = head + Vec3{0, 9, 0};

    a.mood = FacialMotion::CONCENTRATE;
    a.aim = {0.069f, lerp(-0.215f, 0.038f, ss(0.13, 0.56, t))};
    if (!a.sk) return;
    Locomotion::pose(a, host(), 0, dt, 0, 0);

    const float g = ss(0.02, 0.84, t) * (1 - ss(1.28, 1.82, t));
    Rig::set_grip(a, 1, 0.1 + 0.9 * ss(0, 0.49, t) * (1 - ss(1.34, 1.78, t)));
    Skeleton& sk = a.sk->skeleton;
    const Gesture& fist = gesture();
    sk.set_pose_rotation(23, fist.upper);
    sk.set_pose_rotation(24, slerp(sk.pose_rotation(24), fist.forearm, g));
    sk.set_pose_rotation(25, slerp(Quat{}, fist.hand, g));
    const float tf = float(t);
    sk.set_pose_rotation(3, Quat::euler({0.058f - 0.153f * ss(0.1, 0.81, t) + 0.017f * std::sin(4 * tf),
                                         -0.004f + 0.129f * std::sin(2 * tf), -0.019f}));
    sk.set_pose_rotation(2, Quat::euler({0.013f * std::sin(6 * tf), 0.108f, -0.024f}));
    fit_details(a);
}

void Field::training_camera(int idx) {
    if (!sim || idx < 0 || idx >= int(athletes.size()) || !athletes[size_t(idx)].root) return;
    const Vec3 r = athletes[size_t(idx)].root->position;
    const float swing = smoothstep(0.75f, 6.9f, distance(r, pelota->position));
    pelota->scale = {0.74f, 0.74f, 0.74f};
    pelota->position.y = float(sim->height) + 0.008f;
    const Vec3 ball = pelota->position;
    camera->position = lerp(r + Vec3{-1.77f, 0.9f, 3.17f}, ball + Vec3{-5.2f, 2.5f, 3.5f}, swing);
    camera->look_at(lerp(r + Vec3{0.36f, 0.9f, 0}, ball + Vec3{1.7f, 0.23f, 0}, swing));
}

void Field::celebrate() {
    const int s = joy.scorer;
    if (s < 0 || s >= int(athletes.size()) || !athletes[size_t(s)].root) return;
    const ActorRecord& a = athletes[size_t(s)];
    const float t = joy.time, k = height_scale(a);
    const float T = float(Match::GOAL_TIME);
    const int style = joy.style;
    const float group = smoothstep(1.73f, 3.0f, t);
    const float solo = Celebration::pulse(t, 0, 0.54f, 2.28f);
    const float lift = joy.jump_height();
    const bool wide = style == Celebration::WINGS || style == Celebration::BOW || style == Celebration::LEAP ||
                      style == Celebration::DANCE;
    float height = (1.27f + 0.238f * smoothstep(0, 0.63f, t) - 0.107f * group) * k;
    float rise = 0;
    if (style == Celebration::SKY) {
        rise = 0.162f;
    } else if (style == Celebration::LEAP || style == Celebration::DANCE) {
        rise = -0.34f;
    } else if (wide) {
        rise = -0.122f;
    }
    height += 0.71f * lift + rise * solo;
    if (joy.ending == Celebration::SALUTE) height += 0.161f * Celebration::pulse(t, 3.25f, 4.03f, 7.7f);
    const Vec3 centre = a.root->position + Vec3{0, height, 0};
    const float angle = joy.camera_yaw + 0.59f * smoothstep(0, T, t) + 0.81f * smoothstep(6.0f, 10.0f, t) +
                        joy.strong * (style == Celebration::CROWD ? 0.17f : -0.12f) * solo;
    float back = 0;
    switch (style) {
        case Celebration::LEAP: back = 1.67f; break;
        case Celebration::DANCE: back = 1.27f; break;
        case Celebration::WINGS:
        case Celebration::BOW: back = 0.71f; break;
        case Celebration::SKY: back = 0.36f; break;
        default: break;
    }
    const float dist = 2.56f - 0.8f * smoothstep(0, 0.68f, t) + 0.72f * smoothstep(0.89f, 1.98f, t) -
                       0.39f * smoothstep(3.1f, T, t) + back * solo + 1.12f * lift + 1.64f * smoothstep(6.25f, 9.93f, t);
    const float reach = dist * k;
    float turn = angle;
    if (sim) {
        // Out of the goal: along the orbit to the pitch side of the goal line.
        const float clear = clear_orbit(*sim, centre, reach, angle, joy.camera_yaw + 0.59f / 2);
        if (std::isfinite(clear)) turn = clear;
    }
    camera->position = centre + Vec3{std::sin(turn), -0.06f + 0.155f * group, std::cos(turn)} * reach;
    if (sim && std::fabs(camera->position.x) > float(sim->w) - GOAL_LINE_CLEARANCE) {
        // No place on the orbit in front of the line (the scorer deep behind it): straight out.
        camera->position.x = std::copysign(float(sim->w) - GOAL_LINE_CLEARANCE, camera->position.x);
    }
    camera->look_at(centre);
    if (lens) {
        lens->far_enabled = true;
        lens->far_distance = 4.1f;
    }
}

}  // namespace zarvo
