// The team brain: levels, the side's shape and pressing, challenges, the pass choice
// and the decisions of the computer's ball carrier.
#include "simulation/tactics.h"

#include "simulation/match.h"

namespace zarvo {

// Steers one side of the match: plan turns the match state into a presser, a cover, a runner and
// destinations for the outfield players, while keeper_target, can_challenge and on_ball answer
// their own questions between re-plans. The level selects the entry in the DELAY, SCAN, LOOK and
// LEARN tables. Multiplying x by d, the side's sign, gives an attack frame where larger means
// farther forward, and multiplying by d again returns to the pitch. received and sent store the
// timing and one-two state that choose_pass and on_ball read; line, runner and urgency are as old
// as the last re-plan. Draws come from the match's generator, so adding or reordering one changes
// later results.
const std::array<const char*, 5> Tactics::TITLES{
    "Te da tiempo para controlar y suele elegir el pase corto.",
    "Presiona en su campo y busca apoyos por las bandas.",
    "Anticipa pases, hace paredes y alterna las dos bandas.",
    "Presiona en pareja y explota espacios a tu espalda.",
    "Ajusta antes las coberturas y busca la primera opción libre.",
};

namespace {

// Casts without a check: a negative index would become a huge one, so the range has to be settled
// before the call.
size_t at(int i) {
    return static_cast<size_t>(i);
}

// A player who can take part: not sent off and not on the ground.
bool available(const PlayerState& p) {
    return p.cards < 2 && p.down <= 0.0;
}

// The running outcome of one kind in a history (0 for a kind it does not know).
double risk_of(const History& h, const std::string& kind) {
    const auto found = h.risk.find(kind);
    return found == h.risk.end() ? 0.0 : found->second;
}

}  // namespace

// Both vectors span the two sides, so a match-wide player index works without an offset; plan
// fills only this side's half of destinations.
Tactics::Tactics(int s, int count)
    : side(s), destinations(static_cast<size_t>(count) * 2), timers(static_cast<size_t>(count) * 2, 0.0) {}

size_t Tactics::tier() const {
    return static_cast<size_t>(std::clamp(level, 0, 4));
}

// next_scan at 0 is enough to make the next plan run in full, whoever owns the ball. The history,
// next_choice and the old destinations survive the reset.
void Tactics::reset_shape() {
    next_scan = 0.0;
    previous = -2;
    press = cover = runner = passer = receiver = challenge = -1;
    runner_end = return_until = 0;
    for (double& t : timers) t = 0.0;
}

void Tactics::received(Match& g, int i) {
    // next_choice is a reading of the possession clock, since on_ball compares it with
    // g.possession. A keeper at level 2 taking a restart waits 0.34 + 0.25 = 0.59 s; the random
    // part is drawn in open play only.
    next_choice = DELAY[tier()];
    if (g.restart_type.empty()) next_choice += g.seed_rng.randf_range(-0.03, 0.045);
    if (g.is_keeper(i)) next_choice += 0.25;
    next_scan = 0.0;
}

void Tactics::sent(Match& g, int i, int j, const std::string& kind) {
    passer = i;
    receiver = j;
    return_until = static_cast<int>(g.tick) + (g.n == 5 ? 117 : 171);
    const int count = static_cast<int>(g.players.size());
    // The run lasts as long as the one-two window, because plan keeps a runner until runner_end
    // unless the side stops attacking, he gets the ball or he is sent off. With w = 52.5 the pass
    // must be shorter than 23.1 m.
    if (kind == "pass" && !g.is_keeper(i) && i >= 0 && i < count && j >= 0 && j < count &&
        distance(g.players[at(i)].p, g.players[at(j)].p) < 0.44 * g.w) {
        runner = i;
        runner_end = return_until;
    }
}

double Tactics::defensive_line(const Match& g) const {
    const double d = g.sign_for(side);
    const int rival = 1 - side;
    // Keeps the two largest x values in one pass. The loop includes the keeper, so he normally
    // fills one of the two places. Rivals at 50, 31 and 28 give a line of 31, or 35 when the ball
    // is at 35. A player on the ground still counts; one sent off does not.
    double first = -g.w;
    double second = -g.w;
    for (int j = rival * g.n; j < rival * g.n + g.n && j < static_cast<int>(g.players.size()); ++j) {
        const PlayerState& r = g.players[at(j)];
        if (r.cards >= 2) continue;
        const double x = r.p.x * d;
        if (x > first) {
            second = first;
            first = x;
        } else if (x > second) {
            second = x;
        }
    }
    return std::max({0.0, second, g.ball.x * d});
}

double Tactics::approach(const Match& g, int i, Vec2 spot) const {
    if (i < 0 || i >= static_cast<int>(g.players.size())) return 1e9;
    const PlayerState& p = g.players[at(i)];
    const Vec2 to = spot - p.p;
    // Running at 6 m/s straight at the spot saves 1.26 m, and energy of 0.5 adds 0.7 m. The
    // discount below uses the presser of the previous plan, so two players at nearly equal
    // distance don't swap the job at each scan.
    double cost = length(to) - 0.21 * dot(p.v, unit(to)) + 1.4 * (1.0 - p.energy);
    if (i == press) cost -= 0.9;
    return cost;
}

void Tactics::plan(Match& g, double dt) {
    // The upper bound of 11 protects the fixed array of marked rivals further down, and the size
    // checks stop a default-built brain, whose vectors are empty.
    if (g.n < 1 || g.n > 11 || g.players.size() != static_cast<size_t>(2 * g.n) ||
        destinations.size() < g.players.size() || timers.size() < g.players.size())
        return;
    level = g.humans[at(side)] ? 2 : std::clamp(g.diff, 0, 4);
    const size_t k = tier();
    const double lv = static_cast<double>(k);
    // The clocks run before the early return, so challenge timers count down on each call and not
    // only when the shape is rebuilt.
    next_scan -= dt;
    for (int i = side * g.n; i < side * g.n + g.n; ++i) timers[at(i)] = std::max(0.0, timers[at(i)] - dt);
    if (previous == g.owner && next_scan > 0.0) return;

    previous = g.owner;
    if (g.possession == 0.0 && g.restart_type == "Saque de centro") next_choice = DELAY[k];
    next_scan = SCAN[k];

    const int n = g.n;
    const double w = g.w;
    const double h = g.h;
    const double d = g.sign_for(side);
    const Vec2 b = g.ball;
    const bool own = g.owner >= 0 && g.side(g.owner) == side;
    // A loose ball last passed by this side still counts as attack, so the shape doesn't fall back
    // into defence while a pass travels.
    const bool in_flight = g.owner < 0 && g.last_passer >= 0 && g.side(g.last_passer) == side;
    const bool attack = own || in_flight;
    // The first index of a side is its keeper, who is left out here and placed by keeper_target.
    const int first_own = side * n + 1;
    const int last_own = side * n + n - 1;

    // Urgency: the mentality, and late in the match the score.
    double late = 0.0;
    const bool late_phase =
        (g.half == 1 && g.seconds > 0.64 * g.duration) || (g.half == 3 && g.seconds > 0.21 * g.duration);
    // Trailing adds 0.75, leading takes 0.75 away and a level score changes nothing. A side with
    // setting 0 that trails late ends at -0.7 + 0.75 = 0.05.
    if (late_phase) late = 0.75 * sign(g.score[at(1 - side)] - g.score[at(side)]);
    urgency = clamp(0.7 * (g.tactics[at(side)] - 1) + late, -1.0, 1.0);

    static const History none{};  // built once: a plan allocates nothing
    const History& rival_history = g.brains.size() == 2 ? g.brains[at(1 - side)].history : none;
    bias = -d * rival_history.wing() * LEARN[k] * h * 0.29;
    line = defensive_line(g);

    // The ball to play for.
    Vec2 ball_point;
    // Higher levels aim farther ahead of the carrier: at 7 m/s, level 0 leads him by 0.56 m and
    // level 4 by 3.92 m.
    if (g.owner >= 0)
        ball_point = b + g.players[at(g.owner)].v * LOOK[k];
    else
        ball_point = g.intercept(side, LOOK[k]);

    // Presser, cover and the outlet for a forward run.
    int best = -1;
    int second = -1;
    double best_cost = 0.0;
    double second_cost = 0.0;
    int outlet = -1;
    double outlet_free = -100000.0;
    for (int i = first_own; i <= last_own; ++i) {
        const PlayerState& p = g.players[at(i)];
        if (!available(p) || i == g.owner) continue;
        const double cost = approach(g, i, ball_point);
        // Finds the two lowest costs in one pass. The tests for a negative index are needed
        // because both costs start at 0, which a real cost would seldom beat.
        if (best < 0 || cost < best_cost) {
            second = best;
            second_cost = best_cost;
            best = i;
            best_cost = cost;
        } else if (second < 0 || cost < second_cost) {
            second = i;
            second_cost = cost;
        }
        // Prefers players with a forward home, ahead of the ball and close to it across the pitch.
        // The draw is made for each available player, even one the onside test below then rejects.
        const double free =
            p.home.x * d + 0.26 * (p.p.x - b.x) * d - 0.28 * std::abs(b.y - p.p.y) + 1.5 * g.seed_rng.randf();
        if (p.p.x * d < line + 0.25 && free > outlet_free) {
            outlet = i;
            outlet_free = free;
        }
    }
    press = best;
    cover = second;

    // The forward runner.
    if (!attack) {
        runner = -1;
        runner_end = 0;
    } else if (g.tick >= runner_end || runner < 0 || runner == g.owner || g.players[at(runner)].cards >= 2) {
        // The outlet may be -1 when nobody is behind the line, and then the next re-plan tries
        // again. At 60 ticks a second, 108 ticks are 1.8 s.
        runner = outlet;
        runner_end = static_cast<int>(g.tick) + 108;
    }

    // Destinations.
    const double advance = b.x * d;
    // Marking tightens with the level and as the ball nears the own goal: level 2 with the ball at
    // -0.5w gives 0.37 + 0.154 + 0.085 = 0.609.
    const double marking_pull = clamp(0.37 + 0.077 * lv - 0.17 * advance / w, 0.27, 0.82);
    // The added 1.0 avoids a division by zero on an empty record and damps a short one: lanes of
    // 1, 3 and 1 give 3/6 = 0.5.
    const double central = rival_history.lanes[1] /
                           (1.0 + rival_history.lanes[0] + rival_history.lanes[1] + rival_history.lanes[2]);
    const Vec2 own_goal = g.target(1 - side);
    const int rival = 1 - side;
    std::array<bool, 11> taken{};  // rivals already marked, by index within their side
    for (int i = first_own; i <= last_own; ++i) {
        const PlayerState& p = g.players[at(i)];
        if (!available(p) || i == g.owner) continue;
        const double hx = p.home.x;
        const double lane = p.home.y;
        // Turns the home position into a role from 0 (rearmost) to 1 (most advanced). It is 0 at
        // -0.59w and 1 at -0.085w; a home at -0.3w gives about 0.57.
        const double r = clamp((hx * d / w + 0.59) / 0.505, 0.0, 1.0);
        Vec2 spot;
        if (attack) {
            const bool overlap =
                r < 0.12 && std::abs(lane) > 0.55 * h && lane * b.y > 0.0 && advance > -0.24 * w;
            double x = 0.66 * advance + w * lerp(-0.32, 0.34, r) + 0.094 * w * urgency;
            if (overlap) x += 0.32 * w;
            double y = lane * (r > 0.36 ? 1.2 : 1.04) + 0.18 * b.y;
            if (std::abs(b.y) > 0.4 * h && r > 0.76) {
                x = std::max(x, 0.61 * advance + 0.34 * w);
                y = lerp(y, sign(lane) * 0.91 * g.goal, 0.83 * smoothstep(0.25 * w, 0.85 * w, advance));
            }
            if (i == runner) {
                // The target is measured from where the runner is now, so it moves on with him at
                // each re-plan. After a one-two pass he also veers away from the ball's side.
                x = std::max(x, p.p.x * d + 0.225 * w);
                y = lerp(p.p.y, 0.42 * lane - 0.14 * b.y, 0.52);
                if (runner == passer) y += sign(p.p.y - b.y) * 0.12 * h;
            } else if (i == best && r > 0.1) {
                // In attack the player nearest the ball becomes a support beside it, on the side
                // he already occupies. The >= gives a side even when he is level with the ball,
                // where sign would give 0.
                const double f = p.p.y >= b.y ? 1.0 : -1.0;
                x = lerp(x, advance + 0.055 * w, 0.48);
                y = lerp(y, b.y + f * 0.27 * h, 0.52);
            }
            // Onside cap: nobody runs past the last line while the side holds the ball.
            if (n == 11 && own) x = std::min(x, line - (1.05 + 0.13 * std::max(0.0, p.v.x * d)));
            spot = {x * d, y};
        } else {
            const double depth = r < 0.6 ? 0.09 * rival_history.direct * LEARN[k] : 0.0;
            const double x = 0.6 * advance + w * (lerp(-0.46, 0.035, r) + 0.079 * urgency - depth);
            const double y = lane * (0.84 - 0.18 * central * LEARN[k]) + 0.29 * b.y + bias;
            spot = {x * d, y};
            if (i == best) {
                spot = ball_point;
            } else if (i == second) {
                // From level 3 the cover closes in near a touch line, a little goal-side and
                // infield of the ball. Otherwise he stays deeper, 4.62 m behind it at w = 52.5.
                const bool trap = lv >= 3 && std::abs(b.y) > 0.56 * h && advance < 0.26 * w;
                const Vec2 fallback =
                    trap ? ball_point + Vec2{-1.15 * d, -1.65 * sign(b.y)}
                         : ball_point + Vec2{-d * std::max(1.65, 0.088 * w), -0.13 * b.y + 0.53 * bias};
                spot = lerp(spot, fallback, trap ? 0.93 : 0.69);
            } else if (r < 0.8) {
                // Marking: the nearest free rival to the zonal spot, within reach of it.
                int man = -1;
                // The limit is squared to match length_squared. Players choose in index order and
                // a taken rival is skipped, so no two defenders mark the same man.
                double man_d2 = (0.355 * w) * (0.355 * w);
                for (int j = rival * n + 1; j < rival * n + n; ++j) {
                    const PlayerState& q = g.players[at(j)];
                    if (q.cards >= 2 || j == g.owner || taken[at(j - rival * n)]) continue;
                    const double d2 = length_squared(q.p - spot);
                    if (d2 < man_d2) {
                        man = j;
                        man_d2 = d2;
                    }
                }
                if (man >= 0) {
                    taken[at(man - rival * n)] = true;
                    const PlayerState& q = g.players[at(man)];
                    // The marker stands on the goal side of where the rival will be, 2.1 m from
                    // him at w = 52.5 and never less than 1.1 m.
                    const Vec2 shadow =
                        q.p + q.v * LOOK[k] + unit(own_goal - q.p) * std::max(1.1, 2.1 * w / 52.5);
                    spot = lerp(spot, shadow, marking_pull);
                }
            }
        }
        // Players skipped above, such as the carrier, keep the destination of an earlier plan.
        destinations[at(i)] = {clamp(spot.x, -w + 0.9, w - 0.9), clamp(spot.y, -h + 0.75, h - 0.75)};
    }
}

Vec2 Tactics::keeper_target(const Match& g, const Command& cmd) const {
    const size_t k = tier();
    const double lv = static_cast<double>(k);
    const double w = g.w;
    const double d = g.sign_for(side);
    const double deep = g.n == 5 ? w - 0.83 : w - 1.12;
    const double danger = distance(g.ball, g.target(1 - side));
    if (cmd.keeper || (g.owner >= 0 && danger < w * (0.095 + 0.008 * lv))) return g.ball;

    double y = g.ball.y;
    // The speed test also guarantees a nonzero divisor for the arrival time below.
    const bool coming = g.owner < 0 && g.vel.x * d < -0.5;
    const bool shot = coming && g.free_time > 0.205 - 0.026 * lv;
    if (shot) {
        // Time until the ball reaches the keeper's line, capped by level. With d = 1, deep =
        // 51.38, the ball at x = -40 and a speed of -20, the 0.57 s becomes 0.518 s at level 2, so
        // he misjudges longer shots.
        const double eta = clamp((-deep * d - g.ball.x) / g.vel.x, 0.0, 0.36 + 0.079 * lv);
        y += eta * rotated(g.vel, g.curve * eta * 0.45).y;
    } else if (g.owner >= 0 && g.side(g.owner) != side && g.brains.size() == 2) {
        y -= d * g.brains[at(1 - side)].history.shot_bias * g.goal * LEARN[k] * 0.76;
    }
    const double forward = clamp(0.14 * (danger - 0.25 * w), 0.0, 0.074 * w);
    // Similar triangles: his distance off the goal line over the ball's distance to goal is the
    // share of the ball's y that keeps him between them. At w = 52.5 and 20 m this gives about
    // 0.17, so a ball at y = 10 puts him near 1.7.
    double share = clamp((w - deep + forward) / std::max(1.0, danger) + 0.069, 0.095, 0.62);
    if (shot)
        share = 0.83 + 0.04 * lv;
    else if (coming)
        share = 0.22;
    return {(-deep + forward) * d, clamp(y * share, -g.goal + 0.32, g.goal - 0.32)};
}

bool Tactics::can_challenge(Match& g, int i, bool is_keeper) {
    const int count = static_cast<int>(g.players.size());
    if (i < 0 || i >= count || at(i) >= timers.size()) return false;
    const double lv = static_cast<double>(tier());
    const PlayerState& p = g.players[at(i)];
    if (p.cool > 0.0 || timers[at(i)] > 0.0 || g.possession < 0.47 - 0.049 * lv) return false;
    if (g.owner < 0 || g.owner >= count || g.side(g.owner) == side || (g.windup && g.windup->throwing))
        return false;
    const PlayerState& carrier = g.players[at(g.owner)];
    if ((g.is_keeper(g.owner) && carrier.save) || carrier.down > 0.0 || !g.restart_type.empty()) return false;
    const double reach = is_keeper ? 1.27 : 0.91 + 0.042 * lv;
    if (distance(p.p, g.ball) > reach) return false;
    // The timer starts before the draw, so a declined challenge also costs the wait: 0.528 s at
    // level 2.
    timers[at(i)] = 0.66 - 0.066 * lv;
    if (is_keeper) return true;
    // Is 1 when the challenger stands where the carrier faces and -1 directly behind him. At level
    // 2 with equal energy the chance is 0.79 from the front and 0.41 from behind.
    const double exposed = dot(carrier.face, unit(p.p - carrier.p));
    const double chance =
        clamp(0.47 + 0.065 * lv + 0.19 * exposed + 0.09 * (p.energy - carrier.energy), 0.22, 0.94);
    return g.seed_rng.randf() < chance;
}

std::optional<PassChoice> Tactics::choose_pass(Match& g, int i) {
    if (i < 0 || i >= static_cast<int>(g.players.size()) || g.players.size() != static_cast<size_t>(2 * g.n))
        return std::nullopt;
    const int n = g.n;
    const double w = g.w;
    const double h = g.h;
    const double d = g.sign_for(side);
    const size_t k = tier();
    const double lv = static_cast<double>(k);
    const PlayerState& carrier = g.players[at(i)];
    const Vec2 p = carrier.p;
    const Vec2 goal_point = g.target(side);
    const bool wide = std::abs(p.y) > 0.42 * h;
    const bool byline = p.x * d > 0.55 * w && wide;
    const bool throw_in = g.restart_type == "Saque de banda";
    const bool set_piece = throw_in || g.restart_type == "Córner" || g.restart_type == "Saque de arco";
    const bool carrier_keeper = g.is_keeper(i);
    const int rival = 1 - side;

    std::optional<PassChoice> choice;
    double best = -100.0;
    for (int j = side * n + 1; j < side * n + n; ++j) {
        const PlayerState& mate = g.players[at(j)];
        if (j == i || !available(mate)) continue;
        const Vec2 q = mate.p;
        const Vec2 delta = q - p;
        const double dist = length(delta);
        if (dist < 1.94 || dist > 1.36 * w) continue;
        // Uses the line of the last re-plan. Since that line is never behind the ball at that
        // moment, a mate level with or behind it passes the test.
        if (n == 11 && !set_piece && q.x * d > line + 0.06) continue;  // offside

        const double gain = delta.x * d / w;
        const double progress = (distance(p, goal_point) - distance(q, goal_point)) / w;
        const double open = distance(q, g.players[at(g.nearest(rival, q, -1, true))].p);
        const double space = clamp(open / (0.165 * w), 0.0, 1.0);
        const bool cross = n == 11 && byline && q.x * d > 0.52 * w && std::abs(q.y) < 0.4 * h && dist > 10.0;
        const bool run = mate.v.x * d > 1.6 && gain > -0.06 && q.x * d > line - 0.29 * w &&
                         q.x * d < 0.78 * w && (j == runner || gain > 0.09) && open > 1.55;
        std::string kind = "pass";
        // A cross takes precedence over a through ball, and the throw-in test comes last so that
        // it overrides both.
        if (cross)
            kind = "cross";
        else if (run && dist > 0.18 * w && lv >= 1 && !carrier_keeper)
            kind = "through";
        if (throw_in) kind = "pass";

        const Vec2 aim = g.pass_point(j, kind);
        const Vec2 release = p + unit(aim - p) * 0.46;
        const double gap = corridor(g, release, aim, kind == "cross");

        // Rewards ground gained and free space, and favours a length of 0.32w, 16.8 m at w = 52.5.
        // Longer and shorter passes lose equally for the same difference.
        double quality = 3.0 * progress + 1.1 * gain + 1.2 * space - 1.8 * std::abs(dist / w - 0.32);
        quality += clamp(gap, -3.0, 1.6) * (0.63 + 0.135 * lv);
        if (n == 5) {
            if (gap < 0.6) quality -= 1.5;
            if (kind == "through") quality -= 0.6;
        }
        if (gap < 0.0) quality -= 0.58 + 0.12 * lv;
        if (dist > w * (0.48 + 0.14 * lv)) quality -= 1.18;
        const bool return_window = g.tick < return_until;
        // Returning the ball to the passer is favoured only within the window and without going
        // noticeably backward; a clearly backward return is marked down instead.
        if (i == receiver && j == passer && return_window && gain > -0.025) quality += 1.2;
        if (gain < -0.05 && j == passer && return_window) quality -= 1.6;
        if (kind == "cross") quality += 2.2;
        if (kind == "through") quality += 0.65 + 0.33 * urgency;
        if (wide && q.y * p.y < 0.0 && space > 0.55) quality += 0.54;
        quality += 1.4 * LEARN[k] * risk_of(history, kind);
        // Noise shrinks from ±1.0 at level 0 to ±0.32 at level 4, so low levels more often pick a
        // weaker pass.
        quality += g.seed_rng.randf_range(-1.0, 1.0) * (1.0 - 0.17 * lv);

        if (quality > best) {
            best = quality;
            choice = PassChoice{j, kind, quality, clamp(0.91 * dist / w, 0.24, 0.94)};
        }
    }
    return choice;
}

Vec2 Tactics::on_ball(Match& g, int i) {
    const int count = static_cast<int>(g.players.size());
    if (i < 0 || i >= count || count != 2 * g.n) return {};
    const size_t k = tier();
    const double lv = static_cast<double>(k);
    const double w = g.w;
    const double h = g.h;
    const double d = g.sign_for(side);
    const int rival = 1 - side;
    const Vec2 p = g.players[at(i)].p;
    const Vec2 goal_point = g.target(side);
    const Vec2 rival_p = g.players[at(g.nearest(rival, p))].p;
    const double threat = distance(rival_p, p);
    const Vec2 toward = unit(goal_point - p);
    const double facing = dot(rival_p - p, toward);
    const double to_goal = distance(goal_point, p);
    const bool keeper = g.is_keeper(i);
    const bool close =
        to_goal < w * (0.326 + 0.022 * lv + 0.044 * urgency + 0.032 * risk_of(history, "shoot"));
    const bool restart = !g.restart_type.empty() && g.possession < 1.2;

    if (g.possession >= next_choice && !g.windup) {
        // Moves the next decision on even when no kick follows, so a carrier who declines dribbles
        // for one scan interval before judging again.
        next_choice = g.possession + SCAN[k];
        const std::optional<PassChoice> best = choose_pass(g, i);
        const bool chance = std::abs(p.y) < std::max(1.65 * g.goal, 1.24 * std::abs(goal_point.x - p.x));
        const bool blocked = corridor(g, p, goal_point) < -0.65;
        // Any of these overrides a blocked path or a good pass, but not the angle and distance
        // conditions tested with it.
        const bool sure = to_goal < 0.21 * w || threat < 2.1 || g.possession > 1.65;
        if (!keeper && close && chance && !restart && (sure || !blocked || !best || best->quality < 2.5)) {
            const double rival_keeper_y = g.players[at(rival * g.n)].p.y;
            double aim_side = 0.0;
            // A keeper off his centre leaves the other side open; a draw picks the side only when
            // he is nearly central.
            if (std::abs(rival_keeper_y) > 0.39)
                aim_side = -sign(rival_keeper_y);
            else
                aim_side = g.seed_rng.randf() < 0.5 ? -1.0 : 1.0;
            const double angle = aim_side * g.seed_rng.randf_range(0.52, 0.94);
            const bool curl_worth = lv >= 1 && to_goal > 0.25 * w &&
                                    (std::abs(p.y) > 0.15 * h || blocked || risk_of(history, "shoot") < -0.4);
            const bool curled = curl_worth && g.seed_rng.randf() < 0.66 + 0.2 * risk_of(history, "finesse");
            const double power = g.seed_rng.randf_range(0.38, 0.71);
            g.kick(i, curled ? "finesse" : "shoot", power, {d, angle});
        } else if (best) {
            const bool return_ball = best->id == passer && i == receiver && g.tick < return_until;
            // The bar a pass must clear drops the longer he holds the ball. Eleven a side with
            // urgency 0 and no carry record, 1 s of possession gives 4.28 - 0.57 = 3.71; a rival 3
            // m ahead lowers it to 1.76.
            double threshold = (g.n == 5 ? 4.04 : 4.28) - 0.45 * urgency - 0.57 * g.possession +
                               risk_of(history, "carry") * LEARN[k];
            if (threat > (g.n == 5 ? 2.8 : 3.85) && g.possession < 0.78) threshold += 1.32;
            if (facing < 0.2 && to_goal < 0.55 * w) threshold += 1.38;
            if (threat < 3.6 && facing > -0.5) threshold -= 1.95;
            if (g.possession > 2.55) threshold -= 1.6;
            if (best->key == "cross" || return_ball) threshold -= 0.8;
            if (keeper || restart || best->quality > threshold ||
                (threat < 1.9 && best->quality > -0.25 && facing > 0.0)) {
                const Vec2 to_mate = unit(g.players[at(best->id)].p - p);
                g.kick(i, best->key, best->power, to_mate, best->id);
            }
        } else if (keeper || restart) {
            // Without a team-mate to choose, a keeper or restart taker still plays the ball
            // straight forward, since neither is allowed to dribble.
            g.kick(i, "pass", 0.6, {d, 0.0});
        }
    }

    // The dribble: toward goal, sidestepping a rival ahead.
    Vec2 steer = toward;
    if (facing > 0.0 && threat < 5.6 && !close) {
        const Vec2 lateral = perpendicular(toward);
        const double offset = dot(rival_p - p, lateral);
        // Within 0.26 m of the direct path the chosen side is held, so small changes in offset
        // don't make the carrier flip from side to side. A new carrier always chooses afresh, and
        // one with the rival dead ahead goes by the parity of his index.
        if (std::abs(offset) > 0.26 || challenge != i) {
            preparation = std::abs(offset) > 0.1 ? -sign(offset) : (i % 2 == 0 ? 1.0 : -1.0);
        }
        challenge = i;
        // The sidestep grows as the rival nears: nothing at 5.6 m, 0.59 at 3.5 m and the full 1.18
        // from 1.4 m inward.
        steer = unit(toward + lateral * (preparation * 1.18 * (1.0 - smoothstep(1.4, 5.6, threat))));
    }
    // Replaces the sideways part near a touch line, so neither the dodge nor the route to goal can
    // carry him out.
    if (std::abs(p.y) > 0.82 * h) steer.y = -sign(p.y) * 0.64;

    // Read after the decision above, because the kick may have just begun a wind-up during which
    // he must stand still.
    const bool winding = g.windup && g.windup->id == i;
    if (keeper || restart || winding) return {};
    return limit_length(steer, 1.0);
}

}  // namespace zarvo
