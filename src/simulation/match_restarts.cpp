// Stoppages, restarts and goals: every stoppage goes through stop_play, every restart
// through resume_play when the stoppage's freeze has run out.
#include <cmath>
#include <string>

#include "simulation/match.h"

namespace zarvo {

namespace {

constexpr double STOP_FREEZE = 1.25;         // s of any stoppage
constexpr double ADDED_PER_STOP = 0.6;       // s of added time per stoppage
constexpr double ADDED_SHARE = 0.05;         // added time is at most this share of a half
constexpr double DRAMATIC_GOAL_TIME = 10.0;  // s of a late equaliser or late winner
constexpr double GOAL_KICK_SPOT = 0.85;      // share of the half-length from the centre
constexpr double CORNER_INSET = 0.2;         // m inside the goal line
constexpr double TOUCH_INSET = 0.35;         // m inside the touch line
constexpr double THROW_END_GAP = 1.0;        // m a throw-in keeps from either goal line
constexpr double PUSH_RADIUS = 3.0;          // rivals nearer the ball than this are moved
constexpr double PUSH_BACK = 3.0;            // m along the pitch
constexpr double TAKER_BEHIND = 0.4;         // m between the taker and the ball
constexpr double LINE_MARGIN = 0.24;         // players stay this far inside the lines
constexpr const char* SEPARATOR = " · ";

// −1 or +1 for the half of the pitch across; the middle counts as +y.
double across(double y) {
    return y < 0.0 ? -1.0 : 1.0;
}

}  // namespace

void Match::stop_play(const std::string& label, int s, Vec2 spot, const std::string& kind) {
    booking.reset();
    play_on = 0.0;
    indirect = -1;

    finish_carry(false);
    const bool scored_shot = kind == "center" && delivery && delivery->shot && delivery->team == 1 - s;
    finish_delivery(scored_shot);

    buffered.reset();
    for (Tactics& b : brains) b.reset_shape();

    banner = label;
    announce("stop:" + label);
    windup.reset();

    pending = kind;
    restart_side = s;
    restart_at = spot;
    freeze = STOP_FREEZE;

    owner = -1;
    vel = {};
    vz = 0.0;
    offside.clear();
    last_passer = -1;
    stoppage = std::min(ADDED_SHARE * duration, stoppage + ADDED_PER_STOP);
}

void Match::goal_pause(int s) {
    goal_team = s;
    goal_ordinal = 0;
    if (last >= 0 && last < static_cast<int>(players.size()) && side(last) == s) {
        const PlayerState& scorer = players[static_cast<size_t>(last)];
        int& total = scorer_totals[{s, scorer.identity.value_or(last)}];
        total += 1;
        goal_ordinal = total;
    }
    stop_play("¡GOL!   " + std::to_string(score[0]) + "  –  " + std::to_string(score[1]), 1 - s, {},
              "center");
    freeze = goal_duration();
}

void Match::resume_play() {
    booking.reset();
    const int s = restart_side == 1 ? 1 : 0;
    const std::string kind = pending;
    pending.clear();

    if (kind == "end") {
        end_game();
        return;
    }
    if (kind == "center") {
        kickoff(s);
        return;
    }
    if (kind == "pen" || kind == "next_pen") {
        prepare_penalty(s);
        return;
    }
    if (kind != "set" || players.size() != static_cast<size_t>(2 * n)) return;

    restart_type = banner.find("Simulación") != std::string::npos ? "Libre indirecto"
                                                                  : banner.substr(0, banner.find(SEPARATOR));
    height = BALL_RADIUS;
    ball = restart_at;

    // The keeper takes every goal kick, unless he has been sent off.
    const int keeper = s * n;
    const bool keeper_kicks = banner == "Saque de arco" && players[static_cast<size_t>(keeper)].cards < 2;
    const int taker = keeper_kicks ? keeper : nearest(s, ball);
    if (restart_type == "Libre indirecto") indirect = taker;

    const double d = sign_for(s);
    const Vec2 inner{w - LINE_MARGIN, h - LINE_MARGIN};
    auto keep_inside = [&](Vec2& q) {
        q.x = clamp(q.x, -inner.x, inner.x);
        q.y = clamp(q.y, -inner.y, inner.y);
    };

    // Rivals close to the ball step back toward the goal the restarting side defends.
    for (int i = (1 - s) * n; i < (2 - s) * n; ++i) {
        PlayerState& p = players[static_cast<size_t>(i)];
        if (p.cards >= 2 || distance(p.p, ball) >= PUSH_RADIUS) continue;
        p.p.x -= PUSH_BACK * d;
        keep_inside(p.p);
    }

    PlayerState& t = players[static_cast<size_t>(taker)];
    t.p = ball - Vec2{TAKER_BEHIND * d, 0.0};
    keep_inside(t.p);
    t.v = {};
    const bool faces_centre = banner == "Saque de banda" || banner == "Córner";
    const Vec2 to_centre = unit(-t.p);
    t.face = faces_centre && length_squared(to_centre) > 0.0 ? to_centre : Vec2{d, 0.0};

    give(taker);
}

bool Match::dramatic_goal() const {
    if (goal_team < 0 || goal_team > 1 || shootout) return false;
    const int m = minute();
    const bool late = (half == 1 && m >= 85) || (half == 3 && m >= 115);
    const int lead = score[static_cast<size_t>(goal_team)] - score[static_cast<size_t>(1 - goal_team)];
    return late && (lead == 0 || lead == 1);
}

double Match::goal_duration() const {
    return dramatic_goal() ? DRAMATIC_GOAL_TIME : GOAL_TIME;
}

void Match::judge_lines() {
    const double x_out = w + BALL_RADIUS;
    const double y_out = h + BALL_RADIUS;
    if (std::abs(ball.x) > x_out) {
        const double end = sign(ball.x);
        const int attacking = ball.x * sign_for(0) > 0.0 ? 0 : 1;
        const Vec2 goal_kick{GOAL_KICK_SPOT * w * end, 0.0};
        const bool in_goal = std::abs(ball.y) < goal - BALL_RADIUS && height < bar - BALL_RADIUS;
        if (in_goal) {
            if (indirect >= 0) {
                // Nobody touched an indirect free kick: no goal either way.
                if (side(indirect) == attacking) {
                    stop_play("Saque de arco", 1 - attacking, goal_kick);
                } else {
                    stop_play("Córner", attacking, {end * (w - CORNER_INSET), h - TOUCH_INSET});
                }
                return;
            }
            score[static_cast<size_t>(attacking)] += 1;
            goal_pause(attacking);
            return;
        }
        if (side(last) == attacking) {
            stop_play("Saque de arco", 1 - attacking, goal_kick);
        } else {
            stop_play("Córner", attacking, {end * (w - CORNER_INSET), across(ball.y) * (h - TOUCH_INSET)});
        }
    } else if (std::abs(ball.y) > y_out) {
        stop_play("Saque de banda", 1 - side(last),
                  {clamp(ball.x, -w + THROW_END_GAP, w - THROW_END_GAP), across(ball.y) * (h - TOUCH_INSET)});
    }
}

void Match::offside_stop() {
    // The marks belong to the side that passed (its passer is the last to touch the
    // ball): the other side restarts.
    const int s = !offside.empty() ? side(offside.front()) : side(last);
    stop_play("Fuera de juego", 1 - s, ball);
}

}  // namespace zarvo
