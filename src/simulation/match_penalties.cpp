// Penalties, the shoot-out and the end of the match. A penalty is a scripted duel
// outside the ball physics: the set-up, the wait, one decision at the kick (where the
// ball goes, how high, whether the keeper saves it), a timed flight and its outcome.
#include <cmath>

#include "simulation/goalkeeping.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

constexpr double SPOT = 11.0;  // m from the goal line, eleven a side
constexpr double SMALL_SPOT = 6.0;
constexpr double TAKER_BEHIND = 0.49;  // the taker stands this far behind the spot
constexpr double TAKER_ASIDE = 0.12;
constexpr double AIM_SHARE = 0.86;  // the widest aim as a share of the goal's half-width
constexpr double OVER_THE_BAR = 0.975;
constexpr double STRETCH = 2.1;  // m the keeper's guess reaches, eleven a side
constexpr double SMALL_STRETCH = 1.2;
constexpr double SAVE_WINDOW = 0.87;  // m between guess and shot that he still saves
constexpr double SMALL_SAVE_WINDOW = 0.49;
constexpr double REACH = 2.19;  // m: the farthest ball (lateral, above 1.35 m) he gets to
constexpr double RUN_UP = 0.215;
constexpr double STRIKE = 0.5317;       // s of the taker's kick: run-up and strike
constexpr double HALF_GRAVITY = 4.905;  // m/s²
constexpr double RUN_ON = 17.0;         // m/s of a ball that beat the keeper
constexpr double SAVED_TAIL = 0.29;     // s the flight lasts after a save
constexpr double BEATEN_TAIL = 0.048;   // s after any other kick
constexpr double DECIDED_PAUSE = 2.3;   // s between the deciding kick and the end
constexpr int REGULAR_KICKS = 5;
constexpr double LINE_MARGIN = 0.24;  // live play keeps players this far inside the lines

}  // namespace

void Match::prepare_penalty(int s) {
    if (players.size() != static_cast<size_t>(2 * n)) return;
    s = s == 1 ? 1 : 0;
    const int o = 1 - s;
    const double d = sign_for(s);

    booking.reset();
    pen_side = s;
    penalty = true;
    penalty_flight.reset();
    pen_wait = 0.0;
    restart_type.clear();
    owner = -1;
    windup.reset();
    buffered.reset();

    const Vec2 goal_centre = target(s);
    const Vec2 spot = goal_centre - Vec2{(n == 5 ? SMALL_SPOT : SPOT) * d, 0.0};
    ball = spot;
    height = BALL_RADIUS;
    vel = {};
    vz = 0.0;
    curve = 0.0;

    const int taker = nearest(s, spot);
    // A keeper who has been sent off is replaced in goal by the nearest team-mate.
    const int keeper = players[static_cast<size_t>(o * n)].cards < 2 ? o * n : nearest(o, goal_centre);
    active[static_cast<size_t>(s)] = taker;
    active[static_cast<size_t>(o)] = keeper;

    for (PlayerState& p : players) {
        p.v = {};
        p.kick = p.dive = p.down = p.slide = 0.0;
        p.save.reset();
        p.fall = 0;
    }
    PlayerState& t = players[static_cast<size_t>(taker)];
    t.p = spot + Vec2{-TAKER_BEHIND * d, TAKER_ASIDE * d};
    t.face = {d, 0.0};
    PlayerState& k = players[static_cast<size_t>(keeper)];
    k.p = goal_centre;
    k.face = {-d, 0.0};

    banner = "Penal";
    announce("spot");
}

void Match::take_penalty(double aim, double power) {
    if (!penalty || penalty_flight || finished || players.size() != static_cast<size_t>(2 * n)) return;
    if (!std::isfinite(aim) || !std::isfinite(power)) return;
    const int s = pen_side == 1 ? 1 : 0;
    const int o = 1 - s;
    const double d = sign_for(s);
    const int taker = active[static_cast<size_t>(s)];
    const int keeper = active[static_cast<size_t>(o)];
    aim = clamp(aim, -1.0, 1.0);
    power = clamp(power, 0.0, 1.0);

    // The keeper's guess: a person holds the stick toward one side, the computer guesses.
    double guess = 0.0;
    if (humans[static_cast<size_t>(o)]) {
        const double stick = commands[static_cast<size_t>(o)].move.y;
        guess = std::isfinite(stick) ? clamp(stick, -1.0, 1.0) : 0.0;
    } else {
        guess = seed_rng.randf_range(-1.0, 1.0);
    }

    const bool small = n == 5;
    const double x = aim * AIM_SHARE * goal;
    const bool high = power >= OVER_THE_BAR;
    const double y = high ? bar * 1.17 : bar * (0.14 + 0.69 * power * power);
    const double stretch = small ? SMALL_STRETCH : STRETCH;
    const double pick = clamp(guess * AIM_SHARE * goal, -stretch, stretch);
    const bool save = !high && std::abs(pick - x) < (small ? SMALL_SAVE_WINDOW : SAVE_WINDOW) &&
                      std::abs(x) < stretch + 0.12 && std::hypot(x, std::max(0.0, y - 1.35)) < REACH;

    const Vec2 goal_centre = target(s);
    const Vec2 spot = goal_centre - Vec2{(small ? SMALL_SPOT : SPOT) * d, 0.0};
    const double eta = (distance(spot, goal_centre) - Keeper::GLOVES) / (18.0 + 9.0 * power);
    penalty_flight =
        PenaltyFlight{-RUN_UP, spot, {goal_centre.x - Keeper::GLOVES * d, x}, eta, save, high, y};

    if (taker >= 0 && taker < 2 * n) {
        players[static_cast<size_t>(taker)].kick = STRIKE;
        last = taker;
    }
    if (keeper >= 0 && keeper < 2 * n) {
        // He leaves early enough for his hands to meet the ball at the glove plane.
        PlayerState& k = players[static_cast<size_t>(keeper)];
        if (save) {
            Keeper::launch(k, -d, eta + RUN_UP, d * x, y);
        } else {
            Keeper::launch(k, -d, eta + RUN_UP, d * pick, std::min(1.46, y));
        }
    }
    banner.clear();
}

