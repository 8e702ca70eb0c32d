/*
 * Lays contact poses over whatever pose the skeleton already holds, pulling joint rotations and
 * the hip position toward targets by a weight. The ready stance, save, slide and fall each turn an
 * amount or a clock into smooth envelopes, pose hips, trunk and legs from them, and pass the arms
 * to the solver callback if there is one. A ground clamp comes last, because it reads global joint
 * positions and has to see the finished pose. Nothing is remembered between calls: the result
 * lives in the skeleton and, for a save, also in the model's x position.
 */
#include "figures/contact_pose.h"

#include <algorithm>
#include <cmath>

#include "engine/render/skinned_model.h"
#include "figures/figure_host.h"
#include "figures/pose_math.h"
#include "figures/rig.h"
#include "simulation/goalkeeping.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {

namespace {

constexpr int HIPS = 0, SPINE = 1, CHEST = 2, NECK = 3, HEAD = 4;

float flerp(float p, float q, float w) {
    return p + (q - p) * w;
}

float sgn(double v) {
    // Zero counts as positive, so callers always get a side of exactly 1 or -1 and may compare it
    // with ==.
    return v < 0 ? -1.0f : 1.0f;
}

}  // namespace

float ContactPose::ready_amount(float d, float w) {
    // With w = 50 the stance is full up to 15 m from the ball and gone from 36 m.
    return 1 - sstep(0.3f * w, 0.72f * w, d);
}

void ContactPose::blend(Skeleton& sk, int j, Vec3 angles, float weight) {
    // Written as !(weight > 0) so that a NaN weight is refused too; it would otherwise end up in
    // the stored rotation.
    if (!sk.valid(j) || !(weight > 0)) return;
    const Quat q0 = sk.pose_rotation(j).normalized();
    // Starts from the joint's current rotation, so layers compound: two calls at 0.5 leave about a
    // quarter of the way to the original pose. The cap at 1 keeps slerp from running past the
    // target.
    sk.set_pose_rotation(j, slerp(q0, Quat::euler(angles), std::min(weight, 1.0f)).normalized());
}

void ContactPose::pelvis(Skeleton& sk, Vec3 pos, float weight) {
    if (!sk.valid(HIPS) || !(weight > 0)) return;
    sk.set_pose_position(HIPS, lerp(sk.pose_position(HIPS), pos, std::min(weight, 1.0f)));
}

void ContactPose::legs(Skeleton& sk, int k, float s, float bend, float knee, float open, float weight) {
    // Thigh, knee and ankle are consecutive joints from j. A k other than 0 selects the second
    // leg.
    const int j = Rig::LEGS[size_t(k == 0 ? 0 : 1)];
    blend(sk, j, {bend, 0.095f * s, s * open}, weight);
    blend(sk, j + 1, {knee, 0, 0}, weight);
    // The ankle cancels the thigh and knee pitch to keep the sole level: bend -0.38 with knee 0.72
    // gives -0.34, and the three sum to 0. The clamp stops the foot from bending too far in deep
    // poses, where the sole then tilts.
    blend(sk, j + 2, {clampf(-knee - bend, -0.48f, 0.61f), 0, -0.64f * s * open}, weight);
}

float ContactPose::lowest(const Skeleton& sk, bool arms) {
    // Without hips there is nothing to lift, so the answer is a height that ground() takes as
    // clear.
    if (!sk.valid(HIPS)) return 1;
    float low = sk.pose_position(HIPS).y - 0.125f;
    // Sole points behind and ahead of the ankle, then one on each side of the boot, in the foot's
    // own frame. They are transformed with the foot, so a tilted boot is measured at its real
    // lowest edge.
    static constexpr Vec3 BOOT[4] = {{0, -0.082f, -0.046f}, {0, -0.083f, 0.148f}, {0.046f, -0.04f, 0}, {-0.046f, -0.04f, 0}};
    for (int leg : Rig::LEGS) {
        // The last joint of the chain stands for the whole limb: if it is missing, the thigh and
        // knee are not counted either.
        if (!sk.valid(leg + 2)) continue;
        low = std::min(low, sk.global_pose(leg).origin.y - 0.105f);
        low = std::min(low, sk.global_pose(leg + 1).origin.y - 0.081f);
        const Transform& foot = sk.global_pose(leg + 2);
        for (Vec3 p : BOOT) low = std::min(low, foot.xform(p).y);
    }
    if (arms) {
        for (int j : Rig::ARMS) {
            if (!sk.valid(j + 2)) continue;
            low = std::min(low, sk.global_pose(j).origin.y - 0.073f);
            low = std::min(low, sk.global_pose(j + 1).origin.y - 0.049f);
            low = std::min(low, sk.global_pose(j + 2).origin.y - 0.025f);
        }
        if (sk.valid(HEAD)) low = std::min(low, sk.global_pose(HEAD).origin.y - 0.098f);
    }
    return low;
}

