// Ball flight, possession and reception: the dribble touch of an owned ball, the
// flight, bounces and roll of a loose one, its collection, the woodwork, and the
// books kept around possession (possession seconds, kick and carry outcomes).
#include <cmath>
#include <numbers>

#include "simulation/goalkeeping.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

// Moves the ball each tick and keeps the records that depend on who has it. `update_ball` ties an
// owned ball to its carrier's stride or flies a loose one, then offers it to the players and
// finally tests the goal frame and lines. A goalkeeping contact, an offside or a rebound ends the
// tick early. The const helpers predict where a moving ball can be met or a pass should go, while
// `finish_delivery` and `finish_carry` turn outcomes into rewards in the side's history.
constexpr double GRAVITY = 9.81;
constexpr double ROLLING_HEIGHT = 0.2;  // below this at the start of a tick the ball rolls
constexpr double ROLL_DRAG = 2.6;       // m/s²
constexpr double WET_ROLL_DRAG = 2.02;
constexpr double AIR_DRAG = 0.7;
constexpr double BOUNCE_SPEED = 1.2;  // smallest downward speed that bounces
constexpr double BOUNCE = 0.49;
constexpr double WET_BOUNCE = 0.36;
constexpr double CURVE_KEPT = 0.6;  // per tick on the grass
constexpr double CONTROL_HEIGHT = 1.68;
constexpr double KEEPER_CONTROL_HEIGHT = 1.95;
constexpr double RECEIVER_REACH = 1.01;
constexpr double OUTFIELD_REACH = 0.69;
constexpr double KEEPER_REACH = 0.84;
constexpr double OWN_TOUCH_LOCK = 0.24;  // s of free_time before a kicker may touch his kick
constexpr double SET_PIECE_HOLD = 1.25;  // s of holding that ends the set-piece status
constexpr double WOOD = 0.12;

}  // namespace

