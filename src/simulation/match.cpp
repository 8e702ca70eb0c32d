// Match state: set-up, formation spots, kick-off, the hand-over of the ball and the
// helpers every other module uses.
#include "simulation/match.h"

#include <chrono>
#include <cmath>
#include <random>

namespace zarvo {

namespace {

// Rows of each formation, back line first.
const std::vector<int>& formation_rows(int n, int form) {
    static const std::vector<int> FIVE{1, 2, 1};
    static const std::array<std::vector<int>, 4> ELEVEN{std::vector<int>{4, 3, 3}, std::vector<int>{4, 4, 2},
                                                        std::vector<int>{4, 2, 3, 1},
                                                        std::vector<int>{3, 5, 2}};
    // The rows sum to n - 1, since the keeper has no row: 4 outfielders here, 10 in each
    // eleven-a-side shape. `positions` relies on this to fill a side exactly. An unknown `form`
    // falls back to 4-3-3.
    if (n == 5) return FIVE;
    return ELEVEN[static_cast<size_t>(form >= 0 && form <= 3 ? form : 0)];
}

// A seed that differs from one set-up to the next (the clock alone where the system
// offers no random device).
uint64_t fresh_seed() {
    const uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    uint64_t entropy = 0;
    try {
        std::random_device device;
        // If the device throws, the assignment never happens and `entropy` stays 0, so the clock
        // term alone makes the seed.
        entropy = (static_cast<uint64_t>(device()) << 32) | device();
    } catch (...) {
    }
    return entropy ^ (now * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

double StatsRow::at(int position) const {
    switch (position) {
        case 0:
            return possession;
        case 1:
            return shots;
        case 2:
            return passes;
        case 3:
            return fouls;
        case 4:
            return cards;
        default:
            return 0.0;
    }
}

void Match::setup(int count, double time_limit, int level, bool cup, int formation, bool second_human,
                  std::optional<uint64_t> seed) {
    // Read before the reset below wipes it, so a set-up without a usable time limit keeps the last
    // match's length, or 180 when there is none.
    const double previous_duration = duration;
    *this = Match{};  // a second set-up starts a fresh match

    n = count == 5 ? 5 : 11;
    duration = std::isfinite(time_limit) && time_limit > 0.0                 ? time_limit
               : previous_duration > 0.0 && std::isfinite(previous_duration) ? previous_duration
                                                                             : 180.0;
    diff = std::clamp(level, 0, 4);
    brains = {Tactics(0, n), Tactics(1, n)};
    knockout = cup;
    // Only side 0's formation is chosen here; side 1 keeps the default.
    forms[0] = formation >= 0 && formation <= 3 ? formation : 0;
    humans[1] = second_human;

    // Seeding comes before the rain draw, so a given seed also repeats the weather.
    seed_rng.seed(seed ? *seed : fresh_seed());
    rainy = seed_rng.randf() < 0.3;

    if (n == 5) {
        w = 20.0;
        h = 12.0;
        goal = 1.5;
        bar = 2.0;
    }
    // Must precede `kickoff`, which returns at once unless there are exactly 2n players. Shirt
    // numbers run 1 to n on both sides.
    players.assign(static_cast<size_t>(2 * n), PlayerState{});
    for (int i = 0; i < 2 * n; ++i) players[static_cast<size_t>(i)].num = i % n + 1;
    kickoff(0);
}

// Side 0 attacks toward +x in even halves and side 1 in odd ones, so the sides change ends
// whenever `half` advances.
int Match::sign_for(int s) const {
    return mod(s + half, 2) == 0 ? 1 : -1;
}

Vec2 Match::target(int s) const {
    return {w * sign_for(s), 0.0};
}

// Match minute scaled so that `duration` seconds make 45 minutes. With duration 180, 90 s into
// half 1 gives floor(90 * 45 / 180) = 22, shown as 67. Extra-time halves run at the same rate but
// stop at 15.
int Match::minute() const {
    if (shootout) return 120;
    static constexpr std::array<int, 4> BASE{0, 45, 90, 105};
    static constexpr std::array<int, 4> CAP{45, 45, 15, 15};
    const size_t k = static_cast<size_t>(std::clamp(half, 0, 3));
    const double length = std::isfinite(duration) && duration > 0.0 ? duration : 180.0;
    const double raw = std::floor(std::max(0.0, seconds) * 45.0 / length);
    // The cap is compared as a double, so a huge clock value never reaches the int cast.
    const int count = raw >= CAP[k] ? CAP[k] : static_cast<int>(raw);
    return BASE[k] + count;
}

double Match::interval_length() const {
    // Goals of both sides count: a 2-1 score adds three highlight slots.
    return HALF_OPEN + HIGHLIGHT_TIME * (score[0] + score[1]) + HALF_ANALYSIS + COUNTDOWN;
}

void Match::positions() {
    if (players.size() != static_cast<size_t>(2 * n)) return;
    for (int s = 0; s < 2; ++s) {
        const double d = sign_for(s);
        players[static_cast<size_t>(s * n)].home = {-d * (w - 1.4), 0.0};
        const std::vector<int>& rows = formation_rows(n, forms[static_cast<size_t>(s)]);
        const int row_count = static_cast<int>(rows.size());
        int i = s * n + 1;
        for (int r = 0; r < row_count; ++r) {
            const int k = rows[static_cast<size_t>(r)];
            // Rows are spaced evenly from 0.59 w behind the halfway line up to 0.085 w, all in the
            // side's own half. The division needs at least two rows.
            const double x = d * w * lerp(-0.59, -0.085, static_cast<double>(r) / (row_count - 1));
            for (int c = 0; c < k; ++c, ++i) {
                // Spreads the row symmetrically across the width: four players stand at -0.66,
                // -0.22, 0.22 and 0.66 of h.
                players[static_cast<size_t>(i)].home = {x, h * (1.76 * (c + 0.5) / k - 0.88)};
            }
        }
    }
}

void Match::kickoff(int s) {
    if (players.size() != static_cast<size_t>(2 * n)) return;
    s = s == 1 ? 1 : 0;
    booking.reset();
    play_on = 0.0;
    penalty = false;
    penalty_flight.reset();
    indirect = -1;
    finish_delivery(false);
    buffered.reset();
    last_passer = -1;
    // With no owner and no last passer, `give` below counts no pass and leaves `restart_type` as
    // set here; it clears that text only when the ball changes hands.
    owner = -1;
    for (Tactics& b : brains) b.reset_shape();

    restart_type = "Saque de centro";
    positions();
    const double circle = n == 5 ? 3.0 : 9.15;
    const double outside = n == 5 ? 3.15 : 9.3;
    for (int i = 0; i < 2 * n; ++i) {
        PlayerState& p = players[static_cast<size_t>(i)];
        p.p = p.home;
        p.kick = p.slide = p.dive = p.throw_ = p.down = p.plant_wait = 0.0;
        p.save.reset();
        p.fall = 0;
        p.v = {};
        p.face = {static_cast<double>(sign_for(side(i))), 0.0};
        p.cool = 0.0;
        if (side(i) != s) {
            const double r = length(p.p);
            // Opponents inside the circle are pushed straight out from the centre spot. Five a
            // side, the forward at 1.7 m from it ends at 3.15 m. One exactly on the spot has no
            // direction, so he goes back into his own half.
            if (r < circle) p.p = r > 0.0 ? p.p * (outside / r) : Vec2{-sign_for(side(i)) * outside, 0.0};
        }
    }

    // The last outfield player takes it, or the next lower one while he is sent off;
    // with every outfielder sent off the keeper takes it.
    int taker = s * n + n - 1;
    while (taker > s * n && players[static_cast<size_t>(taker)].cards >= 2) --taker;
    players[static_cast<size_t>(taker)].p = {-0.6 * sign_for(s), 0.0};

    ball = {};
    // Comes after the taker is placed, because `give` records his position as the start of the
    // carry.
    give(taker);
    active[static_cast<size_t>(1 - s)] = nearest(1 - s, ball);
    // Only the match's first kick-off opens with "¡A jugar!"; later halves get their own
    // banner from the tick.
    banner = half == 0 && seconds == 0.0 ? "¡A jugar!" : "Saque de centro";
    freeze = 0.78;
    pending.clear();
    offside.clear();
}

int Match::nearest(int s, Vec2 where, int skip, bool keeper) const {
    s = s == 1 ? 1 : 0;
    int best = -1;
    double best_d2 = 0.0;
    const int first = keeper ? s * n : s * n + 1;
    for (int i = first; i <= s * n + n - 1 && i < static_cast<int>(players.size()); ++i) {
        const PlayerState& p = players[static_cast<size_t>(i)];
        if (i == skip || p.cards >= 2 || p.down > 0.0) continue;
        const double d2 = length_squared(p.p - where);
        if (best < 0 || d2 < best_d2) {
            best = i;
            best_d2 = d2;
        }
    }
    // With nobody eligible the keeper's index is returned, even if he is skipped, down or sent
    // off, so callers always get an index. On equal distances the lower index wins.
    return best >= 0 ? best : s * n;
}

void Match::give(int i) {
    if (i < 0 || i >= static_cast<int>(players.size())) return;
    if (i != indirect) indirect = -1;
    windup.reset();
    const int s = side(i);
    // Worked out before `last_passer` is cleared below. A player collecting his own ball completes
    // no pass.
    const bool from_mate = last_passer >= 0 && last_passer != i && side(last_passer) == s;
    // Giving the ball to its present owner skips this block, so his carry, possession time and the
    // pass counts are untouched.
    if (owner != i) {
        if (owner >= 0) {
            finish_carry(false);
            restart_type.clear();
        }
        finish_delivery(from_mate);
        carry_start = players[static_cast<size_t>(i)].p;
        if (static_cast<size_t>(s) < brains.size()) {
            Tactics& brain = brains[static_cast<size_t>(s)];
            brain.level = humans[static_cast<size_t>(s)] ? 2 : std::clamp(diff, 0, 4);
            brain.received(*this, i);
        }
        if (from_mate) {
            stats[static_cast<size_t>(s)].passes += 1;
            if (s == 0) done_pass += 1;
        }
        last_passer = -1;
        possession = 0.0;
    }
    owner = i;
    last = i;
    vel = {};
    vz = 0.0;
    height = BALL_RADIUS;
    offside.clear();
    active[static_cast<size_t>(s)] = i;
    if (buffered) {
        // Copied and cleared first, so a queued kick for another player or past its tick is
        // dropped, not kept. It runs last, when the receiver already owns a ball at rest.
        const BufferedKick queued = *buffered;
        buffered.reset();
        if (queued.id == i && tick <= queued.expires) kick(i, queued.key, queued.power, queued.aim);
    }
}

void Match::announce(std::string_view text) {
    // The counter moves even when the same text is announced twice running, which the text alone
    // would not show.
    sound_seq += 1;
    sound_event = text;
}

}  // namespace zarvo