float ContactPose::ground(Skeleton& sk, bool arms) {
    const float low = lowest(sk, arms);
    // Only ever lifts. A low of -0.03 raises the hips by 0.031, while a figure in the air stays
    // where it is.
    if (low < 0.001f && sk.valid(HIPS)) {
        Vec3 p = sk.pose_position(HIPS);
        p.y += 0.001f - low;
        sk.set_pose_position(HIPS, p);
    }
    return low;
}

void ContactPose::ready(ActorRecord& a, ArmFn solver, float amount) {
    // The negated test also turns away a NaN amount.
    if (!a.sk || !(amount >= 0.01f)) return;
    amount = std::min(amount, 1.0f);
    Skeleton& sk = a.sk->skeleton;
    // The trunk and arms keep the full amount, but hips and legs use g, which fades with pace so
    // that the running stride shows through.
    const float g = amount * (1 - sstep(0.54f, 3.0f, float(a.pace)));
    pelvis(sk, {0, 0.886f, 0}, g);
    blend(sk, SPINE, {0.235f, 0, 0}, amount);
    blend(sk, NECK, {-0.19f, 0, 0}, amount);
    for (int k = 0; k < 2; ++k) {
        const float s = k == 0 ? 1.0f : -1.0f;
        legs(sk, k, s, -0.38f, 0.72f, 0.198f, g);
        if (solver) {
            solver(a, s, {.wrist = {0.367f * s, -0.218f, 0.305f}, .pole = {0.55f * s, -0.52f, -0.79f}, .clavicle = {},
                          .mix = amount, .grip = 0.105f, .roll = 0.34f, .curl = 0.046f});
        }
    }
    // Once the legs have nearly let go, their height belongs to the locomotion pose and is not
    // clamped here.
    if (g > 0.05f) ground(sk, false);
}

