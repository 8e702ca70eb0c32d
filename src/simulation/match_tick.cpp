// The match tick: one fixed sequence of work per 1/60 s. Each phase of the match
// (half-time show, penalty flight, stoppage, penalty waiting for its kick) ends the
// tick early, so only live play reaches the clock, the movement and the ball.
#include <cmath>

#include "simulation/goalkeeping.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {

namespace {

constexpr double INTERVAL_EPSILON = 0.00001;
// Repeated subtraction of dt can leave a tiny remainder instead of zero; below this the freeze
// counts as over, so play does not wait one more tick.
constexpr double FREEZE_EPSILON = 0.000001;
constexpr double GROUND_BRAKE = 12.0;   // m/s² for a player on the ground
constexpr double WET_SLIP_BRAKE = 7.8;  // m/s² after a slip on a wet pitch
constexpr double LINE_MARGIN = 0.24;    // players stay this far inside the lines
constexpr double STOPPAGE_ROLL_BRAKE = 5.6;
constexpr double COMPUTER_PENALTY_WAIT = 1.65;
constexpr double HUMAN_PENALTY_WAIT = 4.5;
constexpr double HALF_START_PAUSE = 1.65;
constexpr double HALF_ENERGY = 0.32;
// The trigger, about 0.721 m, lies just under SEPARATION, so a pair pushed out to 0.73 m no longer
// qualifies.
constexpr double SEPARATION_SQUARED = 0.52;  // pairs closer than √0.52 m are pushed apart
constexpr double SEPARATION = 0.73;
constexpr double STRIKE_AHEAD = 0.456;
constexpr double STRIKE_SIDE = 0.194;
constexpr double FOLLOW_THROUGH = 0.3167;

// Players sent off, on the ground or in the middle of a save neither push others nor get pushed.
bool stands(const PlayerState& p) {
    return p.cards < 2 && p.down <= 0.0 && !p.save;
}

}  // namespace

