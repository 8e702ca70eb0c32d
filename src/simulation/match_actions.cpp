// Actions and the kick model: the one entry for discrete inputs (`action`), the one
// entry for kicks (`kick`), and the strike that turns a prepared kick into a ball
// velocity, lift and swerve (`hit_ball`), with the receiver and the offside marks.
#include <algorithm>
#include <cmath>
#include <limits>

#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {

namespace {

// Turns discrete inputs into player moves and ball strikes in stages. `action` checks a key press
// against the match state, then changes the active player at once, stores a kick in `buffered`, or
// passes it to `kick`. `kick` only records a `windup` and starts the body motion, so the ball
// stays with its owner. `hit_ball` later picks the target and receiver, reads the set-piece label
// and frees the ball with its velocity, lift and swerve. Chance comes from `seed_rng`, so the
// order and number of draws are part of the match's repeatability.
constexpr double WINDUP_LONG = 0.22;    // "shoot", "finesse", "cross"
constexpr double WINDUP_SHORT = 0.115;  // "pass", "through"
constexpr double WINDUP_THROW = 0.32;
constexpr double FOLLOW_THROUGH = 0.3167;
constexpr double THROW_START = 0.55;
constexpr double THROW_RELEASE = 0.24;
constexpr double KICK_COOL = 0.25;
// Both windows count ticks: at 60 a second, 25 is about 0.42 s and 106 about 1.77 s.
constexpr int64_t FIRST_TIME_WINDOW = 25;
constexpr int64_t DISTRIBUTION_WINDOW = 106;

bool is_kick_key(std::string_view key) {
    return key == "pass" || key == "through" || key == "cross" || key == "shoot" || key == "finesse";
}

bool is_action_key(std::string_view key) {
    return std::find(Match::ACTION_KEYS.begin(), Match::ACTION_KEYS.end(), key) != Match::ACTION_KEYS.end();
}

// Restarts from which nobody is offside.
bool offside_exempt(const std::string& restart) {
    // These labels are compared as text with `restart_type`, and the first also selects a throw in
    // `kick`, so a changed label must change everywhere it is used.
    return restart == "Saque de banda" || restart == "Córner" || restart == "Saque de arco";
}

}  // namespace

void Match::action(int s, std::string_view key, double power, Vec2 aim) {
    if (players.empty() || (s != 0 && s != 1) || !is_action_key(key)) return;
    // Non-finite input is refused first, because limiting the range cannot repair a NaN.
    if (!std::isfinite(power) || !finite(aim)) return;
    power = clamp(power, 0.0, 1.0);
    aim = limit_length(aim, 1.0);

    if (finished || paused || interval_left > 0.0 || freeze > 0.0 || penalty_flight) return;
    const int i = active[static_cast<size_t>(s)];
    if (i < 0 || i >= static_cast<int>(players.size())) return;
    PlayerState& p = players[static_cast<size_t>(i)];

    if (penalty) {
        if (key == "shoot" && s == pen_side) take_penalty(aim.y, power);
        return;
    }
    if (p.down > 0.0 && key != "switch") return;
    if (key == "simulate") {
        Rules::simulate(*this, i);
        return;
    }
    const bool kick_key = is_kick_key(key);
    if (owner == i && p.save) {
        // A keeper holding the ball after a save: his distribution waits for the hold.
        if (kick_key) buffered = BufferedKick{i, std::string(key), power, aim, tick + DISTRIBUTION_WINDOW};
        return;
    }
    if (kick_key && incoming(s)) {
        // A first-time kick, started when the ball arrives; a new press replaces it.
        buffered = BufferedKick{i, std::string(key), power, aim, tick + FIRST_TIME_WINDOW};
        return;
    }
    if (owner == i) {
        if (key == "skill") {
            // Needing more than 0.15 before paying 0.1 leaves energy above 0.05, so it cannot go
            // negative here.
            if (windup || p.energy <= 0.15 || p.cool > 0.0) return;
            p.energy -= 0.1;
            const Vec2 burst = length(aim) <= 0.25 ? p.face * 8.0 : unit(aim) * 8.0;
            p.v = move_toward(p.v, burst, 4.35);
            p.cool = 0.36;
        } else if (kick_key) {
            kick(i, std::string(key), power, aim);
        }
        return;
    }
    if (owner >= 0 && side(owner) == s) return;  // a team-mate has it

    // The search centre leads the ball by 0.2 s and shifts up to 4 m with the aim: for a ball at
    // 10 m/s along x and aim (0, 1) it lies 2 m ahead and 4 m across.
    if (key == "switch") {
        // The keeper is the last resort; one who has been sent off is never selected.
        const int next = nearest(s, ball + vel * 0.2 + aim * 4.0, i);
        if (players[static_cast<size_t>(next)].cards < 2) active[static_cast<size_t>(s)] = next;
    } else if ((key == "tackle" || key == "slide") && p.cool <= 0.0) {
        // With five a side a slide becomes a standing tackle: a 4 m/s lunge instead of 8 and no
        // `slide` time.
        const bool sliding = key == "slide" && n == 11;
        p.kick = 0.26;
        p.slide = sliding ? 0.5 : 0.0;
        p.cool = 0.75;
        // The velocity he arrived with is saved before the lunge overwrites it, since the
        // challenge is given the entry velocity separately.
        const Vec2 entry = p.v;
        p.v = unit(ball - p.p) * (sliding ? 8.0 : 4.0);
        Rules::challenge(*this, i, sliding, true, entry);
    }
}