void Match::update_ball(double dt) {
    if (players.empty()) return;
    if (owner >= 0) {
        PlayerState& p = players[static_cast<size_t>(owner)];
        StatsRow& row = stats[static_cast<size_t>(side(owner))];
        if (p.save) {
            // In the keeper's hands: no line is tested.
            Keeper::carry(*this, owner);
            row.possession += dt;
            possession += dt;
            return;
        }
        const double pace = length(p.v);
        // `touch` is a parabola over the stride: 0 at gait 0.34, 1 at gait 0.84, scaled down below
        // about 5.9 m/s. At 6 m/s the ball peaks 0.54 + 0.452 = 0.99 m ahead.
        const double swing = wrap01(p.gait - 0.34);
        double touch = 4.0 * swing * (1.0 - swing) * std::min(1.0, 0.17 * pace);
        double lead = 0.54 + (0.26 + 0.096 * std::max(0.0, pace - 4.0)) * touch;
        double offset = 0.078 - 0.026 * std::cos(2.0 * std::numbers::pi * p.gait);
        // As the delay runs out, the lead shrinks to 0.456 m and the bounce fades to 0, so the
        // ball is settled beside the foot at the strike.
        if (windup) {
            lead = lerp(0.456, lead, smoothstep(0.0, 0.23, windup->delay));
            touch *= smoothstep(0.0, 0.18, windup->delay);
            offset = 0.194;
        }
        const Vec2 spot = p.p + p.face * lead + perpendicular(p.face) * offset;
        // At 60 ticks a second this closes 60% of the gap at 4 m/s or more and 67% at a
        // standstill; the clamp prevents overshoot for a longer dt.
        ball += (spot - ball) * clamp(dt * (36.0 + std::max(0.0, 4.0 - pace)), 0.0, 1.0);
        if (distance(ball, p.p) > 1.42) ball = spot;
        height = BALL_RADIUS + 0.075 * touch;
        // The ball moves with the arms: 0.25 m behind him when `throw_` is 0.55, 0.07 m in front
        // after the 0.32 s wind-up.
        if (p.throw_ > 0.0) {
            height = 1.97;
            ball = p.p + p.face * (0.3 - p.throw_);
        }
        row.possession += dt;
        possession += dt;
        // A running wind-up keeps the label, because `hit_ball` still needs it for the offside
        // exemption and the announcement.
        if (possession > SET_PIECE_HOLD && !windup) restart_type.clear();
    } else {
        const Vec2 start = ball;
        const double start_height = height;
        free_time += dt;
        const double drag = height < ROLLING_HEIGHT ? (rainy ? WET_ROLL_DRAG : ROLL_DRAG) : AIR_DRAG;
        vel = rotated(vel, curve * dt);
        const double speed = length(vel);
        // Drag removes a fixed speed per tick and stops at zero instead of reversing the ball.
        // Rolling at 10 m/s on dry grass, it would cover about 19 m.
        vel = speed > dt * drag ? vel * ((speed - dt * drag) / speed) : Vec2{};
        vz -= GRAVITY * dt;
        height += vz * dt;
        if (height < BALL_RADIUS) {
            height = BALL_RADIUS;
            // Landing at 5 m/s gives 2.45 m/s up when dry, 1.8 when wet. A rolling ball falls only
            // 0.16 m/s per tick, so it stays down, but its swerve is still cut each tick.
            vz = vz < -BOUNCE_SPEED ? std::abs(vz) * (rainy ? WET_BOUNCE : BOUNCE) : 0.0;
            curve *= CURVE_KEPT;
        }
        ball += vel * dt;

        // Collection: the first player in index order who can take it.
        const int count = static_cast<int>(players.size());
        for (int i = 0; i < count; ++i) {
            PlayerState& p = players[static_cast<size_t>(i)];
            if (p.cards >= 2 || p.down > 0.0 || p.cool > 0.0) continue;
            if (i == last && free_time < OWN_TOUCH_LOCK) continue;
            const int s = side(i);
            const double d = sign_for(s);
            // A keeper may use his hands only in his box and not after a pass by his own side;
            // otherwise he is held to the outfield limits below.
            const bool handling =
                is_keeper(i) && Keeper::box(*this, i) && (last_passer == -1 || side(last_passer) != s);
            // A ball heading for his goal faster than 4 m/s goes to the save logic first. If that
            // does not end the update, a started save or a speed above 11 m/s still rules out a
            // plain pick-up.
            if (handling && vel.x * d < -4.0) {
                if (Keeper::contact(*this, i, start, start_height)) return;
                if (p.save || length_squared(vel) > 11.0 * 11.0) continue;
            }
            if (p.save) continue;
            if (height > (handling ? KEEPER_CONTROL_HEIGHT : CONTROL_HEIGHT)) continue;
            const Vec2 to_ball = ball - p.p;
            double reach = handling ? KEEPER_REACH : (i == receiver ? RECEIVER_REACH : OUTFIELD_REACH);
            // Above 10 m/s a player who is not the receiver reaches only 0.42 m, or 0.59 m when
            // facing the ball, instead of 0.69.
            if (!handling && i != receiver && length_squared(vel) > 100.0) {
                reach = 0.42 + 0.17 * std::max(0.0, dot(p.face, unit(to_ball)));
            }
            if (length(to_ball) > reach) continue;
            // Being marked is no offence until he could take the ball, so this comes after the
            // reach test and before any control.
            if (std::find(offside.begin(), offside.end(), i) != offside.end()) {
                offside_stop();
                return;
            }
            if (handling) {
                const double x = clamp(-(ball.y - p.p.y) * d, -0.73, 0.73);
                const double at = height;
                Keeper::launch(p, d, 0.09, x, at);
                Keeper::collect(*this, i, x, at);
                return;
            }
            // Leaving the loop instead of returning lets the line tests below still judge a ball
            // collected beyond a line.
            give(i);
            break;
        }
    }

    // The goal frame: the woodwork first, then the line decisions.
    if (std::abs(ball.x) > w + BALL_RADIUS) {
        const double side_of_goal = sign(ball.x);
        const bool post = std::abs(std::abs(ball.y) - goal) < WOOD && height < bar + BALL_RADIUS;
        const bool crossbar = std::abs(height - bar) < WOOD && std::abs(ball.y) < goal;
        // The rebound puts the ball back inside the line, so the next tick does not hit the frame
        // again from the same spot. It returns at 68% of its speed along x, at least 4 m/s: 20
        // becomes 13.6.
        if (post || crossbar) {
            announce("wood");
            ball.x = side_of_goal * (w - WOOD);
            vel.x = -side_of_goal * std::max(4.0, 0.68 * std::abs(vel.x));
            owner = -1;
            return;
        }
        judge_lines();
    } else if (std::abs(ball.y) > h + BALL_RADIUS) {
        judge_lines();
    }
}

