#pragma once
// Pose layers of physical play laid over a footballer's locomotion pose: the keeper's
// ready stance, the dive and save with the ball in the gloves, the slide tackle and the
// four falls with the recovery. Each is a pure function of what the match keeps for the
// player, so live play, the online mirror and re-run replays all show the same pose.
// Skeleton space: y up, the figure faces +z, its left is +x, the ground at y = 0.
#include "base/math3d.h"
#include "figures/arm_solver.h"

namespace zarvo {

class Skeleton;
struct ActorRecord;
struct PlayerState;

struct ContactPose {
    // Seconds a fall lasts: a roll, and every other kind.
    static constexpr float ROLL_TIME = 1.55f, FALL_TIME = 1.34f;

    // The keeper's ready stance, blended in by `amount` (nothing below 0.01); legs and hips
    // let go as the keeper moves at 0.54 to 3 m/s.
    static void ready(ActorRecord& a, ArmFn solver, float amount);
    // Dive, save and landing from the player's save record (nothing without one); also
    // offsets the model along its x axis toward the landing spot as the pose lets go.
    static void keeper(ActorRecord& a, const PlayerState& p, ArmFn solver);
    // The slide tackle with `t` seconds of its 0.5 s left.
    static void slide(ActorRecord& a, float t, ArmFn solver);
    // Fall and recovery of the player's fall kind (nothing while he is not down).
    static void fall(ActorRecord& a, const PlayerState& p, ArmFn solver);

    // The caller's amount of the ready stance for a keeper `d` metres from the ball on a
    // pitch of half length `w`: full near, gone from 0.72 w.
    static float ready_amount(float d, float w);

    // Shared steps. Turns bone j toward the Euler rotation `angles` (Ry·Rx·Rz) by `weight`.
    static void blend(Skeleton& sk, int j, Vec3 angles, float weight);
    // Moves the hips toward `pos` by `weight`.
    static void pelvis(Skeleton& sk, Vec3 pos, float weight);
    // Poses leg k (0 left, 1 right) of side sign s: thigh pitch, knee flexion, opening.
    static void legs(Skeleton& sk, int k, float s, float bend, float knee, float open, float weight);
    // Lifts the hips so that no counted point lies below 1 mm; returns the lowest point
    // before the lift. Arms and head count when `arms`.
    static float ground(Skeleton& sk, bool arms = false);
    // The lowest counted point of the clamp without changing anything.
    static float lowest(const Skeleton& sk, bool arms);
};

}  // namespace zarvo
