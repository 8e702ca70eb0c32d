// Penalties, the shoot-out and the end of the match.
#include "simulation/match.h"

namespace zarvo {

// Placeholders until penalties are built: the ball is put on the spot, and the kick
// ends a shoot-out at once (in play it is simply over).
void Match::prepare_penalty(int s) {
    booking.reset();
    pen_side = s == 1 ? 1 : 0;
    penalty = true;
    penalty_flight.reset();
    pen_wait = 0.0;
    restart_type.clear();
    owner = -1;
    ball = target(pen_side) - Vec2{(n == 5 ? 6.0 : 11.0) * sign_for(pen_side), 0.0};
    height = BALL_RADIUS;
    vel = {};
    vz = 0.0;
    active[static_cast<size_t>(pen_side)] = nearest(pen_side, ball);
    active[static_cast<size_t>(1 - pen_side)] = (1 - pen_side) * n;
    banner = "Penal";
    announce("spot");
}

void Match::take_penalty(double, double) {
    if (!penalty || penalty_flight) return;
    penalty = false;
    banner.clear();
    if (shootout) end_game();
}

void Match::step_penalty(double) {
    penalty_flight.reset();
    penalty = false;
}

void Match::end_game() {
    interval_left = 0.0;
    finished = true;
    pending.clear();
    freeze = 0.0;
    banner = "Final del partido";
}

}  // namespace zarvo