void Match::step_penalty(double dt) {
    if (!penalty_flight) return;
    PenaltyFlight& f = *penalty_flight;
    const int s = pen_side == 1 ? 1 : 0;
    const int o = 1 - s;
    const double d = sign_for(s);
    const int taker = active[static_cast<size_t>(s)];
    const int keeper = active[static_cast<size_t>(o)];
    const bool valid_keeper = keeper >= 0 && keeper < static_cast<int>(players.size());

    f.t += dt;
    if (taker >= 0 && taker < static_cast<int>(players.size())) {
        PlayerState& t = players[static_cast<size_t>(taker)];
        t.kick = std::max(0.0, t.kick - dt);
    }
    if (f.t < 0.0) return;
    if (f.t < dt) announce("shoot");

    // The flight to the glove plane: a straight chord with a ballistic arc over it.
    // Without a save record the ball simply arrives on time.
    SaveRecord* record = valid_keeper && players[static_cast<size_t>(keeper)].save
                             ? &*players[static_cast<size_t>(keeper)].save
                             : nullptr;
    bool arrived_now = false;
    if (f.t < f.eta || (record && record->result == 0)) {
        const double u = f.eta > 0.0 ? clamp(f.t / f.eta, 0.0, 1.0) : 1.0;
        ball = lerp(f.from, f.to, u);
        height = lerp(BALL_RADIUS, f.y, u) + HALF_GRAVITY * f.eta * f.eta * u * (1.0 - u);
        if (u < 1.0) return;
        if (record) {
            record->result = f.save ? 1 : -1;
            record->t = 0.0;
        }
        arrived_now = true;
    }

    if (f.save) {
        if (valid_keeper) Keeper::carry(*this, keeper);
    } else if (!arrived_now) {
        ball.x += d * RUN_ON * dt;
    }
    if (f.t - f.eta < (f.save ? SAVED_TAIL : BEATEN_TAIL)) return;

    // The flight is over.
    const PenaltyFlight done = f;
    penalty_flight.reset();
    penalty = false;
    const bool good = !done.save && !done.high;

    if (shootout) {
        shots_taken[static_cast<size_t>(s)] += 1;
        if (good) pens[static_cast<size_t>(s)] += 1;
        stop_play(good ? "¡Gol de penal!" : (done.save ? "Penal atajado" : "Penal fallado"), o, {},
                  "next_pen");
        // Decided once one side cannot be caught with the other's kicks left; from the
        // sixth kick each on, only after both sides have kicked.
        const bool even = shots_taken[0] == shots_taken[1];
        for (size_t k = 0; k < 2; ++k) {
            const size_t r = 1 - k;
            const int left = std::max(0, REGULAR_KICKS - shots_taken[r]);
            if (pens[k] > pens[r] + left && (even || shots_taken[0] <= REGULAR_KICKS)) {
                pending = "end";
                freeze = DECIDED_PAUSE;
                break;
            }
        }
        return;
    }

    if (good) {
        score[static_cast<size_t>(s)] += 1;
        goal_pause(s);
    } else if (done.save) {
        if (!valid_keeper) return;
        PlayerState& k = players[static_cast<size_t>(keeper)];
        if (!k.save) Keeper::launch(k, -d, 0.0, d * done.to.y, done.y);
        const double clock = k.save->t;
        Keeper::collect(*this, keeper, k.save->x, k.save->y);
        if (k.save) {
            k.save->t = clock;  // the hold goes on from where the flight left it
            k.dive = std::max(0.0, k.save->end - clock);
        }
        sound_event = "save_pen";  // the catch's event, told as a penalty save
        for (int i = 0; i < 2 * n; ++i) {
            if (i != keeper && i != taker)
                players[static_cast<size_t>(i)].p = players[static_cast<size_t>(i)].home;
        }
        // Play goes on at once: he steps in off his goal line, as live play keeps everybody.
        k.p.x = clamp(k.p.x, -(w - LINE_MARGIN), w - LINE_MARGIN);
        Keeper::carry(*this, keeper);
    } else {
        stop_play("Saque de arco", o, target(s) * 0.85);
    }
}

void Match::end_game() {
    interval_left = 0.0;
    finished = true;
    pending.clear();
    freeze = 0.0;
    banner = "Final del partido";
}

}  // namespace zarvo