void ContactPose::keeper(ActorRecord& a, const PlayerState& p, ArmFn solver) {
    if (!a.sk || !p.save) return;
    Skeleton& sk = a.sk->skeleton;
    const SaveRecord& r = *p.save;
    // t is 0 when the hands meet the ball: it runs from -prep through the approach and up to e at
    // the end. sigma weighs the sideways dive against the standing or kneeling save.
    const float t = float(r.t), prep = float(r.prep), x = float(r.x), y = float(r.y), sigma = float(r.side),
                e = float(r.end);
    const float s = sgn(p.dive_dir);
    // A single non-finite value would spread through the envelopes into nearly every joint, so the
    // layer is skipped whole.
    if (!std::isfinite(t) || !std::isfinite(prep) || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(sigma) || !std::isfinite(e))
        return;
    const float reach = sstep(-prep, 0, t);
    const float load = std::sin(PI * reach);
    const float impact = sstep(0, 0.32f, t);
    const float rise = sstep(0.35f, e - 0.24f, t);
    // Fades in over the first 78% of the approach and out over the last 0.24 s. With prep = 0.5
    // the pose is at full weight from t = -0.11.
    const float weight = sstep(-prep, -0.22f * prep, t) * (1 - sstep(e - 0.24f, e, t));
    const float low = (1 - sstep(0.22f, 1.02f, y)) * (1 - sigma);
    const float high = sstep(1.52f, 2.32f, y);
    const float air = reach * (1 - impact);
    const float dive = sigma * reach * (1 - rise);
    const float kneel = low * reach * (1 - sstep(0.12f, e - 0.22f, t));
    const float push = std::sin(PI * rise);
    // Lower balls ask for a flatter body: y = 1 gives 0.68 rad, y = 2 is held at 0.25. On impact
    // the roll goes to 1.38 whatever the height, so the keeper lands on his side.
    const float lean = clampf(1.4f - 0.72f * y, 0.25f, 1.43f);
    const float roll = -s * dive * flerp(lean, 1.38f, impact);
    const float drop = sigma * (1 - sstep(0.18f, 1.26f, y));
    const float brace = sigma * sstep(0.21f, 0.53f, t) * (1 - sstep(0.53f, 0.96f, rise));
    const float support = sigma * sstep(0.16f, 0.38f, t) * (1 - sstep(0.78f, 1.0f, rise));
    const float close = sstep(-0.065f, 0.125f, t);
    // Final sideways displacement. The hips hold it after impact; as weight falls, the model's x
    // takes over the rest. With a shift of 2 and weight 0.25, the hips give 0.5 and the model 1.5,
    // so the keeper doesn't slide back. The rise factor there keeps the model still while the pose
    // is fading in.
    const float shift = float(Keeper::shift(r));

    // 1. The pelvis.
    const float Y = 0.894f - 0.119f * load + (0.395f * high + 0.126f * sigma - 0.54f * drop) * air -
                    0.635f * sigma * impact * (1 - rise) - 0.463f * kneel - 0.18f * push;
    // The tilted body covers part of the distance itself: for x = 2 and lean 0.68 it spans about
    // 0.5, leaving the hips 1.5 to travel. The max keeps a near ball from pulling them the wrong
    // way.
    float X = s * std::max(0.0f, std::fabs(x) - 0.79f * std::sin(lean)) * sigma * reach;
    X = flerp(X, shift, impact);
    X += x * (1 - sigma) * 0.64f * reach * (1 - rise);
    pelvis(sk, {X, Y, -0.083f * kneel}, weight);
    // 2. The body.
    blend(sk, HIPS, {0.065f * kneel, 0, roll}, weight);
    blend(sk, SPINE, {0.18f + 0.21f * load + 0.625f * kneel + 0.32f * push, -0.18f * s * dive, -0.09f * s * dive},
          weight);
    blend(sk, CHEST, {0.086f * kneel - 0.117f * high * air, 0, 0}, weight);
    blend(sk, NECK, {-0.165f - 0.32f * kneel - 0.13f * push, 0.25f * s * dive, 0.23f * s * dive}, weight);
    // 3. The legs.
    for (int k = 0; k < 2; ++k) {
        const float sk_ = k == 0 ? 1.0f : -1.0f;
        // 1 for the leg on the dive side, 0 for the other; it splits the thighs and folds the
        // knees unequally.
        const float lead = sk_ == s ? 1.0f : 0.0f;
        const float split = dive * (lead - 0.5f);
        const float knee = 0.73f + 0.29f * load - 0.51f * air * (1 - low) + kneel * (1.36f + 0.41f * lead) +
                           0.51f * push + 0.39f * dive * (1 - lead) + brace * (0.68f + 0.22f * lead);
        const float bend = -0.5f * knee - 0.19f * push - 0.59f * split - 0.44f * kneel * lead - 0.37f * brace * lead;
        const float open = 0.175f + 0.14f * load + 0.16f * kneel - 0.155f * dive + 0.15f * brace;
        legs(sk, k, sk_, bend, knee, open, weight);
    }
    // 4. The body lowered onto the ground on landing.
    if (support > 0.001f) {
        // ground() can only lift, so this step does the lowering: it takes the lowest knee or boot
        // point and drops the hips by that gap times support. The clamp that follows undoes any
        // excess.
        float F = 2.0f;
        for (int leg : Rig::LEGS) {
            if (!sk.valid(leg + 2)) continue;
            F = std::min(F, sk.global_pose(leg + 1).origin.y - 0.081f);
            F = std::min(F, sk.global_pose(leg + 2).xform({0, -0.082f, 0.115f}).y);
        }
        Vec3 hp = sk.pose_position(HIPS);
        hp.y -= std::max(0.0f, F) * support;
        sk.set_pose_position(HIPS, hp);
    }
    // 5.
    ground(sk, false);
    // 6. The ball point in the keeper's frame, pushed off the gloves when not caught.
    const Vec3d lb = Keeper::local_ball(r);
    Vec3 c{float(lb.x), float(lb.y), float(lb.z)};
    const bool caught = r.result == 1;
    // A ball that is not held swings the hand target outward, up and forward after contact; the
    // sine brings the offset back to 0 when impact reaches 1.
    if (!caught && t > 0) c += Vec3{0.21f * s * sigma, 0.14f, 0.127f} * std::sin(PI * impact);
    // 7. The model stands at the landing spot as the pose lets go.
    if (a.model) a.model->position.x = shift * (1 - weight) * rise * a.model->scale.x;
    // 8. The ball in the chest frame.
    Vec3 ball = c;
    if (a.model) {
        const Vec3 sc = a.model->scale;
        // Undoes the model's offset and scale before entering the chest frame. This has to follow
        // the change of position.x, or the hands would miss the ball by that offset.
        ball = c - a.model->position;
        ball = {sc.x != 0 ? ball.x / sc.x : ball.x, sc.y != 0 ? ball.y / sc.y : ball.y, sc.z != 0 ? ball.z / sc.z : ball.z};
    }
    if (sk.valid(CHEST)) ball = sk.global_pose(CHEST).inverse().xform(ball);
    // 9. The hands on the ball.
    if (solver) {
        for (int k = 0; k < 2; ++k) {
            const float h = k == 0 ? 1.0f : -1.0f;
            const float lead = h == s ? 1.0f : 0.0f;
            // Each wrist closes from 0.226 to 0.162 beside the ball as reach goes from 0 to 1.
            Vec3 wrist = ball + Vec3{h * (0.162f + 0.064f * (1 - reach)), -0.059f + 0.044f * kneel, -0.077f};
            if (!caught) wrist += Vec3{0.19f * h, -0.12f, 0.025f} * impact;
            solver(a, h,
                   {.wrist = wrist, .pole = {0.85f * h, -0.82f - 0.13f * lead, -0.43f},
                    .clavicle = {-0.014f * h, 0.034f * high * air, 0.044f * reach}, .mix = weight,
                    .grip = caught ? 0.042f + 0.26f * close : 0.042f + 0.063f * close, .roll = 0.14f, .curl = 0.105f,
                    .palm_normal = normalized(Vec3{-0.8f * h, 0.17f + 0.45f * kneel, 0.54f}), .contact = reach});
        }
    }
    // 10.
    ground(sk, true);
}

