#pragma once
// Goalkeeping: stateless functions over the match, a keeper's PlayerState or his save.
//
// Keeper frame: for keeper p of a side with d = sign_for(side), a vector (x lateral,
// y height, z forward) stands for the pitch point (p.x + d·z, p.y − d·x) at height y.
#include "simulation/vec.h"

namespace zarvo {

struct Match;
struct PlayerState;
struct SaveRecord;

struct Keeper {
    static constexpr double GLOVES = 0.49;  // m in front of the keeper: the glove plane

    // True when player i stands in his own penalty area.
    static bool box(const Match& g, int i);
    // Starts a new save (replacing any running one): d his side's sign, eta seconds to
    // contact, x the hands' lateral offset and y their height.
    static void launch(PlayerState& p, double d, double eta, double x, double y);
    // Reads a shot and may launch a dive for keeper i.
    static void anticipate(Match& g, int i);
    // Runs the save's clock; at its end applies the landing shift and clears the save.
    static void advance(PlayerState& p, double dt);
    // Lateral landing shift in metres (keeper frame).
    static double shift(const SaveRecord& a);
    // The ball in the keeper frame at the save's current clock.
    static Vec3 local_ball(const SaveRecord& a);
    // Puts the ball where keeper i's hands hold it.
    static void carry(Match& g, int i);
    // The catch at lateral offset x and height y: keeper i gets the ball.
    static void collect(Match& g, int i, double x, double y);
    // The glove-plane test with the ball's position and height at the start of the
    // tick; true when keeper i caught or parried the ball on this tick.
    static bool contact(Match& g, int i, Vec2 prev, double old_height);
};

}  // namespace zarvo
