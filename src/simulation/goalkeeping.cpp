// Goalkeeping: reading shots, the glove-plane contact, catches, parries, the hold and
// the landing after a dive. A save is a timed record on the keeper's PlayerState.
#include "simulation/goalkeeping.h"

#include <algorithm>
#include <cmath>

#include "simulation/match.h"

namespace zarvo {

namespace {

constexpr double BOX_DEPTH = 16.5;        // m from the goal line, eleven a side
constexpr double BOX_HALF_WIDTH = 20.16;  // m from the long axis, eleven a side
constexpr double SMALL_BOX_DEPTH = 6.0;   // five a side
constexpr double SMALL_BOX_HALF_WIDTH = 6.0;
constexpr double SHOT_SPEED = 4.0;       // m/s along x toward his goal before he reads or meets a ball
constexpr double GRAVITY_HALF = 4.905;   // g/2 (m/s²)
constexpr double GROUND = 0.11;          // the ball's resting height
constexpr double WIDEST_DIVE = 3.1;      // m: no dive for a ball crossing wider
constexpr double HIGHEST_DIVE = 2.92;    // m: no dive for a ball crossing higher
constexpr double LONGEST_REACH = 2.22;   // m
constexpr double REFLEX_ETA = 0.07;      // s
constexpr double REFLEX_WIDTH = 0.51;    // m: an unread ball farther out passes him
constexpr double REFLEX_HEIGHT = 1.77;   // m
constexpr double HIGHEST_HANDS = 2.45;   // m
constexpr double PARRY_SHORTENS = 0.21;  // s less of the save after a parry
constexpr double PARRY_SIDEWAYS = 8.4;   // m/s
constexpr double PARRY_RISE = 2.35;      // m/s

// The side's brain level: 2 with a person, else the match's difficulty.
int level_of(const Match& g, int s) {
    return g.humans[static_cast<size_t>(s == 1 ? 1 : 0)] ? 2 : std::clamp(g.diff, 0, 4);
}

// smoothstep that stays a clean step when its edges meet or cross.
double step_between(double a, double b, double x) {
    if (!(b > a)) return x >= b ? 1.0 : 0.0;
    return smoothstep(a, b, x);
}

Vec3 lerp3(Vec3 a, Vec3 b, double u) {
    return {lerp(a.x, b.x, u), lerp(a.y, b.y, u), lerp(a.z, b.z, u)};
}

bool valid_player(const Match& g, int i) {
    return i >= 0 && i < static_cast<int>(g.players.size());
}

}  // namespace

bool Keeper::box(const Match& g, int i) {
    if (!valid_player(g, i)) return false;
    const Vec2 p = g.players[static_cast<size_t>(i)].p;
    const double d = g.sign_for(g.side(i));
    const bool small = g.n == 5;
    const double depth = small ? SMALL_BOX_DEPTH : BOX_DEPTH;
    const double half_width = small ? SMALL_BOX_HALF_WIDTH : BOX_HALF_WIDTH;
    return p.x * d < -g.w + depth && std::abs(p.y) < half_width;
}

void Keeper::launch(PlayerState& p, double d, double eta, double x, double y) {
    if (!std::isfinite(eta)) eta = 0.0;
    if (!std::isfinite(x)) x = 0.0;
    if (!std::isfinite(y)) y = GROUND;
    d = d < 0.0 ? -1.0 : 1.0;
    p.face = {d, 0.0};
    p.v = {};
    SaveRecord a;
    a.t = -eta;
    a.prep = clamp(eta, 0.06, 0.38);
    a.x = x;
    a.y = clamp(y, 0.12, HIGHEST_HANDS);
    a.side = smoothstep(0.35, 1.22, std::abs(x));
    a.result = 0;
    a.end = 0.93 + 0.49 * a.side;
    p.save = a;
    p.dive = a.end + eta;
    p.dive_dir = x < 0.0 ? -1.0 : 1.0;
}

void Keeper::anticipate(Match& g, int i) {
    if (!valid_player(g, i)) return;
    PlayerState& p = g.players[static_cast<size_t>(i)];
    const int s = g.side(i);
    const double d = g.sign_for(s);
    const int level = level_of(g, s);
    if (!box(g, i) || g.owner >= 0 || g.vel.x * d >= -SHOT_SPEED || p.cool > 0.0) return;
    if (g.last_passer >= 0 && g.side(g.last_passer) == s) return;  // a back pass is never read
    if (g.free_time < 0.19 - 0.026 * level) return;                // not reacted yet

    const double distance = (g.ball.x - p.p.x) * d - GLOVES;
    const double eta = distance / (-g.vel.x * d);
    if (eta < 0.0 || eta > 0.3 + 0.022 * level) return;

    // About half of the swerve still to come bends the predicted path.
    const Vec2 aim = g.ball + rotated(g.vel, g.curve * eta * 0.51) * eta;
    double y = g.height + eta * (g.vz - GRAVITY_HALF * eta);
    if (y < GROUND) y = g.height > 0.26 ? GROUND + std::min(0.38, 0.28 * (GROUND - y)) : GROUND;
    const double x = -(aim.y - p.p.y) * d;
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > WIDEST_DIVE || y > HIGHEST_DIVE) return;

