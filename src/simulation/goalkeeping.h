#pragma once
// Goalkeeping: stateless functions over the match, a keeper's PlayerState or his save.
// A save is a timed record on the keeper (`save`): launched, resolved once at the
// contact (caught, beaten or parried) and ended after a fixed time, during which he is
// not moved. The keeper figure poses him from the same record, `shift` and `local_ball`.
//
// Keeper frame: for keeper p of a side with d = sign_for(side), a vector (x lateral,
// y height, z forward) stands for the pitch point (p.x + d·z, p.y − d·x) at height y.
// Levels: the side's brain level L (2 with a person, else the difficulty 0..4) sets his
// reaction (0.19 − 0.026·L s), commit window (0.3 + 0.022·L s), reach speed
// (4.08 + 0.22·L m/s), hand error he makes up (0.21 + 0.025·L m) and catching limit
// (stress 27 + 0.71·L).
#include "simulation/vec.h"

namespace zarvo {

struct Match;
struct PlayerState;
struct SaveRecord;

struct Keeper {
    static constexpr double GLOVES = 0.49;  // m in front of the keeper: the glove plane

    // True when player i stands in his own penalty area (16.5 m deep, |y| < 20.16 m;
    // five a side 6 m and 6 m).
    static bool box(const Match& g, int i);
    // Starts a new save, replacing any running one: d his side's sign (±1), eta seconds
    // to contact (0.07 reflex, 0.09 pick-up, 0.12 smother, up to about 0.39 for a read
    // shot), x the hands' lateral offset (m, keeper frame) and y their height (m, kept
    // within 0.12..2.45). The save lasts 0.93 s after contact, up to 1.42 s for a full dive.
    static void launch(PlayerState& p, double d, double eta, double x, double y);
    // Keeper i reads a loose ball coming at his goal faster than 4 m/s and may launch a
    // dive toward where it will cross his glove plane.
    static void anticipate(Match& g, int i);
    // Runs the save's clock by dt seconds; at its end lands him (the `shift`, along the
    // pitch's y) and clears the save.
    static void advance(PlayerState& p, double dt);
    // Lateral landing shift in metres (keeper frame): 0.93 for a full dive to |x| = 1.5,
    // 0 within 0.57 m or for an upright save.
    static double shift(const SaveRecord& a);
    // The ball in the keeper frame at the save's current clock: at the glove plane until
    // the contact, then tucked, held standing, and put down 0.55 m in front at `end`.
    static Vec3 local_ball(const SaveRecord& a);
    // Puts the ball where keeper i's hands hold it (nothing without a save).
    static void carry(Match& g, int i);
    // The catch at lateral offset x and height y (m): keeper i gets the ball and holds
    // it for the save's `end` seconds; announces "low" (y < 0.72), "high" (y > 1.73) or
    // "catch". Nothing without a save in progress.
    static void collect(Match& g, int i, double x, double y);
    // The glove-plane test with the ball's position and height at the start of the
    // tick: a reflex save for an unread ball at his body, then caught, parried or beaten.
    // True when keeper i caught or parried the ball on this tick.
    static bool contact(Match& g, int i, Vec2 prev, double old_height);
};

}  // namespace zarvo