void ContactPose::slide(ActorRecord& a, float t, ArmFn solver) {
    if (!a.sk || !std::isfinite(t)) return;
    Skeleton& sk = a.sk->skeleton;
    // Turns time left into progress: 0.5 s left is 0, 0.25 s is 0.5 and none left is 1.
    const float u = clampf(1 - 2 * t, 0, 1);
    const float w = sstep(0, 0.31f, u) * (1 - sstep(0.48f, 1, u));
    // Exactly 0 at the end, since the sine of a float pi leaves a small remainder.
    const float plant = u >= 1 ? 0.0f : std::sin(PI * u);
    pelvis(sk, {0, 0.933f - 0.674f * w, 0}, plant);
    blend(sk, HIPS, {-0.15f, 0, 0.18f}, w);
    blend(sk, SPINE, {-0.32f, 0.16f, 0.11f}, w);
    blend(sk, NECK, {0.37f, 0, 0}, w);
    // The left knee stays folded at 1.45 while the right leg, at 0.25, reaches out almost
    // straight.
    legs(sk, 0, 1, -0.48f - 1.47f * w, 1.45f, 0.16f, w);
    legs(sk, 1, -1, -0.48f - 0.91f * w, 0.25f, 0.16f, w);
    if (solver) {
        for (int k = 0; k < 2; ++k) {
            const float h = k == 0 ? 1.0f : -1.0f;
            solver(a, h,
                   {.wrist = {0.47f * h, -0.24f, k == 0 ? -0.25f : 0.15f}, .pole = {h, -0.64f, -0.56f}, .clavicle = {},
                    .mix = w, .grip = 0.09f, .roll = 0.5f, .curl = 0.06f});
        }
    }
    ground(sk, true);
}