void Match::step(double dt) {
    if (finished || paused || players.empty() || !std::isfinite(dt) || dt <= 0.0) return;
    for (Command& c : commands) c.move = clean_direction(c.move);

    // The half-time show: only its countdown runs.
    if (interval_left > 0.0) {
        interval_left = std::max(0.0, interval_left - dt);
        // This branch returns before `tick` advances, so the show leaves the tick count and every
        // other timer untouched.
        if (interval_left < INTERVAL_EPSILON) {
            interval_left = 0.0;
            banner.clear();
        }
        return;
    }

    tick += 1;
    play_on = std::max(0.0, play_on - dt);

    const Vec2 inner{w - LINE_MARGIN, h - LINE_MARGIN};
    auto keep_inside = [&](Vec2& q) {
        q.x = clamp(q.x, -inner.x, inner.x);
        q.y = clamp(q.y, -inner.y, inner.y);
    };

    // Runs ahead of the phase checks, so falls and saves carry on through stoppages and penalties.
    for (PlayerState& p : players) {
        if (p.down > 0.0) {
            p.down = std::max(0.0, p.down - dt);
            // The weaker brake makes a wet slip longer: from 6 m/s a player slides about 2.3 m
            // instead of 1.5 m.
            const double brake = p.fall == Rules::SLIP && rainy ? WET_SLIP_BRAKE : GROUND_BRAKE;
            p.v = move_toward(p.v, Vec2{}, dt * brake);
            p.p += p.v * dt;
            keep_inside(p.p);
            if (p.down <= 0.0) p.fall = 0;
        }
        // A frozen tick returns before move_teams, so these timers are run down here.
        if (freeze > 0.0) {
            p.slide = std::max(0.0, p.slide - dt);
            p.kick = std::max(0.0, p.kick - dt);
            p.cool = std::max(0.0, p.cool - dt);
        }
        if (p.save) Keeper::advance(p, dt);
    }

    // Checked before the freeze, which therefore does not count down while a penalty is in flight.
    if (penalty_flight) {
        step_penalty(dt);
        return;
    }

    if (freeze > 0.0) {
        if (pending == "end" || pending == "next_pen") {
            // Each side fills a block of n players with its keeper first: for pen_side 0 and n =
            // 11 this is index 11.
            const int keeper = (1 - pen_side) * n;
            const PlayerState& k = players[static_cast<size_t>(keeper)];
            if (k.save && k.save->result == 1) Keeper::carry(*this, keeper);
        }
        // Lets the ball roll on with the speed punish gives it after an offence. The roll does not
        // move the restart: for "set", resume_play puts the ball back on restart_at.
        if ((pending == "set" || pending == "pen") && (vel.x != 0.0 || vel.y != 0.0)) {
            ball += vel * dt;
            ball.x = clamp(ball.x, -w, w);
            ball.y = clamp(ball.y, -h, h);
            vel = move_toward(vel, Vec2{}, dt * STOPPAGE_ROLL_BRAKE);
        }
        freeze = std::max(0.0, freeze - dt);
        // Zeroed before resume_play, so a new freeze set during the restart is not overwritten.
        if (freeze < FREEZE_EPSILON) {
            freeze = 0.0;
            resume_play();
        }
        return;
    }

    if (penalty) {
        pen_wait += dt;
        const double wait =
            humans[static_cast<size_t>(pen_side == 1 ? 1 : 0)] ? HUMAN_PENALTY_WAIT : COMPUTER_PENALTY_WAIT;
        if (pen_wait > wait) {
            // Aim is drawn before power; swapping the draws would change the outcome for the same
            // seed.
            const double aim = seed_rng.randf_range(-1.0, 1.0);
            const double power = seed_rng.randf_range(0.3, 0.95);
            take_penalty(aim, power);
        }
        return;
    }

    // The clock, with the ends of halves.
    seconds += dt;
    const double regular = std::isfinite(duration) && duration > 0.0 ? duration : 180.0;
    // `duration` is the length of one regular half; halves 2 and 3 are extra time at a third of
    // it, so 180 s gives 60 s.
    const double length_of_half = half >= 2 ? regular / 3.0 : regular;
    if (seconds >= length_of_half + stoppage) {
        const bool last_regular = half == 1;
        const bool last_extra = half >= 3;
        const bool level = score[0] == score[1];
        // Only a level knockout match gets past this at the end of half 1 or 3: the first goes on
        // to extra time, the second to the shootout.
        if ((last_regular || last_extra) && (!knockout || !level)) {
            end_game();
            return;
        }
        if (last_extra) {
            shootout = true;
            prepare_penalty(0);
            return;
        }
        half = std::max(0, half) + 1;
        seconds = 0.0;
        stoppage = 0.0;
        // Kickoffs alternate with the new half: side 1 for half 1, side 0 for half 2, side 1 for
        // half 3.
        kickoff(mod(half, 2));
        static constexpr std::array<const char*, 4> HALF_BANNERS{"", "Segundo tiempo", "Prórroga",
                                                                 "Último tiempo"};
        // Banner and freeze are set after kickoff so that these values are the ones that stand.
        banner = HALF_BANNERS[static_cast<size_t>(std::clamp(half, 0, 3))];
        freeze = HALF_START_PAUSE;
        if (half == 1 && interval_enabled) {
            commands = {};
            interval_left = interval_length();
            // The interval replaces the short pause; play goes live as soon as its countdown ends.
            freeze = 0.0;
        }
        for (PlayerState& p : players) p.energy = std::min(1.0, p.energy + HALF_ENERGY);
        return;
    }

    move_teams(dt);
    // Moving the teams can stop play or end the match; the rest of the tick must not act on that
    // state.
    if (finished || freeze > 0.0) return;

    // Separation: one pass, each push using positions already moved by earlier ones.
    const int count = static_cast<int>(players.size());
    for (int a = 0; a < count; ++a) {
        PlayerState& pa = players[static_cast<size_t>(a)];
        if (!stands(pa)) continue;
        for (int b = 0; b < a; ++b) {
            PlayerState& pb = players[static_cast<size_t>(b)];
            const Vec2 delta = pa.p - pb.p;
            const double s2 = length_squared(delta);
            if (s2 >= SEPARATION_SQUARED || !stands(pb)) continue;
            const double gap = std::sqrt(s2);
            // Players almost on the same spot give no usable direction, so a fixed one avoids
            // dividing by zero and keeps the result repeatable.
            const Vec2 dir = s2 > 0.0001 ? delta / gap : Vec2{0.0, -1.0};
            // Each takes half the shortfall: at a gap of 0.5 m both move 0.115 m and end 0.73 m
            // apart.
            const Vec2 push = dir * ((SEPARATION - gap) * 0.5);
            pa.p += push;
            pb.p -= push;
        }
    }
    // Pushes can carry a player over the lines, so the clamp comes after the whole pass.
    for (PlayerState& p : players) keep_inside(p.p);

    // Release of a prepared kick.
    if (windup) {
        windup->delay -= dt;
        if (windup->delay <= 0.0) {
            // Copied because the reset destroys the record whose values hit_ball still needs.
            const WindupRecord record = *windup;
            windup.reset();
            // If the ball has changed hands since the windup began, the kick is dropped and the
            // ball updates as usual.
            if (record.id >= 0 && record.id == owner) {
                if (!record.throwing) {
                    PlayerState& k = players[static_cast<size_t>(owner)];
                    ball = k.p + k.face * STRIKE_AHEAD + perpendicular(k.face) * STRIKE_SIDE;
                    height = BALL_RADIUS;
                    k.kick = FOLLOW_THROUGH;
                }
                hit_ball(owner, record.key, record.power, record.aim, record.throwing, record.intended);
                return;
            }
        }
    }

    update_ball(dt);
}

}  // namespace zarvo
