// Player movement and slips.
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {

// Placeholders until movement is built: nobody moves; the motion timers still run out.
void Match::move_teams(double dt) {
    slip_delay = std::max(0.0, slip_delay - dt);
    for (PlayerState& p : players) {
        if (p.cards >= 2) continue;
        p.cool = std::max(0.0, p.cool - dt);
        p.kick = std::max(0.0, p.kick - dt);
        p.throw_ = std::max(0.0, p.throw_ - dt);
        p.slide = std::max(0.0, p.slide - dt);
    }
}

void Match::travel(int, PlayerState&, Vec2, bool, bool, bool, double) {}

bool Match::losing_grip(int, PlayerState&, double, double, Vec2, double, double) {
    return false;
}

// Placeholder fall: the player goes down and loses the ball if he had it.
void Rules::down(Match& g, int i, int kind, Vec2) {
    PlayerState& p = g.players[static_cast<size_t>(i)];
    p.fall = kind;
    p.down = kind == ROLL ? 1.55 : 1.34;
    p.cool = p.down + 0.09;
    if (g.owner == i) {
        g.windup.reset();
        g.buffered.reset();
        g.owner = -1;
        g.last = i;
        g.free_time = 0.0;
    }
}

}  // namespace zarvo
