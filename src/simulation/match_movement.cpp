// Player movement and slips: what drives each player on a tick of live play (the
// person's Command, the brain's plan, the keeper's reactions, computer tackles), the
// locomotion model that turns it into motion, and the fall that slips and tackles use.
#include <cmath>
#include <numbers>

#include "simulation/goalkeeping.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {

namespace {

constexpr int SWITCH_TICKS = 36;        // the automatic switch looks every 0.6 s
constexpr double SWITCH_STICK = 0.1;    // a stick moved this far keeps the active player
constexpr double CHASE_STICK = 0.12;    // a receiver below this runs to meet the pass by himself
constexpr double CONTAIN_GAP = 0.87;    // m goal-side of the ball when containing
constexpr double CONTAIN_TACKLE = 1.1;  // m: a containing player tackles from this close
constexpr double WINDUP_DRIVE = 0.22;   // the drive left to an owner preparing a kick
constexpr double WON_DRIVE = 0.38;      // the drive left after winning a tackle
constexpr double ARRIVED = 0.14;        // m: no drive this close to the destination
constexpr double EASE_SHARP = 0.73;     // chasers, pressers and the keeper ease off late
constexpr double EASE_SOFT = 2.35;      // everybody else eases off early
constexpr double RESTART_GAP = 5.5;     // m kept from a rival restart, eleven a side
constexpr double SMALL_RESTART_GAP = 2.85;
constexpr double SMOTHER_ETA = 0.12;
constexpr double SMOTHER_WIDTH = 0.74;
constexpr double SMOTHER_HEIGHT = 0.15;
constexpr double LUNGE_SPEED = 4.8;
constexpr double LUNGE_CHANCE = 0.051;
constexpr double LUNGE_TIME = 0.5;

constexpr double RUN_SPEED = 5.9;
constexpr double SPRINT_SPEED = 7.95;
constexpr double KEEPER_SPEED = 6.65;
// At this rate a full energy of 1 lasts about 24 s of unbroken sprinting; getting it back takes
// about 56 s at rest or 167 s at a jog.
constexpr double SPRINT_DRAIN = 0.041;   // energy a second
constexpr double REST_RECOVERY = 0.018;  // below 2.7 m/s
constexpr double JOG_RECOVERY = 0.006;

constexpr double SLIP_PACE = 5.55;
constexpr double PLANT_WAIT = 1.1;
constexpr double SLIP_PAUSE = 5.0;

// Maps a rating of 60 to 0, 80 to 0.5 and 100 to 1; ratings outside that range are held at the
// ends.
double agility_of(const PlayerState& p) {
    return clamp((rating(p) - 60.0) / 40.0, 0.0, 1.0);
}

// A fixed build factor by index, 0.97 to 1.054, repeating every eight players.
double stature_of(int i) {
    // Stepping by 3 through a cycle of eight keeps neighbouring indices apart: players 0, 1, 2 and
    // 3 get 0.97, 1.006, 1.042 and 0.982.
    return 0.97 + mod(3 * i, 8) * 0.012;
}

// Turns unit facing `face` toward `look` the shorter way by at most `most` radians.
Vec2 turn_toward(Vec2 face, Vec2 look, double most) {
    if (length_squared(face) <= 0.0) return look;
    // The signed angle lies between −π and π, so its sign already picks the shorter way and the
    // clamp only limits its size.
    const double angle = std::atan2(cross(face, look), dot(face, look));
    return unit(rotated(face, clamp(angle, -most, most)));
}

}  // namespace