void ContactPose::fall(ActorRecord& a, const PlayerState& p, ArmFn solver) {
    if (!a.sk || !(p.down > 0)) return;
    Skeleton& sk = a.sk->skeleton;
    const bool roll_kind = p.fall == Rules::ROLL, slip = p.fall == Rules::SLIP, claim = p.fall == Rules::CLAIM;
    const float T = roll_kind ? ROLL_TIME : FALL_TIME;
    // down counts the time left, so an ordinary fall with 1.0 s remaining is 0.34 s old. The
    // recovery windows below are measured back from T and so fit both durations.
    const float t = T - float(p.down);
    const float s = sgn(p.fall_side);
    const float brace = sstep(0, 0.26f, t);
    const float hit = sstep(0.045f, 0.39f, t);
    const float turn = roll_kind ? sstep(0.25f, 0.61f, t) : 0.0f;
    const float recovery = sstep(T - 0.74f, T - 0.055f, t);
    const float base = 1 - recovery;
    const float plant = recovery >= 1 ? 0.0f : std::sin(PI * recovery);
    const float full = hit * base;
    const float weight = sstep(0, 0.21f, t) * (1 - sstep(T - 0.21f, T, t));
    // A roll turns the hips on to about 1.2 rad while the forward tilt eases from 1.26 to 0.48;
    // both undo themselves through base during recovery.
    const float twist = slip ? 0.89f * s * full : s * (0.175f * full + 1.02f * turn * base);
    const float tilt = slip ? 0.62f * full - 0.22f * plant : (1.26f - 0.78f * turn) * full;

    pelvis(sk, {0.054f * s * full, 0.947f - 0.71f * full - 0.205f * plant, 0.06f * full}, weight);
    blend(sk, HIPS, {tilt, 0.17f * s * full, twist}, weight);
    blend(sk, SPINE, {0.2f + 0.27f * plant + 0.23f * turn * base, -0.18f * s * full, 0}, weight);
    blend(sk, CHEST, {0.04f, 0.095f * s * full, 0}, weight);
    blend(sk, NECK, {-0.29f - 0.22f * full, -0.24f * s * full, -0.2f * twist}, weight);
    for (int k = 0; k < 2; ++k) {
        const float h = k == 0 ? 1.0f : -1.0f;
        const float lead = h == s ? 1.0f : 0.0f;
        float knee = 0.56f + 0.43f * lead + 0.56f * plant + 0.48f * (1 - hit) * brace + 0.67f * turn * base;
        float bend = -knee * (0.29f + 0.38f * lead) - 0.49f * plant - 0.47f * turn * base;
        if (slip) {
            bend -= 0.77f * (1 - lead) * full;
            // Shortened only after bend was derived from knee, so that straightening the leg does
            // not lower the thigh. Fully down, the far knee goes from 0.56 to about 0.16.
            knee *= 1 - 0.72f * (1 - lead) * full;
        }
        legs(sk, k, h, bend, knee, 0.15f + 0.14f * lead * full, weight);
    }
    if (solver) {
        for (int k = 0; k < 2; ++k) {
            const float h = k == 0 ? 1.0f : -1.0f;
            const float lead = h == s ? 1.0f : 0.0f;
            const float spread = (claim ? 0.31f : 0.09f) * (1 - hit);
            Vec3 wrist{h * (0.223f + spread + 0.09f * turn), 0.13f + 0.22f * full - 0.31f * plant,
                       0.479f - 0.25f * turn * base - 0.12f * full};
            // A claim starts with the arms wide and raised; both extras vanish as hit reaches 1.
            if (claim) wrist.y += 0.31f * (1 - hit);
            if (slip) {
                wrist.x += h * (0.35f * (1 - hit) + 0.18f * full);
                wrist.z -= 0.34f * lead * full;
            }
            solver(a, h,
                   {.wrist = wrist, .pole = {h, -0.71f, -0.56f}, .clavicle = {0, 0.016f, 0.03f}, .mix = weight,
                    .grip = 0.09f, .roll = 0.4f, .curl = 0.08f, .palm_normal = {0, 0, 1}, .contact = 0.7f});
        }
    }
    ground(sk, true);
}

}  // namespace zarvo
