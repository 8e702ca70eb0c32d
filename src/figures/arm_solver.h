#pragma once
// The two-bone arm solver that every pose layer places hands with: the celebrations, the
// contact poses and the referee. It puts a wrist at a point relative to the chest with an
// elbow direction, a shoulder offset, a forearm roll, a wrist curl, a palm facing and a
// grip, blended over the pose the figure already has.
#include "base/math3d.h"

namespace zarvo {

class Skeleton;
struct ActorRecord;

// One arm target. Points and directions are in the chest bone's frame (+x the figure's
// left, +y up, +z its front), metres and radians.
struct ArmGoal {
    Vec3 wrist{};       // where the wrist goes
    Vec3 pole{};        // toward where the elbow bends (its part across the reach counts)
    Vec3 clavicle{};    // added to the shoulder's rest place: shrug, raise, thrust
    float mix = 1;      // weight of the whole result over the current pose
    float grip = 0;     // hand grip target, 0 open .. 1 fist
    float roll = 0;     // forearm and hand twist, applied as s × roll
    float curl = 0;     // wrist bend about the hand's z axis, applied as −s × curl
    Vec3 palm_normal{}; // the direction the palm should face (zero: none)
    float contact = 0;  // weight with which the palm facing replaces the roll
};

// The callable the layers receive to pose an arm: figure, side sign (+1 left, −1 right), target.
using ArmFn = void (*)(ActorRecord& a, float s, const ArmGoal& goal);

// Poses arm `s` (+1 the left arm, −1 the right) of skeleton `sk` toward `goal`; the grip
// is not touched. Every result is finite for finite inputs.
void solve_arm(Skeleton& sk, float s, const ArmGoal& goal);
// The whole solver on a figure: the arm through `solve_arm`, then the hand's grip moves
// toward goal.grip by goal.mix (the grip persists until something writes it again).
void arm(ActorRecord& a, float s, const ArmGoal& goal);
// The same with the arguments spelled out.
void arm(ActorRecord& a, float s, Vec3 wrist, Vec3 pole, Vec3 clavicle, float mix, float grip, float roll,
         float curl, Vec3 palm_normal = {}, float contact = 0);

// The shortest rotation taking unit `a` onto unit `b`; between opposite directions half a
// turn about `fallback` less its part along `a` (any axis across `a` when that is zero).
Quat arc_between(Vec3 a, Vec3 b, Vec3 fallback);
// The rotation of the basis with these columns, made orthonormal first (Gram–Schmidt from x).
Quat orthonormal_rotation(Vec3 x, Vec3 y, Vec3 z);

}  // namespace zarvo