// Both brains plan before either side's loop runs. Then side 0 is handled completely before side
// 1, player by player, so a ball won or lost by one man is already seen by those after him in the
// same tick.
void Match::move_teams(double dt) {
    if (players.size() != static_cast<size_t>(2 * n) || brains.size() != 2) return;
    slip_delay = std::max(0.0, slip_delay - dt);
    brains[0].plan(*this, dt);
    brains[1].plan(*this, dt);

    const auto valid = [&](int j) { return j >= 0 && j < 2 * n; };
    for (int s = 0; s < 2; ++s) {
        const double d = sign_for(s);
        Tactics& brain = brains[static_cast<size_t>(s)];
        const Command cmd = commands[static_cast<size_t>(s)];
        const Vec2 move = cmd.move;
        const double stick = length(move);
        const bool human = humans[static_cast<size_t>(s)];
        const bool collecting = owner == -1 && valid(receiver) && side(receiver) == s;
        // Not const, because a challenge won further down sets it, and team-mates later in the
        // loop then stop closing the ball down.
        bool has = valid(owner) && side(owner) == s;
        const int near = valid(brain.press) && side(brain.press) == s ? brain.press : -1;

        // The automatic switch to the pressing player.
        int& act = active[static_cast<size_t>(s)];
        if (human && !has && !collecting && near != -1) {
            // The routine switch waits for the shared tick counter and leaves a person who is
            // steering or holding alone. A sent-off active player is replaced without that wait,
            // since the loop below skips him and the person would be moving nobody.
            const bool idle = tick % SWITCH_TICKS == 0 && stick < SWITCH_STICK && !cmd.hold;
            const bool sent_off = valid(act) && players[static_cast<size_t>(act)].cards >= 2;
            if (idle || sent_off) act = near;
        }
        // If the presser is already the active player, the cover man becomes the second chaser,
        // who joins in while press is held. Otherwise second is simply near again.
        const int second = near == act ? brain.cover : near;
        // Keeps the level inside the range used to index Tactics::LOOK below.
        const int level = std::clamp(brain.level, 0, 4);

        // Side s owns the indices from s * n to s * n + n − 1; with five a side, side 1 is players
        // 5 to 9.
        for (int i = s * n; i < s * n + n; ++i) {
            PlayerState& p = players[static_cast<size_t>(i)];
            if (p.cards >= 2) continue;
            // These timers run before the check on down, so they also count for a player lying on
            // the ground.
            p.cool = std::max(0.0, p.cool - dt);
            p.kick = std::max(0.0, p.kick - dt);
            p.throw_ = std::max(0.0, p.throw_ - dt);
            p.slide = std::max(0.0, p.slide - dt);
            if (p.down > 0.0) continue;

            const bool keeper = is_keeper(i);
            if (keeper) {
                if (!p.save) Keeper::anticipate(*this, i);
                // Tested again after anticipate, which may just have started a save; such a keeper
                // must not also be moved as a runner this tick.
                if (p.save) continue;  // diving or holding the ball: not moved
                if (owner == i && buffered && buffered->id == i) {
                    // Copied out first because the reset destroys the record whose values kick
                    // still needs. A kick whose expiry tick has passed is dropped without being
                    // played.
                    const BufferedKick queued = *buffered;
                    buffered.reset();
                    if (tick <= queued.expires) kick(i, queued.key, queued.power, queued.aim);
                }
            }

            // The drive.
            const bool manual = human && i == act;
            const bool chasing = i == receiver && owner == -1;
            Vec2 direction;
            bool sprint = false;
            bool contain = false;
            bool moved = true;
            // A person's receiver with an almost idle stick drops to the automatic branches, where
            // chasing sends him to meet the pass.
            if (manual && !(chasing && stick < CHASE_STICK)) {
                direction = move;
                sprint = cmd.run;
                if (!has && cmd.hold && !collecting) {
                    // The spot lies on the ball's own-goal side: for a side with d = 1 and the
                    // ball at x = 10 it is x = 9.13. Capping the offset at length 1 gives full
                    // drive from a metre away and a gentler one closer in.
                    const Vec2 spot = ball - Vec2{CONTAIN_GAP * d, 0.0};
                    direction = limit_length(spot - p.p, 1.0);
                    contain = true;
                    if (distance(p.p, ball) < CONTAIN_TACKLE && p.cool <= 0.0 && valid(owner) &&
                        side(owner) != s) {
                        action(s, "tackle");
                    }
                }
            } else if (owner == i) {
                direction = clean_direction(brain.on_ball(*this, i));
                sprint = p.energy > 0.26 && distance(p.p, target(s)) > 0.29 * w && possession > 0.32;
            } else {
                Vec2 dest = static_cast<size_t>(i) < brain.destinations.size()
                                ? brain.destinations[static_cast<size_t>(i)]
                                : p.home;
                const bool closing = !has && !collecting && (i == near || (i == second && cmd.press));
                bool sharp = true;
                if (keeper) {
                    dest = brain.keeper_target(*this, cmd);
                    contain = true;
                } else if (chasing) {
                    dest = meeting_point(p);
                    sprint = true;
                } else if (closing) {
                    if (owner == -1) {
                        dest = intercept(s, Tactics::LOOK[static_cast<size_t>(level)]);
                    } else {
                        const PlayerState& carrier = players[static_cast<size_t>(owner)];
                        // Aims ahead of the carrier by a lead time that grows with distance. From
                        // 2 m it is 0.076 s, so a carrier at 6 m/s is met about 0.46 m ahead of
                        // the ball; the cap of 0.18 s applies from roughly 4.7 m.
                        dest = ball + carrier.v * std::min(0.18, 0.038 * distance(p.p, ball));
                    }
                    sprint = true;
                } else if (i == brain.runner && (has || collecting)) {
                    sprint = p.energy > 0.2;
                    sharp = false;
                } else if (!has && !collecting) {
                    sprint = distance(dest, p.p) > 0.25 * w && p.energy > 0.18;
                    contain = distance(p.p, ball) < 0.32 * w;
                    sharp = false;
                } else {
                    sharp = false;
                }

                // Rivals keep their distance from a set-piece taker or a keeper holding the ball.
                if (valid(owner) && side(owner) != s) {
                    const PlayerState& holder = players[static_cast<size_t>(owner)];
                    if (holder.save || !restart_type.empty()) {
                        const double r = n == 5 ? SMALL_RESTART_GAP : RESTART_GAP;
                        // Both points are tested, so a man already too close walks out even if his
                        // destination is far away, and a man outside does not walk in.
                        if (distance(dest, holder.p) < r || distance(p.p, holder.p) < r) {
                            Vec2 away = unit(p.p - holder.p);
                            if (length_squared(away) <= 0.0) away = {-d, 0.0};
                            // The extra 0.22 m exceeds ARRIVED, so a man who stops 0.14 m short of
                            // this point still stands outside r.
                            dest = holder.p + away * (r + 0.22);
                            sprint = false;
                        }
                    }
                }

                // With an unusable destination he aims at his own position, which makes the gap
                // zero and leaves him without drive.
                if (!finite(dest)) dest = p.p;
                const double gap = distance(dest, p.p);
                const double k = sharp ? EASE_SHARP : EASE_SOFT;
                // Full drive until close, then a linear fade. At a gap of 1 m a sharp mover still
                // has full drive (0.92 / 0.73, clamped to 1), while a soft one is down to 0.39.
                // Inside ARRIVED the drive is zero, which prevents jitter around the destination.
                direction = gap > ARRIVED ? unit(dest - p.p) * clamp((gap - 0.08) / k, 0.0, 1.0) : Vec2{};

                // A computer player's challenge on the rival carrier.
                if (!has && valid(owner) && side(owner) != s && brain.can_challenge(*this, i, keeper)) {
                    if (keeper && Keeper::box(*this, i)) {
                        // The lateral offset of the ball is turned into the keeper's own frame by
                        // d, then held to the width he can smother.
                        const double x = clamp(-(ball.y - p.p.y) * d, -SMOTHER_WIDTH, SMOTHER_WIDTH);
                        Keeper::launch(p, d, SMOTHER_ETA, x, SMOTHER_HEIGHT);
                        Keeper::collect(*this, i, x, SMOTHER_HEIGHT);
                        has = true;
                        moved = false;
                    } else {
                        // The order of these tests matters: the random number is drawn only once
                        // the others pass. Reordering them would change how many values are drawn,
                        // and with that the rest of a seeded match.
                        const bool lunge = n == 11 && !keeper && length(p.v) > LUNGE_SPEED &&
                                           seed_rng.randf() < LUNGE_CHANCE;
                        if (lunge) p.slide = LUNGE_TIME;
                        if (Rules::challenge(*this, i, lunge, false)) {
                            direction *= WON_DRIVE;
                            has = true;
                        }
                    }
                }
            }

            // This leaves the whole method, not just the loop, so when play stops during side 0's
            // turn, side 1 is not moved either.
            if (finished || freeze > 0.0) return;  // a stoppage began: nobody else moves
            // He was upright at the top of this pass, so a positive down here was set during it.
            if (!moved || p.down > 0.0) continue;
            if (owner == i && windup) direction *= WINDUP_DRIVE;
            // A keeper steered by a person is passed as an ordinary runner, so energy and rating
            // affect his speed.
            travel(i, p, direction, sprint, keeper && !manual, contain, dt);
        }
    }
}

