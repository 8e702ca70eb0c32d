/*
 * Builds one figure's pose for a frame in layers, each laid over the result of the one before.
 * Locomotion::pose first runs the idle or walk clip, then retarget blends captured run and strike
 * frames into the body bones, and small turns of spine, chest, neck and head are multiplied on
 * last. That order matters, because retarget and defensive_steps pull rotations towards absolute
 * targets and would weaken or wipe turns made earlier. The ActorRecord carries the eased state
 * between calls (pace, lean, weight, cycle, stride, yaw, remaining), so dt must be the time since
 * the same figure's previous pose.
 */
#include "figures/locomotion.h"

#include <algorithm>
#include <cmath>

#include "engine/render/animation_player.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/node3d.h"
#include "engine/render/skeleton.h"
#include "engine/render/skinned_model.h"
#include "figures/facial_motion.h"
#include "figures/figure_host.h"
#include "figures/rig.h"
#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr double TAU = 6.28318530717958647692;
constexpr double HALF = 3.14159265358979323846;

double finite(double x) {
    return std::isfinite(x) ? x : 0.0;
}

// Eased step from 0 at e0 to 1 at e1, flat at both ends and clamped outside. A quarter of the way
// gives 0.156, halfway 0.5. The two edges must differ, since their distance is the divisor.
double smooth(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double mixd(double a, double b, double u) {
    return a + (b - a) * u;
}

// Brings an angle into -pi up to, but not including, pi. fmod keeps the sign of its input, hence
// the added turn for negatives; 3.5 becomes -2.78.
double wrap_angle(double a) {
    a = std::fmod(a + HALF, TAU);
    if (a < 0) a += TAU;
    return a - HALF;
}

Quat euler(double x, double y, double z) {
    return Quat::euler({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

// Multiplies a bone's rotation by E on the right (in the bone's own frame).
void turn_bone(Skeleton& sk, int bone, Quat e) {
    sk.set_pose_rotation(bone, (sk.pose_rotation(bone) * e).normalized());
}

double facing(const Node3D* root) {
    return root ? root->rotation.to_euler().y : 0.0;
}

// Normalized once on first use and then kept, so retarget does not rebuild the table for each
// figure and frame.
const std::vector<Quat>& running() {
    static const std::vector<Quat> r = Locomotion::rotations(Capture::RUN);
    return r;
}
const std::vector<Quat>& kicking() {
    static const std::vector<Quat> k = Locomotion::rotations(Capture::STRIKE);
    return k;
}

}  // namespace

// The frame rises as the timer runs down: a kick of 0.3167 s lands on frame 26, a larger value on
// an earlier one. The clamp holds the first or last pose for timers outside the captured span.
double Locomotion::strike_frame(double kick) {
    return std::clamp(26 + (0.3167 - kick) * Capture::HZ, 0.0, 64.0);
}

// Both envelopes are at full weight at frame 26, but the short strike enters later and leaves
// sooner. At frame 12 the full strike already has weight 1 while the short one is still at 0; they
// end at frames 64 and 48.
double Locomotion::strike_weight(double frame, bool short_strike) {
    const double u = frame / 2;
    if (short_strike) return smooth(6, 11, u) * (1 - smooth(14, 24, u));
    return smooth(0, 5, u) * (1 - smooth(21, 32, u));
}

void Locomotion::retarget(Skeleton& sk, bool run, double t, double weight) {
    const std::vector<Quat>& rots = run ? running() : kicking();
    const int n = run ? static_cast<int>(Capture::RUN.size()) : static_cast<int>(Capture::STRIKE.size());
    // RUN and STRIKE are arrays whose lengths may differ, so a lambda picks the row instead of a
    // shared reference.
    const auto& frames = [&](int f) -> const Capture::Frame& {
        return run ? Capture::RUN[size_t(f)] : Capture::STRIKE[size_t(f)];
    };
    if (!std::isfinite(t)) t = 0;
    weight = std::clamp(finite(weight), 0.0, 1.0);
    const double i = std::floor(t);
    // The double fmod wraps negative frames too: t = -0.25 floors to -1, which becomes the last
    // frame, blended 0.75 of the way to frame 0.
    const int left = static_cast<int>(std::fmod(std::fmod(i, n) + n, n));
    const int right = (left + 1) % n;
    const float k = static_cast<float>(t - i);
    Vec3 hips = sk.pose_position(bones::HIPS);
    const double h = mixd(frames(left)[0], frames(right)[0], k);
    // Entry 0 of a frame is the hip height. Only y is taken from the capture; x and z stay as the
    // earlier layers left them.
    hips.y = static_cast<float>(mixd(hips.y, h, weight));
    sk.set_pose_position(bones::HIPS, hips);
    for (size_t j = 0; j < 17; ++j) {
        Quat q = slerp(rots[size_t(left) * 17 + j], rots[size_t(right) * 17 + j], k);
        const int bone = Rig::BODY[j];
        // At practically full weight the old rotation is not read at all, and the captured one
        // simply replaces it.
        if (weight < 0.999) q = slerp(sk.pose_rotation(bone).normalized(), q, static_cast<float>(weight));
        sk.set_pose_rotation(bone, q);
    }
}

void Locomotion::defensive_steps(const ActorRecord& a, Skeleton& sk) {
    const double w = std::clamp(finite(a.shuffle), 0.0, 1.0);
    const double p = TAU * finite(a.cycle);
    Vec3 hips = sk.pose_position(bones::HIPS);
    // The hips rise from 0.905 to 0.923 twice per cycle, at the moments when one foot is at its
    // highest.
    hips.y = static_cast<float>(mixd(hips.y, 0.905 + 0.018 * std::fabs(std::sin(p)), w));
    hips.x += static_cast<float>(0.026 * w * std::sin(p));
    sk.set_pose_position(bones::HIPS, hips);
    for (int leg = 0; leg < 2; ++leg) {
        const double s = leg == 0 ? 1 : -1;
        // The legs use opposite signs of the same sine, so at most one foot is lifted at a time.
        const double lift = std::max(0.0, s * std::sin(p));
        const double swing = s * std::cos(p);
        const double knee = 0.49 + 0.32 * lift;
        const double bend = -0.53 * knee - 0.25 * swing * a.step_dir.y;
        const double open = 0.135 * s + 0.213 * swing * a.step_dir.x;
        const int thigh = Rig::LEGS[size_t(leg)];
        // The three pitches add up to zero, which keeps the sole level. With no lift and no
        // forward swing they are about -0.26, 0.49 and -0.23. The sideways opening of the thigh is
        // undone at the foot in the same way.
        const Quat targets[3] = {euler(bend, 0.095 * s, open), euler(knee, 0, 0), euler(-knee - bend, 0, -open)};
        for (int b = 0; b < 3; ++b)
            sk.set_pose_rotation(thigh + b, slerp(sk.pose_rotation(thigh + b).normalized(), targets[b], float(w)));
        const int arm = Rig::ARMS[size_t(leg)];
        sk.set_pose_rotation(arm, slerp(sk.pose_rotation(arm).normalized(),
                                        euler(-0.18 + 0.15 * swing, 0.11 * s, 0.48 * s), float(0.8 * w)));
    }
}

double Locomotion::floor_of(const Skeleton& sk) {
    // Start value above any expected sole, so it is also the largest result. Each foot is probed
    // at a point behind and one ahead of its bone, so a tilted foot is measured at its lower end.
    double floor = 2.0;
    for (int foot : Rig::FEET) {
        const Transform& t = sk.global_pose(foot);
        for (Vec3 probe : {Vec3{0, -0.085f, -0.06f}, Vec3{0, -0.083f, 0.15f}}) floor = std::min<double>(floor, t.xform(probe).y);
    }
    return floor;
}

void Locomotion::pose(ActorRecord& a, const FigureHost& host, double speed, double dt, double kick, double dive) {
    if (!a.sk) return;
    Skeleton& sk = a.sk->skeleton;
    speed = std::max(0.0, finite(speed));
    dt = std::max(0.0, finite(dt));
    kick = finite(kick);
    dive = finite(dive);
    if (!std::isfinite(a.cycle)) a.cycle = 0;
    const double clock = finite(host.clock());
    const double phase = clock + finite(a.offset);
    const bool rain = host.sim().rainy;

    // 1, 2. Index finger released; close-up test.
    a.point = 0.0;
    bool close = false;
    if (!host.compact() && a.root) {
        if (const Camera3D* cam = host.camera()) {
            // The clamp keeps the quality level inside the four entries read from BODY_LOD.
            const int level = std::clamp(host.quality(), 0, 3);
            close = distance(cam->global_position(), a.root->global_position()) < DetailLevels::BODY_LOD[size_t(level)] + 1;
        }
    }
    const double root_facing = facing(a.root);

    // 3. Near the camera: effort, grips, facial animation.
    if (close) {
        const double effort = std::max(smooth(1, 6, speed), smooth(0, 0.2, kick));
        if (a.skin) a.skin->set("exertion", static_cast<float>(effort));
        if (a.shirt) {
            a.shirt->set("drive", static_cast<float>(effort));
            a.shirt->set("stride", static_cast<float>(TAU * a.cycle));
        }
        if (a.face && !a.compact) {
            a.face->set_morph_weight(Rig::GRIP[0], static_cast<float>(0.09 + 0.31 * effort));
            a.face->set_morph_weight(Rig::GRIP[1], static_cast<float>(0.1 + 0.36 * smooth(1, 6, speed) +
                                                                       0.13 * smooth(0, 0.19, kick)));
        }
        // yaw still holds the facing of the previous call here and is replaced only after the bank
        // step. Wrapping the difference makes a step from 3.1 to -3.1 a turn of 0.08 rad rather
        // than -6.2.
        const double turn = std::clamp(wrap_angle(root_facing - a.yaw) / std::max(dt, 0.001), -6.0, 6.0);
        if (a.expression) a.expression->update(a, dt, a.mood, effort, a.aim, turn);
    }

    // 4, 5. Idle or walk clip.
    if (a.anim) {
        const bool walking = speed >= 0.35;
        const char* clip = walking ? "Walk" : "Idle";
        // play is called only when the clip changes, so a steady walk is not restarted each frame.
        if (a.anim->current() != clip) a.anim->play(clip, 0.14f);
        a.anim->speed_scale = walking ? static_cast<float>(std::clamp(speed / WALK_SPEED, 0.66, 1.72)) : 1.0f;
        // From 3.25 m/s the blend target is 1, so weight stays at 1 and retarget replaces the body
        // rotations and hip height below. The hips are zeroed because retarget would leave their x
        // and z alone.
        if (host.compact() && a.weight >= 1 && speed >= 3.25 && walking && a.anim->length() > 0) {
            a.anim->move(static_cast<float>(dt));
            sk.set_pose_position(bones::HIPS, {0, 0, 0});
        } else {
            a.anim->advance(static_cast<float>(dt));
        }
    }

    // 6. Upper arms back to their rest positions.
    for (int arm : Rig::ARMS) sk.set_pose_position(arm, sk.rest_position(arm));

    // 7 to 9. Lean, run blend, phase.
    const double accel = std::clamp((speed - a.pace) / std::max(dt, 0.001) * 0.008, -0.15, 0.2);
    a.lean = mixd(a.lean, accel, std::min(1.0, 9 * dt));
    a.pace = speed;
    const double target = smooth(1.65, 3.25, speed);
    // The run blend changes by at most 8 per second, so a full change takes at least an eighth of
    // a second.
    a.weight = a.weight + std::clamp(target - a.weight, -8 * dt, 8 * dt);
    // One cycle covers 2.64 m, so 5.28 m/s gives two cycles a second; the limits set the rate at
    // very low and high speeds.
    a.cycle = std::fmod(a.cycle + std::clamp(speed / 2.64, 0.83, 2.31) * dt, 1.0);
    if (a.cycle < 0) a.cycle += 1;

    // 10. The run cycle, sampled by phase.
    if (a.weight > 0.001) retarget(sk, true, a.cycle * static_cast<double>(Capture::RUN.size()), a.weight);

    // 11. The strike. The timer is remembered on every call, so a new kick is one that
    // starts after a call that saw no kick.
    if (kick > 0 && a.remaining <= 0) a.short_pass = short_strike(kick);
    a.remaining = kick;
    if (kick > 0) {
        const double f = strike_frame(kick);
        if (a.short_pass) {
            const double c = strike_weight(f, true);
            retarget(sk, false, f, c);
            turn_bone(sk, Rig::BODY[16], Quat::axis_angle({0, 1, 0}, static_cast<float>(-0.22 * c)));
        } else {
            retarget(sk, false, f, strike_weight(f, false));
        }
    }

    // 12, 13. Head position; side-steps.
    sk.set_pose_position(bones::HEAD, {0, 0.081f, 0.022f});
    // Skipped during a kick or dive, since it would pull the legs away from those poses.
    if (a.shuffle > 0.005 && kick <= 0 && dive <= 0) defensive_steps(a, sk);

    // 14. Bank into turns.
    const double turn = std::clamp(wrap_angle(root_facing - a.yaw) / std::max(dt, 0.001), -6.0, 6.0);
    a.yaw = root_facing;
    a.stride = mixd(a.stride, -0.043 * turn * std::min(speed / 5, 1.0), std::min(1.0, 8 * dt));

    // 15. Cloth and neck from the face, near the camera.
    if (close) {
        const double wave = std::sin(TAU * a.cycle) * a.weight;
        const double twist = std::clamp(2.6 * a.stride + 0.39 * wave + 0.07 * std::sin(2 * phase), -1.0, 1.0);
        const double drag = std::clamp(3.5 * a.lean - 0.076 * speed + 0.19 * wave, -1.0, 1.0);
        const double breath = std::sin(2.27 * phase + 0.21 * speed);
        // An exponential ease gives the same motion at different frame rates. At 60 frames a
        // second the cloth closes about 18% of the gap per frame when dry and 12% in rain.
        const double f = 1 - std::exp(-dt * (rain ? 8.0 : 12.0));
        a.fabric = {static_cast<float>(mixd(a.fabric.x, twist, f)), static_cast<float>(mixd(a.fabric.y, drag, f)),
                    static_cast<float>(mixd(a.fabric.z, breath, f))};
        if (a.shirt) a.shirt->set("cloth_motion", a.fabric);
        if (a.expression) {
            const Vec3 n = a.expression->neck;
            turn_bone(sk, bones::HEAD, euler(n.x, n.y, n.z));
        }
    }

    // 16. Spine: lean, drive, tracking, bank.
    const double drive = smooth(1.7, 6, speed) * (1 - smooth(0, 0.12, kick));
    turn_bone(sk, bones::SPINE,
              euler(a.lean + 0.089 * drive + 0.1 * a.shuffle, 0.038 * drive * std::sin(TAU * a.cycle) + 0.24 * a.tracking,
                    a.stride));

    // 17. Rest sway.
    const double rest = (1 - smooth(0.2, 2.3, speed)) * (1 - smooth(0, 0.08, kick));
    if (rest > 0) {
        const double b = std::sin(2.27 * phase);
        const double shift = std::sin(1.49 * phase) * rest;
        Vec3 hips = sk.pose_position(bones::HIPS);
        hips.x += static_cast<float>(0.012 * shift);
        hips.y += static_cast<float>(0.002 * b * rest);
        sk.set_pose_position(bones::HIPS, hips);
        turn_bone(sk, bones::CHEST, euler(0.016 * b * rest, 0.043 * shift, -0.018 * shift));
    }

    // 18. Neck.
    turn_bone(sk, bones::NECK,
              euler(0.056 + 0.097 * drive + 0.022 * rest * std::sin(2.3 * phase),
                    0.041 * turn + 0.103 * rest * std::sin(1.4 * phase) + 0.65 * a.tracking, -0.43 * a.stride));

    // 19, 20. Model offsets; feet on the ground unless diving.
    if (a.model) {
        a.model->position.x = 0;
        a.model->position.y = 0;
        if (dive <= 0) {
            const double floor = floor_of(sk);
            const double plant = 1 - std::max(a.weight, smooth(0, 0.09, kick));
            // Moves the model so the lowest sole sits at 0.006. A floor of 0.03 lowers a standing
            // figure by 0.024, but at full run or well into a kick plant is 0 and no lowering is
            // allowed, which keeps airborne moments. Sunken feet are still raised, by up to 0.07.
            a.model->position.y = static_cast<float>(std::clamp(0.006 - floor, -0.04 * plant, 0.07));
        }
    }
}

}  // namespace zarvo
