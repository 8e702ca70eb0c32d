// The referee's rules: tackles judged as clean, fouls or dives, the dive itself, the
// offence with its free kick or penalty, cards, sendings-off and the abandonment of an
// eleven-a-side match. The fall (`Rules::down`) lives with the movement code.
#include "simulation/referee.h"

#include <cmath>

#include "simulation/match.h"

namespace zarvo {

namespace {

// Reach of a tackle on the carrier.
constexpr double SLIDE_REACH = 2.45;
constexpr double STAND_REACH = 1.62;
// The ball within this reach is won before the body (sliding, standing).
constexpr double SLIDE_BALL_FIRST = 1.94;
constexpr double STAND_BALL_FIRST = 1.22;
constexpr double BALL_FIRST_MARGIN = 0.07;
constexpr double LATE_MARGIN = 0.19;
constexpr double STAND_LATE = 1.42;
// The body is met within this gap (sliding, standing).
constexpr double SLIDE_TOUCH = 1.98;
constexpr double STAND_TOUCH = 1.04;
// A miss beyond this ball gap (sliding, standing).
constexpr double SLIDE_MISS = 1.94;
constexpr double STAND_MISS = 1.25;

constexpr double RECKLESS = 1.43;   // intensity of a booked slide
constexpr double HARD_FALL = 1.22;  // intensity above which a foul rolls him over
constexpr double EXCESSIVE = 10.8;  // m/s: approach or rear speed of a straight red
constexpr double EXCESSIVE_REAR = 0.72;
constexpr double FELLING = 7.8;  // m/s: a fair standing tackle this fast fells him
constexpr double WET_FELLING = 6.35;
constexpr double ROLLING = 10.0;      // m/s: a fair tackle this fast rolls him over
constexpr double BEATEN_COOL = 0.51;  // s the loser waits after a clean standing tackle
constexpr double WON_SLIDE_SPEED = 4.25;
constexpr double DIVE_CHANCE = 0.037;

constexpr double DIVE_REACH = 2.35;     // m: no dive farther from the opponent
constexpr double OBVIOUS_DIVE = 1.13;   // m: always booked beyond this
constexpr double IDLE_OPPONENT = 0.88;  // m: always booked beyond this from a rival who did nothing
constexpr double DIVE_BOOKED = 0.63;    // chance of a booking for a closer dive
constexpr double GOAL_AREA = 5.5;       // m: a dive's free kick comes out to this line

constexpr double PLAY_ON = 1.23;     // s of the play-on signal
constexpr double ROLL_ON = 3.05;     // m/s of the ball after an offence
constexpr double PLAIN_STOP = 1.59;  // s of a stoppage without a card
constexpr double RED_TAIL = 2.38;    // s of the red shown after a second yellow
constexpr double BOOKING_TAIL = 0.19;
constexpr int FEWEST_PLAYERS = 7;  // eleven a side: fewer players left abandon the match
constexpr int WALKOVER_GOALS = 3;

struct Gesture {
    double draw;
    double span;
};
// By gesture: CHEST, HIP, EXPLAIN, DIVE.
constexpr Gesture GESTURES[4] = {{0.83, 2.48}, {0.7, 2.33}, {1.02, 2.69}, {1.38, 2.52}};

bool valid(const Match& g, int i) {
    return i >= 0 && i < static_cast<int>(g.players.size());
}

PlayerState& at(Match& g, int i) {
    return g.players[static_cast<size_t>(i)];
}

// Inside the penalty area of the goal that side s attacks.
bool in_attacked_area(const Match& g, int s, Vec2 p) {
    const bool small = g.n == 5;
    const double depth = small ? 6.0 : 16.5;
    const double half_width = small ? 6.0 : 20.16;
    return p.x * g.sign_for(s) > g.w - depth && std::abs(p.y) < half_width;
}

}  // namespace

bool Rules::challenge(Match& g, int i, bool slide, bool manual, std::optional<Vec2> entry_velocity) {
    if (g.finished || !valid(g, i) || !valid(g, g.owner) || g.owner == i) return false;
    const int victim = g.owner;
    PlayerState& p = at(g, i);
    PlayerState& q = at(g, victim);
    if (g.side(victim) == g.side(i) || q.down > 0.0 || (g.is_keeper(victim) && q.save)) return false;
    if (p.down > 0.0 || p.cards >= 2 || !g.restart_type.empty() || (g.windup && g.windup->throwing))
        return false;

    // Geometry, d pointing from the victim to the tackler.
    const Vec2 d = unit(p.p - q.p);
    const double rear = clamp(-dot(q.face, d), 0.0, 1.0);
    const double relative = length(p.v - q.v);
    const double gap = distance(p.p, q.p);
    if (gap > (slide ? SLIDE_REACH : STAND_REACH)) return false;

    const double ball_gap = distance(p.p, g.ball);
    const bool ball_first =
        ball_gap < gap - BALL_FIRST_MARGIN && ball_gap < (slide ? SLIDE_BALL_FIRST : STAND_BALL_FIRST);
    const bool late = ball_gap > gap + LATE_MARGIN || (!slide && ball_gap > STAND_LATE);
    const bool touch = gap < (slide ? SLIDE_TOUCH : STAND_TOUCH);
    const bool body_first = touch && !ball_first;
    const double intensity =
        relative / 9.0 + (slide ? 0.54 : 0.0) + 0.53 * rear + (slide && g.rainy ? 0.12 : 0.0);
    const bool reckless = body_first && slide && (late || intensity > RECKLESS);
    const Vec2 entry = entry_velocity && finite(*entry_velocity) ? *entry_velocity : p.v;
    const double approach = std::max(0.0, dot(entry - q.v, -d));
    const bool excessive =
        reckless && (approach > EXCESSIVE || (rear > EXCESSIVE_REAR && relative > EXCESSIVE));
    const bool foul =
        body_first && (slide || (late && (relative > 3.0 || rear > 0.65)) || (relative > 8.8 && rear > 0.32));

    if (foul) {
        down(g, victim, intensity > HARD_FALL ? ROLL : TRIP, -d);
        g.stats[static_cast<size_t>(g.side(i))].fouls += 1;
        const bool area = in_attacked_area(g, g.side(victim), q.p);
        const int card = excessive ? 2 : (reckless ? 1 : 0);
        punish(g, i, area ? "Penal" : "Tiro libre", q.p, area ? "pen" : "set", card);
        return false;
    }

    // A computer carrier may make the most of a contact.
    if (!g.humans[static_cast<size_t>(g.side(victim))] && touch && !ball_first && !late &&
        g.seed_rng.randf() < DIVE_CHANCE) {
        simulate(g, victim, i);
        if (g.owner != victim) return false;
    }

    if (ball_gap > (slide ? SLIDE_MISS : STAND_MISS) || (late && !touch)) return false;

    if (touch && (slide || relative > FELLING || (g.rainy && relative > WET_FELLING))) {
        down(g, victim, relative < ROLLING ? TRIP : ROLL, -d);
        g.play_on = PLAY_ON;
        g.announce(slide ? "clean" : "play");
    } else {
        q.cool = BEATEN_COOL;
    }
    if (manual && slide) p.v = limit_length(p.v, WON_SLIDE_SPEED);
    g.give(i);
    return true;
}

void Rules::simulate(Match& g, int i, int opponent) {
    if (g.finished || !valid(g, i) || g.owner != i || g.is_keeper(i)) return;
    PlayerState& p = at(g, i);
    if (p.down > 0.0 || p.cool > 0.0 || !g.restart_type.empty() || g.windup) return;
    const int s = g.side(i);
    if (!valid(g, opponent) || g.side(opponent) == s) opponent = g.nearest(1 - s, p.p, -1, true);
    const PlayerState& o = at(g, opponent);
    const double gap = distance(p.p, o.p);
    if (gap > DIVE_REACH || o.down > 0.0 || o.cards >= 2) return;

    Vec2 spot = p.p;
    down(g, i, CLAIM, unit(p.p - o.p));

    const bool obvious = gap > OBVIOUS_DIVE || (o.kick == 0.0 && o.slide == 0.0 && gap > IDLE_OPPONENT);
    if (obvious || g.seed_rng.randf() < DIVE_BOOKED) {
        const double d = g.sign_for(s);
        if (spot.x * d < -g.w + GOAL_AREA && std::abs(spot.y) < g.goal + GOAL_AREA)
            spot.x = -d * (g.w - GOAL_AREA);
        punish(g, i, "Simulación · Libre indirecto", spot, "set", 1);
        return;
    }
    g.play_on = PLAY_ON;
    g.announce("play");
}

void Rules::punish(Match& g, int i, std::string label, Vec2 spot, const std::string& kind, int card) {
    if (g.finished || !valid(g, i)) return;
    card = card < 0 ? 0 : (card > 2 ? 2 : card);
    const std::optional<BookingRecord> decision = sanction(g, i, label, kind, card);
    PlayerState& p = at(g, i);
    const int t = g.side(i);

    if (decision) {
        p.cards = std::min(2, p.cards + card);
        g.stats[static_cast<size_t>(t)].cards += 1;
        label += " · ";
        label += decision->mode == SECOND_YELLOW ? "Segunda amarilla · Roja"
                 : decision->mode == DIRECT_RED  ? "Roja"
                                                 : "Amarilla";
    }
    if (p.cards >= 2) g.active[static_cast<size_t>(t)] = g.nearest(t, g.ball, i);
    if (g.n == 11) {
        int left = 0;
        for (int j = t * g.n; j < t * g.n + g.n; ++j) left += at(g, j).cards < 2 ? 1 : 0;
        if (left < FEWEST_PLAYERS) {
            // Abandoned: the side left short loses 0 to at least 3, and play ends at once.
            g.score[static_cast<size_t>(t)] = 0;
            int& rival = g.score[static_cast<size_t>(1 - t)];
            rival = std::max(WALKOVER_GOALS, rival);
            g.booking.reset();
            g.end_game();
            return;
        }
    }

    g.stop_play(label, 1 - t, spot, kind);
    const Vec2 face = valid(g, g.last) ? at(g, g.last).face : Vec2{};
    g.vel = face * ROLL_ON;
    g.booking = decision;
    g.freeze = decision ? decision->length : PLAIN_STOP;
}

std::optional<BookingRecord> Rules::sanction(const Match& g, int i, const std::string& label,
                                             const std::string& kind, int card) {
    if (card <= 0 || !valid(g, i)) return std::nullopt;
    const PlayerState& p = g.players[static_cast<size_t>(i)];
    BookingRecord b;
    b.id = i;
    b.mode = card >= 2 ? DIRECT_RED : (p.cards == 1 ? SECOND_YELLOW : CAUTION);
    b.fake = label.find("Simulación") != std::string::npos;
    b.pen = kind == "pen";
    const int shown = g.stats[static_cast<size_t>(g.side(i))].cards;
    if (b.mode == DIRECT_RED) {
        b.gesture = HIP;
    } else if (b.fake) {
        b.gesture = DIVE;
    } else if (b.pen || (shown + i) % 2 != 0) {
        b.gesture = EXPLAIN;
    } else {
        b.gesture = CHEST;
    }
    const Gesture& gesture = GESTURES[b.gesture];
    b.draw = gesture.draw;
    b.span = gesture.span;
    b.length = b.draw + b.span + (b.mode == SECOND_YELLOW ? RED_TAIL : 0.0) + BOOKING_TAIL;
    return b;
}

}  // namespace zarvo