// While a wind-up is running a second kick is dropped, so the first keeps its key, power and aim.
// Ownership is left to the caller, and `hit_ball` limits the power at the strike.
void Match::kick(int i, const std::string& key, double power, Vec2 aim, int intended) {
    if (windup || i < 0 || i >= static_cast<int>(players.size())) return;
    if (!std::isfinite(power) || !finite(aim)) return;
    const bool throwing = restart_type == "Saque de banda" && n == 11;
    double delay = key == "shoot" || key == "finesse" || key == "cross" ? WINDUP_LONG : WINDUP_SHORT;
    PlayerState& p = players[static_cast<size_t>(i)];
    if (throwing) {
        p.throw_ = THROW_START;
        delay = WINDUP_THROW;
    } else {
        // The motion outlasts the wind-up by the follow-through: 0.22 + 0.3167 = 0.5367 s for a
        // shot, 0.4317 s for a pass.
        p.kick = delay + FOLLOW_THROUGH;
    }
    windup = WindupRecord{intended, i, key, power, aim, delay, throwing};
}

void Match::hit_ball(int i, const std::string& key, double power, Vec2 aim, bool throwing, int intended) {
    if (i < 0 || i >= static_cast<int>(players.size())) return;
    // Bad values are replaced here, not refused as in `kick`, so the ball still leaves the player,
    // with zero power and no aim.
    if (!std::isfinite(power) || !finite(aim)) {
        power = 0.0;
        aim = {};
    }
    const int s = side(i);
    const double d = sign_for(s);
    PlayerState& p = players[static_cast<size_t>(i)];
    const double strength = clamp(power, 0.0, 1.0);
    const bool shot = key == "shoot" || key == "finesse";
    const bool aerial = key == "cross";
    const bool through = key == "through" || key == "cross";

    // A side played by a person keeps error 0, which also skips the random draw for passes further
    // down.
    double error = 0.0;
    if (!humans[static_cast<size_t>(s)]) {
        error = Tactics::ERROR[static_cast<size_t>(std::clamp(diff, 0, 4))] * (n == 5 ? 0.68 : 1.0);
    }

    Vec2 aim_point = target(s);
    double pace = 0.0;
    double lift = 0.0;
    curve = 0.0;
    offside.clear();
    int chosen = -1;

    if (shot) {
        stats[static_cast<size_t>(s)].shots += 1;
        // Example: rating 76, energy 0.4 and no error give 0.288 + 0.1 = 0.388. With aim 1 and a
        // 3.66 m half-goal the target is 3.15 m off centre, give or take 1.42 m, so the shot can
        // go wide.
        const double deviation = (100 - rating(p)) * 0.012 + std::max(0.0, 0.5 - p.energy) + 0.82 * error;
        const double angle = std::abs(aim.y) > 0.15 ? aim.y : seed_rng.randf_range(-0.84, 0.84);
        aim_point.y = goal * (0.86 * angle + seed_rng.randf_range(-deviation, deviation));
        pace = 19.0 + 13.0 * strength;
        const double reach = distance(aim_point, ball);
        const double flight = reach / pace;
        // The first term cancels gravity over the flight, so the ball arrives at its starting
        // height; the second adds about 2.9·strength² metres on flights of 0.35 s or more. For 20
        // m at strength 0.5: pace 25.5, flight 0.78 s, lift about 4.8 m/s, roughly 0.7 m higher on
        // arrival.
        lift = clamp(4.9 * flight + 2.9 * strength * strength / std::max(0.35, flight), 0.0, 9.0);
        if (key == "finesse") {
            // The ball starts wide of the target and bends back. A steady turn of 0.32 rad/s
            // drifts about 0.16·flight·reach sideways, close to the 0.152 added to the aim; the
            // two numbers must change together.
            curve = -sign(angle) * d * 0.32;
            aim_point.y += sign(angle) * 0.152 * flight * reach;
        }
    } else {
        const Vec2 dir = length(aim) > 0.22 ? unit(aim) : Vec2{d, 0.0};

        // The offside line: the second largest x·d among the rivals on the pitch (ties count).
        const int rivals = 1 - s;
        double first = -std::numeric_limits<double>::infinity();
        double second = first;
        int counted = 0;
        for (int j = rivals * n; j < rivals * n + n; ++j) {
            const PlayerState& r = players[static_cast<size_t>(j)];
            if (r.cards >= 2) continue;
            const double x = r.p.x * d;
            ++counted;
            if (x > first) {
                second = first;
                first = x;
            } else if (x > second) {
                second = x;
            }
        }
        // Rivals at 50, 31 and 31 give a line of 31. With fewer than two left, −w never wins the
        // maximum below, so only halfway and the ball count.
        const double line = counted >= 2 ? second : -w;
        const double onside_limit = std::max({0.0, ball.x * d, line});
        const bool exempt = offside_exempt(restart_type);
        const double preferred = (0.18 + 0.45 * strength) * w;

        double best = -std::numeric_limits<double>::infinity();
        for (int j = s * n; j < s * n + n; ++j) {
            const PlayerState& q = players[static_cast<size_t>(j)];
            if (j == i || q.cards >= 2 || q.down > 0.0) continue;
            const Vec2 delta = q.p - ball;
            // Everyone beyond the limit is marked, even when he is not a candidate for this pass.
            // On exempt restarts marked players stay selectable, and the list is emptied after the
            // choice.
            if (n == 11 && q.p.x * d > onside_limit) offside.push_back(j);
            if (!exempt && !offside.empty() && offside.back() == j) continue;
            // Direction counts up to 7 and each half-length of distance error costs 3: a man dead
            // ahead at 30 m when 20 m is preferred scores 7 − 0.57 = 6.43.
            double quality = 7.0 * dot(dir, unit(delta)) - 3.0 * std::abs(length(delta) - preferred) / w;
            // The bonus outweighs the other terms, but an intended man who is down, sent off or
            // offside was already skipped above.
            if (j == intended) {
                quality += 50.0;
            } else if (intended == -1) {
                const double margin = brains.size() == 2
                                          ? brains[static_cast<size_t>(s)].corridor(*this, ball, q.p, aerial)
                                          : 5.0;
                quality += 0.53 * clamp(margin, -1.0, 1.0);
                if (aerial) quality -= 1.42 * std::abs(q.p.y) / h;
            }
            if (through) quality += delta.x * d / w;
            if (quality > best) {
                best = quality;
                chosen = j;
                aim_point = pass_point(j, key);
            }
        }
        if (chosen < 0) {
            chosen = nearest(s, p.p, i, true);
            if (chosen == i || players[static_cast<size_t>(chosen)].cards >= 2) {
                // Nobody to find (the last resort being the kicker himself or a keeper
                // who has been sent off): the ball goes straight ahead.
                chosen = -1;
                aim_point = ball + Vec2{d * preferred, 0.0};
            } else {
                aim_point = players[static_cast<size_t>(chosen)].p;
            }
        }
        // The miss is sideways to the wished direction and grows with distance up to 18 m: error
        // 0.1 at 25 m shifts the target by at most 1.8 m.
        if (error > 0.0) {
            aim_point += perpendicular(dir) * (seed_rng.randf_range(-1.0, 1.0) * error *
                                               std::min(18.0, distance(aim_point, ball)));
        }
        if (chosen >= 0 && brains.size() == 2) brains[static_cast<size_t>(s)].sent(*this, i, chosen, key);
        receiver = chosen;
        const double reach = distance(aim_point, ball);
        pace = clamp(9.0 + 0.46 * reach + 3.0 * strength, 9.0, 30.0);
        if (aerial) lift = clamp(5.55 * reach / pace, 4.0, 10.0);
        if (exempt) offside.clear();
        last_passer = i;
    }

    // Must run before `owner` is cleared, because it reads the carrier and returns at once when
    // there is none.
    finish_carry(true);
    if (brains.size() == 2) {
        brains[static_cast<size_t>(s)].history.observe(key, d * aim_point.y / (shot ? goal : h));
    }
    delivery = DeliveryRecord{s, key, shot, ball.x};
    Vec2 u = unit(aim_point - ball);
    if (u == Vec2{}) u = {d, 0.0};
    owner = -1;
    free_time = 0.0;
    last = i;
    vel = u * pace;
    vz = lift;
    // A throw starts at 1.98 m, above both control heights in the ball update, so nobody can take
    // it until it has dropped.
    if (throwing) {
        height = 1.98;
        vz = 3.1;
        vel = u * std::min(15.0, pace);
        p.throw_ = THROW_RELEASE;
    }
    announce(restart_type.empty() || shot ? key : restart_type);
    restart_type.clear();
    p.cool = KICK_COOL;
    if (throwing) p.face = u;
    if (!shot && chosen >= 0) active[static_cast<size_t>(s)] = chosen;
}

}  // namespace zarvo
