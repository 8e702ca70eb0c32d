// Ball flight, possession and reception.
#include "simulation/match.h"

namespace zarvo {

// Placeholder until the ball is built: the ball simply keeps still.
void Match::update_ball(double) {}

Vec2 Match::intercept(int, double) const {
    return ball;
}
Vec2 Match::meeting_point(const PlayerState&) const {
    return ball;
}
Vec2 Match::pass_point(int j, std::string_view) const {
    return players[static_cast<size_t>(j)].p;
}

void Match::finish_delivery(bool) {
    if (!delivery) return;
    delivery.reset();
    receiver = -1;
}

void Match::finish_carry(bool) {}

bool Match::incoming(int s) const {
    return owner == -1 && receiver >= 0 && receiver == active[static_cast<size_t>(s == 1 ? 1 : 0)] &&
           side(receiver) == s;
}

}  // namespace zarvo