// Works from the pace at the start of the tick: first the chance of a slip, then top speed,
// energy, velocity, position and finally facing. The length of direction is the drive, and it
// scales the wished speed.
void Match::travel(int i, PlayerState& p, Vec2 direction, bool sprint, bool keeper, bool contain, double dt) {
    direction = clean_direction(direction);
    const Vec2 input = unit(direction);
    const double old = length(p.v);
    // 0 straight on, 1 at right angles or with no motion or no wish, 2 for a full reversal.
    const double turn = 1.0 - clamp(dot(unit(p.v), input), -1.0, 1.0);
    const double agility = agility_of(p);

    // On a slip, down has already set the velocity, so the rest of the step is skipped and he is
    // not accelerated on top of it.
    if (losing_grip(i, p, old, turn, direction, agility, dt)) return;

    const bool owns = owner == i;
    const bool wet = rainy;
    // A fresh player rated 75 gets factors of 1 and sprints at 7.95 m/s; with no energy left he
    // manages about 6.84.
    double speed =
        (sprint ? SPRINT_SPEED : RUN_SPEED) * (0.86 + 0.14 * p.energy) * (0.85 + 0.002 * rating(p));
    if (keeper) speed = KEEPER_SPEED;
    if (owns) {
        // The ball costs speed, more so in a turn: 0.98 of it remains straight ahead at full
        // agility, 0.74 in a full reversal with none.
        speed *= 0.95 - 0.105 * turn + 0.03 * agility;
        if (sprint) speed *= 0.97 + 0.03 * std::cos(2.0 * std::numbers::pi * p.gait);
    }
    if (keeper) speed = std::min(speed, KEEPER_SPEED);

    // Energy drains only when he is really sprinting: a drive above about 0.69 and already faster
    // than 4.4 m/s. Otherwise he recovers, even with sprint requested.
    if (sprint && length_squared(direction) > 0.48 && old > 4.4) {
        p.energy -= SPRINT_DRAIN * dt;
    } else {
        p.energy += (old < 2.7 ? REST_RECOVERY : JOG_RECOVERY) * dt;
    }
    p.energy = clamp(p.energy, 0.0, 1.0);

    const double stature = stature_of(i);
    const double accel = (13.2 + 5.5 * agility) / stature * (wet ? 0.94 : 1.0);
    const double brake = (19.2 + 4.0 * agility) * (wet ? 0.84 : 1.0);

    Vec2 wish = direction * speed;
    // 1.37 corresponds to a change of direction of about 112 degrees. The zero wish makes him
    // brake until he is down to 2.1 m/s, after which the new direction takes effect.
    if (turn > 1.37 && old > 2.1) {
        wish = {};  // a sharp reversal: he stops before turning
    } else if (old > 3.0 && turn > 0.13) {
        wish *= 1.0 - std::min(0.27, 0.21 * turn);
    }
    // Braking is stronger than acceleration, so the rate depends on whether he is faster than he
    // wishes to be.
    p.v = move_toward(p.v, wish, dt * (old > length(wish) ? brake : accel));

    const double pace = length(p.v);
    p.gait = wrap01(p.gait + clamp(pace / 2.64, 0.83, 2.31) * dt);
    // Uses the velocity just updated, not the one he began the tick with.
    p.p += p.v * dt;

    // Facing.
    Vec2 look = pace > 0.38 ? unit(p.v) : (owns ? p.face : unit(ball - p.p));
    if (contain && pace < 3.7 && !owns) look = unit(ball - p.p);
    const bool preparing = owns && windup && windup->id == i;
    if (preparing && !windup->throwing) {
        const bool at_goal = windup->key == "shoot" || windup->key == "finesse";
        const Vec2 aim = at_goal ? target(side(i)) - p.p : windup->aim;
        if (finite(aim) && length(aim) > 0.2) look = unit(aim);
    }
    if (length_squared(look) > 0.0) {
        double rate = (10.8 + 4.6 * agility) / stature;
        if (preparing) {
            rate = 23.0;
        } else if (old > 4.0) {
            rate *= 0.67;
        }
        p.face = turn_toward(p.face, look, rate * dt);
    }
}

