// Actions and the kick model.
#include "simulation/match.h"

namespace zarvo {

// Placeholder until the actions are built: every action is ignored.
void Match::action(int, std::string_view, double, Vec2) {}

void Match::kick(int i, const std::string& key, double power, Vec2 aim, int intended) {
    if (windup || i < 0 || i >= static_cast<int>(players.size())) return;
    const bool throwing = restart_type == "Saque de banda" && n == 11;
    double delay = key == "shoot" || key == "finesse" || key == "cross" ? 0.22 : 0.115;
    PlayerState& p = players[static_cast<size_t>(i)];
    if (throwing) {
        p.throw_ = 0.55;
        delay = 0.32;
    } else {
        p.kick = delay + 0.3167;
    }
    windup = WindupRecord{intended, i, key, power, aim, delay, throwing};
}

// Placeholder until the kick model is built: the ball is let go where it lies.
void Match::hit_ball(int i, const std::string&, double, Vec2, bool, int) {
    owner = -1;
    free_time = 0.0;
    last = i;
    restart_type.clear();
}

}  // namespace zarvo
