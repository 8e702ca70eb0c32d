#pragma once
// The conventions of the 47-bone footballer skeleton as the pose layers use them, the grip
// of each hand on both model kinds, and the fingers: a fist and a knuckle fan precomputed
// once per process from the first skeleton's rest pose, and each frame a curl from each
// hand's grip with a small idle flutter. The bone indices are figures/skeleton_table.h's.
#include <array>
#include <string_view>

#include "base/math3d.h"
#include "figures/skeleton_table.h"

namespace zarvo {

class Skeleton;
struct ActorRecord;

struct Rig {
    static constexpr std::array<int, 17> BODY = bones::BODY;
    static constexpr std::array<int, 2> ARMS = bones::ARMS;
    static constexpr std::array<int, 2> LEGS = bones::LEGS;
    static constexpr std::array<int, 2> FEET = bones::FEET;
    static constexpr std::array<std::string_view, 5> DIGITS = {"Thumb", "Index", "Middle", "Ring", "Pinky"};
    // Body morph targets of the left and right grip on the full model.
    static constexpr std::array<int, 2> GRIP = {18, 1};
    // Per-finger delay of the curl, thumb first.
    static constexpr std::array<double, 5> LAG = {0.21, 0.078, 0.045, 0.019, 0.0};

    // Fist and fan rotations of the thirty finger joints, at 15 side + 3 finger + joint.
    static const std::array<Quat, 30>& clenched();
    static const std::array<Quat, 30>& spread();
    static bool prepared();

    // Computes the fist and the fan from `sk`'s rest pose; only the first call of the
    // process does work. Returns false (and does nothing) for a skeleton that is not the
    // footballer's (wrong bone count or finger names).
    static bool prepare(const Skeleton& sk);
    // Sets the three joints of finger `finger` (0 thumb .. 4 little) of `side` (0 left,
    // 1 right) for a curl `amount` (0 open .. 1 fist) and a knuckle fan `fan` (0..1).
    static void finger_pose(Skeleton& sk, int side, int finger, double amount, double fan);
    // The grip (0 open .. 1 fist) of a hand: the record's `grip` on the compact model,
    // the body morph GRIP[side] on the full one.
    static double grip(const ActorRecord& a, int side);
    static void set_grip(ActorRecord& a, int side, double value);
    // Poses all ten fingers from the two grips, the record's `offset` and `point`, at the
    // presentation clock `clock` (s).
    static void hands(ActorRecord& a, double clock);
};

}  // namespace zarvo