    const double reach = std::min(LONGEST_REACH, GLOVES + eta * (4.08 + 0.22 * level));
    launch(p, d, eta, clamp(x, -reach, reach), std::min(y, 1.71 + 2.2 * eta));
}

void Keeper::advance(PlayerState& p, double dt) {
    if (!p.save) return;
    if (std::isfinite(dt)) p.save->t += dt;
    p.dive = std::max(0.0, p.save->end - p.save->t);
    if (p.dive > 0.0) return;
    p.p.y += -p.face.x * shift(*p.save);  // lands toward the side the ball was on
    p.save.reset();
}

double Keeper::shift(const SaveRecord& a) {
    return sign(a.x) * a.side * std::max(0.0, std::abs(a.x) - 0.57);
}

Vec3 Keeper::local_ball(const SaveRecord& a) {
    const double tau = std::max(0.0, a.t);
    const double pull = step_between(0.0, 0.34, tau);
    const double rise = step_between(0.35, a.end - 0.24, tau);
    const double drop = step_between(a.end - 0.235, a.end, tau);
    const Vec3 glove{a.x, a.y, GLOVES};
    const Vec3 tucked{sign(a.x) * a.side * std::max(0.0, std::abs(a.x) - 0.17), lerp(1.04, 0.24, a.side),
                      0.39};
    const double over = shift(a);
    const Vec3 held{over, 1.17, 0.34};
    const Vec3 put_down{over + 0.075, GROUND, 0.55};
    return lerp3(lerp3(lerp3(glove, tucked, pull), held, rise), put_down, drop);
}

void Keeper::carry(Match& g, int i) {
    if (!valid_player(g, i)) return;
    const PlayerState& p = g.players[static_cast<size_t>(i)];
    if (!p.save) return;
    const Vec3 v = local_ball(*p.save);
    const double d = g.sign_for(g.side(i));
    g.ball = p.p + Vec2{v.z, -v.x} * d;
    g.height = v.y;
}

void Keeper::collect(Match& g, int i, double x, double y) {
    if (!valid_player(g, i)) return;
    PlayerState& p = g.players[static_cast<size_t>(i)];
    if (!p.save) return;  // a catch needs a save in progress
    if (!std::isfinite(x)) x = 0.0;
    if (!std::isfinite(y)) y = GROUND;
    p.save->x = x;
    p.save->y = std::max(0.12, y);
    p.save->t = 0.0;  // he holds the ball for the save's `end` from now
    p.save->result = 1;
    p.dive = std::max(0.0, p.save->end);
    g.buffered.reset();
    g.give(i);
    carry(g, i);
    g.announce(y < 0.72 ? "low" : (y > 1.73 ? "high" : "catch"));
}

bool Keeper::contact(Match& g, int i, Vec2 prev, double old_height) {
    if (!valid_player(g, i)) return false;
    PlayerState& p = g.players[static_cast<size_t>(i)];
    const int s = g.side(i);
    const double d = g.sign_for(s);
    const int level = level_of(g, s);

    // The ball must cross the glove plane toward the goal on this tick.
    const double along = (prev.x - p.p.x) * d;
    const double after = (g.ball.x - p.p.x) * d;
    if (!(along >= GLOVES && after <= GLOVES && along > after)) return false;
    const double u = (along - GLOVES) / (along - after);
    const double x = -(lerp(prev.y, g.ball.y, u) - p.p.y) * d;
    const double y = lerp(old_height, g.height, u);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;

    if (!p.save) {
        if (std::abs(x) > REFLEX_WIDTH || y > REFLEX_HEIGHT) return false;  // unread and out of reach
        launch(p, d, REFLEX_ETA, x, y);
    }
    SaveRecord& a = *p.save;
    if (a.result != 0) return false;
    a.t = 0.0;
    p.dive = std::max(0.0, a.end);

    const double miss = std::hypot(x - a.x, y - a.y);                     // hands to ball
    const double extent = std::hypot(x, 1.33 * std::max(0.0, y - 1.12));  // ball to body
    if (miss > 0.21 + 0.025 * level || y > HIGHEST_HANDS || extent > 2.24 ||
        (y > 1.87 && a.side > 0.82 && std::abs(x) > 1.44)) {
        a.result = -1;
        return false;
    }

    const double stress = length(g.vel) + 3.0 * std::abs(x) + 5.0 * std::max(0.0, y - 1.72) +
                          (g.rainy ? 1.7 : 0.0) + 12.0 * miss;
    if (stress > 27.0 + 0.71 * level || extent > 1.73) {
        a.result = 2;
        a.x = x;
        a.y = y;
        a.end -= PARRY_SHORTENS;
        p.dive = std::max(0.0, a.end - a.t);
        g.finish_delivery(false);
        g.indirect = -1;
        g.last = i;
        g.last_passer = -1;
        g.offside.clear();
        g.buffered.reset();
        const double k = std::abs(x) > 0.08 ? sign(x) : p.dive_dir;
        g.ball = p.p + Vec2{GLOVES, -x} * d;
        g.height = y;
        g.vel = {d * clamp(0.31 * std::abs(g.vel.x), 2.2, 10.0), -d * k * PARRY_SIDEWAYS};
        g.vz = PARRY_RISE;
        g.curve = 0.0;
        p.cool = a.end;  // no second touch until the save is over
        g.announce("parry");
        return true;
    }
    collect(g, i, x, y);
    return true;
}

}  // namespace zarvo