// Returns true if he fell. A plant is a hard brake or a turn of roughly 81 degrees or more at
// speed, and each plant gets at most one roll.
bool Match::losing_grip(int i, PlayerState& p, double pace, double turn, Vec2 direction, double agility,
                        double dt) {
    p.plant_wait = std::max(0.0, p.plant_wait - dt);
    if (pace < SLIP_PACE || slip_delay > 0.0 || p.plant_wait > 0.0 || is_keeper(i)) return false;
    if (p.kick > 0.0 || p.slide > 0.0 || p.throw_ > 0.0 || p.down > 0.0 || p.cool > 0.0) return false;
    if (freeze > 0.0 || penalty || shootout || !restart_type.empty() || windup) return false;

    const bool braking = length_squared(direction) < 0.025;
    if (!braking && turn < 0.84) return false;
    // Set before the roll, whatever its outcome. Otherwise a turn lasting several ticks would be
    // rolled on each of them and slips would become far more frequent.
    p.plant_wait = PLANT_WAIT;  // a hard plant

    // Braking at 6.6 m/s gives 0.5 × 0.57 = 0.285. With agility 0.5 and full energy the chance is
    // then about 1.3 % in rain and 0.07 % in the dry. The 5.55 here matches SLIP_PACE, so strain
    // rises from zero at the threshold.
    const double strain = smoothstep(5.55, 7.65, pace) * (braking ? 0.57 : smoothstep(0.8, 1.95, turn));
    const double chance =
        strain * (rainy ? 0.048 : 0.0025) * (1.23 - 0.52 * agility + 0.57 * (1.0 - p.energy));
    // Written with negations so that a NaN chance also means no slip; a zero chance returns
    // without drawing a random number.
    if (!(chance > 0.0) || !(seed_rng.randf() < chance)) return false;

    // Taken before down, which rewrites p.v.
    const Vec2 drift = unit(p.v);
    Rules::down(*this, i, Rules::SLIP, drift);
    const double c = cross(drift, direction);
    // Has to follow down, which sets its own fall_side; a clear sideways wish overrides that
    // choice.
    if (std::abs(c) > 0.08) p.fall_side = sign(c);
    // Shared by both teams, so one slip keeps everybody else from slipping for five seconds.
    slip_delay = SLIP_PAUSE;
    return true;
}