// For a loose ball the look-ahead is cut to the nearest man's estimated arrival. With the ball at
// 10 m/s and him 6.5 m away, that is 6.5 / 13 = 0.5 s, so 5 m along its path.
Vec2 Match::intercept(int s, double look) const {
    if (owner >= 0) return ball + players[static_cast<size_t>(owner)].v * look;
    const int k = nearest(s, ball + vel * look);
    const double eta = distance(players[static_cast<size_t>(k)].p, ball) / std::max(7.0, length(vel) + 3.0);
    return ball + vel * std::min(look, eta);
}

// Takes the closest point on the path, at most 1.45 s ahead, and moves it on if he would be late.
// Ball at 10 m/s, player 6 m along and 5 m aside: in 0.6 s he covers 4.7 m, so the point moves
// from 6 to 7.5 m. The early return also avoids dividing by zero.
Vec2 Match::meeting_point(const PlayerState& p) const {
    const double speed2 = length_squared(vel);
    if (speed2 < 0.5) return ball;
    const double speed = std::sqrt(speed2);
    const Vec2 u = vel / speed;
    const double along = clamp(dot(p.p - ball, u), 0.0, 1.45 * speed);
    Vec2 place = ball + u * along;
    const double time = along / speed;
    if (distance(p.p, place) > 7.0 * time + 0.5) place += u * std::min(2.5, 0.15 * speed);
    return place;
}

// Example at 20 m with a man running forward at 5 m/s and w = 52.5: travel time 0.99 s, so a pass
// leads him by 2.67 m and an eleven-a-side through ball by 3.96 + 4.26 = 8.22 m. The result is
// kept 0.82 m inside the lines.
Vec2 Match::pass_point(int j, std::string_view kind) const {
    if (j < 0 || j >= static_cast<int>(players.size())) return ball;
    const PlayerState& q = players[static_cast<size_t>(j)];
    const double d = sign_for(side(j));
    const double dist = distance(q.p, ball);
    const double travel_time = std::min(1.18, dist / clamp(11.0 + 0.46 * dist, 10.0, 29.0));
    Vec2 lead = q.v * (travel_time * (kind == "through" ? 0.8 : 0.54));
    if (kind == "through") lead.x += d * std::min(0.096 * w, travel_time * (n == 5 ? 3.1 : 4.3));
    if (kind == "cross") lead = lerp(lead, Vec2{d * 1.25, -0.15 * q.p.y}, 0.46);
    const Vec2 point = q.p + lead;
    return {clamp(point.x, -w + 0.82, w - 0.82), clamp(point.y, -h + 0.82, h - 0.82)};
}

void Match::finish_delivery(bool success) {
    if (!delivery) return;
    const DeliveryRecord record = *delivery;
    double reward = -1.0;
    if (success) {
        // With w = 52.5, a pass gaining 10.5 m earns 0.54 + 0.2 = 0.74. The floor of 0.21 keeps a
        // completed backward pass from counting as a failure.
        reward = record.shot ? 1.0 : clamp(0.54 + (ball.x - record.x) * sign_for(record.team) / w, 0.21, 1.0);
    }
    if (record.team >= 0 && static_cast<size_t>(record.team) < brains.size()) {
        brains[static_cast<size_t>(record.team)].history.resolve(record.key, reward);
    }
    delivery.reset();
    receiver = -1;
}

// Counts only outfield carries of at least 0.52 s that end 8.3% of the half-length from their
// start, 4.36 m at w = 52.5. Nothing is reset here, so a second call for the same carry would
// record it twice.
void Match::finish_carry(bool kept) {
    if (owner < 0 || possession < 0.52 || is_keeper(owner)) return;
    const PlayerState& p = players[static_cast<size_t>(owner)];
    if (distance(p.p, carry_start) < 0.083 * w) return;
    const int s = side(owner);
    if (static_cast<size_t>(s) >= brains.size()) return;
    History& history = brains[static_cast<size_t>(s)].history;
    history.observe("carry", p.p.y * sign_for(s) / h);
    history.resolve("carry", kept ? 0.55 : -1.0);
}

bool Match::incoming(int s) const {
    return owner == -1 && receiver >= 0 && (s == 0 || s == 1) && receiver == active[static_cast<size_t>(s)] &&
           side(receiver) == s;
}

}  // namespace zarvo
