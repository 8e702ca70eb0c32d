// Stoppages, restarts and goals.
#include <cmath>
#include <string>

#include "simulation/match.h"

namespace zarvo {

// Placeholders until the restarts are built: a stoppage freezes play with its label and
// added time; a set piece is simply handed to the nearest outfielder on the spot.
void Match::stop_play(const std::string& label, int s, Vec2 spot, const std::string& kind) {
    booking.reset();
    play_on = 0.0;
    indirect = -1;
    finish_carry(false);
    finish_delivery(false);
    buffered.reset();
    for (Tactics& b : brains) b.reset_shape();
    banner = label;
    announce("stop:" + label);
    windup.reset();
    pending = kind;
    restart_side = s;
    restart_at = spot;
    freeze = 1.25;
    owner = -1;
    vel = {};
    vz = 0.0;
    offside.clear();
    last_passer = -1;
    stoppage = std::min(0.05 * duration, stoppage + 0.6);
}

void Match::goal_pause(int s) {
    goal_team = s;
    goal_ordinal = 0;
    stop_play("¡GOL!   " + std::to_string(score[0]) + "  –  " + std::to_string(score[1]), 1 - s, {},
              "center");
    freeze = goal_duration();
}

void Match::resume_play() {
    booking.reset();
    const int s = restart_side;
    const std::string kind = pending;
    pending.clear();
    if (kind == "end") {
        end_game();
    } else if (kind == "center") {
        kickoff(s);
    } else if (kind == "pen" || kind == "next_pen") {
        prepare_penalty(s);
    } else if (kind == "set") {
        restart_type = banner.substr(0, banner.find(" · "));
        height = BALL_RADIUS;
        ball = restart_at;
        give(nearest(s, ball));
    }
}

bool Match::dramatic_goal() const {
    return false;
}
double Match::goal_duration() const {
    return GOAL_TIME;
}

void Match::judge_lines() {
    if (std::abs(ball.x) > w + BALL_RADIUS) {
        const int attacking = ball.x * sign_for(0) > 0.0 ? 0 : 1;
        stop_play("Saque de arco", 1 - attacking, {0.85 * w * sign(ball.x), 0.0});
    } else if (std::abs(ball.y) > h + BALL_RADIUS) {
        stop_play("Saque de banda", 1 - side(last),
                  {clamp(ball.x, -w + 1.0, w - 1.0), sign(ball.y) * (h - 0.35)});
    }
}

void Match::offside_stop() {
    const int s = owner >= 0 ? side(owner) : side(last);
    stop_play("Fuera de juego", 1 - s, ball);
}

}  // namespace zarvo