// The fall: player i goes to the ground with fall kind `kind`, falling along the unit
// vector `direction`, and loses the ball if he had it.
void Rules::down(Match& g, int i, int kind, Vec2 direction) {
    if (i < 0 || i >= static_cast<int>(g.players.size())) return;
    if (!finite(direction)) direction = {};
    PlayerState& p = g.players[static_cast<size_t>(i)];
    const int s = g.side(i);

    p.fall = kind;
    const double c = cross(p.face, direction);
    // When he falls nearly along his facing, or with no direction, neither side is favoured and
    // the parity of his index decides, which keeps the result repeatable.
    p.fall_side = std::abs(c) > 0.01 ? sign(c) : (i % 2 == 1 ? 1.0 : -1.0);
    p.down = kind == ROLL ? 1.55 : 1.34;
    p.cool = p.down + 0.09;
    p.kick = p.throw_ = p.slide = 0.0;
    // Caps the old speed at 5 m/s, keeps 64 % of it and adds a push: a man at 7 m/s falling
    // straight ahead slides off at 3.2 + 1.25 = 4.45 m/s.
    p.v = limit_length(p.v, 5.0) * 0.64 + direction * 1.25;

    if (g.active[static_cast<size_t>(s)] == i) g.active[static_cast<size_t>(s)] = g.nearest(s, g.ball, i);
    if (static_cast<size_t>(s) < g.brains.size()) g.brains[static_cast<size_t>(s)].next_scan = 0.0;

    if (g.owner == i) {
        // Called while owner is still i; the ownership is cleared afterwards.
        g.finish_carry(false);
        g.windup.reset();
        g.buffered.reset();
        g.owner = -1;
        g.last = i;
        g.last_passer = -1;
        g.free_time = 0.0;
        g.height = Match::BALL_RADIUS;
        // The ball inherits the reduced velocity computed above plus a nudge the way he faces, so
        // it runs on ahead of him.
        g.vel = p.v + p.face * 2.3;
        g.vz = 0.56;
        g.curve = 0.0;
        g.restart_type.clear();
    }
}

}  // namespace zarvo
