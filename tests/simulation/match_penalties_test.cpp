// Penalties and the shoot-out: the set-up, the decision at the kick, the flight, the
// outcomes in play and in a shoot-out, and the shoot-out's alternation and decision.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {
namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double EPS = 1e-9;

// A match in live play with people on both sides (so the keeper's guess is his stick).
Match live(int count = 11) {
    Match m;
    m.setup(count, 180, 2, false, 0, true, 3);
    while (m.freeze > 0.0) m.step(DT);
    return m;
}

// Steps while a penalty flight is under way; returns the ticks stepped.
int fly(Match& m) {
    int k = 0;
    while (m.penalty_flight && k < 600) {
        m.step(DT);
        ++k;
    }
    return k;
}

TEST(Penalties, TheSetUp) {
    Match m = live();
    for (PlayerState& p : m.players) {
        p.v = {1, 1};
        p.kick = p.slide = p.dive = 0.3;
        p.down = 0.8;  // on the ground: passed over as the taker, and stood up
        p.fall = Rules::ROLL;
        p.save = SaveRecord{};
    }
    m.booking = BookingRecord{};
    m.restart_type = "Tiro libre";
    m.players[9].p = {40, 3};  // the nearest to the spot of side 0 on his feet
    m.players[9].down = 0.0;
    m.players[8].p = {41, 0};
    const Vec2 bystander = m.players[14].p;
    const int64_t seq = m.sound_seq;

    m.prepare_penalty(0);
    EXPECT_TRUE(m.penalty);
    EXPECT_EQ(m.pen_side, 0);
    EXPECT_FALSE(m.penalty_flight);
    EXPECT_FALSE(m.booking);
    EXPECT_EQ(m.restart_type, "");
    EXPECT_EQ(m.owner, -1);
    EXPECT_EQ(m.pen_wait, 0.0);
    EXPECT_EQ(m.ball, (Vec2{41.5, 0}));
    EXPECT_DOUBLE_EQ(m.height, 0.11);
    EXPECT_EQ(m.vel, (Vec2{}));
    EXPECT_EQ(m.active, (std::array<int, 2>{9, 11}));
    EXPECT_NEAR(m.players[9].p.x, 41.01, EPS);
    EXPECT_NEAR(m.players[9].p.y, 0.12, EPS);
    EXPECT_EQ(m.players[9].face, (Vec2{1, 0}));
    EXPECT_EQ(m.players[11].p, (Vec2{52.5, 0}));
    EXPECT_EQ(m.players[11].face, (Vec2{-1, 0}));
    EXPECT_EQ(m.players[14].p, bystander);  // nobody else is moved
    for (const PlayerState& p : m.players) {
        EXPECT_EQ(p.v, (Vec2{}));
        EXPECT_EQ(p.kick + p.slide + p.dive + p.down, 0.0);
        EXPECT_EQ(p.fall, 0);
        EXPECT_FALSE(p.save);
    }
    EXPECT_EQ(m.banner, "Penal");
    EXPECT_EQ(m.sound_event, "spot");
    EXPECT_EQ(m.sound_seq, seq + 1);

    // In the second half side 0 attacks −x; five a side the spot is 6 m out.
    Match second = live();
    second.half = 1;
    second.prepare_penalty(0);
    EXPECT_EQ(second.ball, (Vec2{-41.5, 0}));
    EXPECT_EQ(second.players[11].p, (Vec2{-52.5, 0}));
    Match five = live(5);
    five.prepare_penalty(1);
    EXPECT_EQ(five.ball, (Vec2{-14.0, 0}));
    EXPECT_EQ(five.active[0], 0);

    // A keeper who has been sent off is replaced in goal by a team-mate.
    Match red = live();
    red.players[11].cards = 2;
    red.prepare_penalty(0);
    EXPECT_NE(red.active[1], 11);
    EXPECT_EQ(red.side(red.active[1]), 1);
    EXPECT_EQ(red.players[static_cast<size_t>(red.active[1])].p, (Vec2{52.5, 0}));
}

TEST(Penalties, TheKickDecidesWhereTheBallGoesAndWhetherItIsSaved) {
    struct Case {
        const char* name;
        int count;
        double aim, power, guess;
        bool save, high;
        double x, y;  // lateral target and height at the keeper's plane
    };
    const double goal11 = 3.66 * 0.86;
    const std::vector<Case> cases{
        {"over the bar", 11, 0.0, 0.975, 0.0, false, true, 0.0, 2.44 * 1.17},
        {"over the bar however hard", 11, 0.0, 7.0, 0.0, false, true, 0.0, 2.44 * 1.17},
        {"soft, to the guess", 11, 0.1, 0.3, 0.0, true, false, 0.1 * goal11, 2.44 * 0.2021},
        {"hard, to the guess", 11, 0.1, 0.97, 0.0, true, false, 0.1 * goal11,
         2.44 * (0.14 + 0.69 * 0.97 * 0.97)},
        {"just outside the idle keeper's window", 11, 0.88 / goal11, 0.5, 0.0, false, false, 0.88, 0.0},
        {"beyond his stretch", 11, 0.71, 0.5, 0.71, false, false, 0.71 * goal11, 0.0},
        {"aim clamped to the post", 11, 4.0, 0.5, 1.0, false, false, goal11, 0.0},
        {"wide and high, right guess", 11, 2.15 / goal11, 0.974368, 2.15 / goal11, false, false, 2.15, 1.94},
        {"wide and low, right guess", 11, 2.15 / goal11, 0.62535, 2.15 / goal11, true, false, 2.15, 1.0},
        {"wrong way", 11, -0.5, 0.5, 0.5, false, false, -0.5 * goal11, 0.0},
        {"five a side, the corner is in reach", 5, 1.0, 0.5, 1.0, true, false, 1.29, 0.0},
        {"five a side, a narrower window", 5, 0.0, 0.5, 0.4, false, false, 0.0, 0.0},
        {"power below zero is none", 11, 0.0, -2.0, 0.0, true, false, 0.0, 2.44 * 0.14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match m = live(c.count);
        m.prepare_penalty(0);
        m.commands[1].move = {0.0, c.guess};
        const int taker = m.active[0];
        const int keeper = m.active[1];
        m.take_penalty(c.aim, c.power);
        ASSERT_TRUE(m.penalty_flight);
        const PenaltyFlight& f = *m.penalty_flight;
        EXPECT_EQ(f.save, c.save);
        EXPECT_EQ(f.high, c.high);
        EXPECT_NEAR(f.to.y, c.x, 1e-4);
        if (c.y > 0.0) {
            EXPECT_NEAR(f.y, c.y, 1e-3);
        }
        EXPECT_NEAR(f.to.x, m.w - 0.49, EPS);
        EXPECT_EQ(f.from, m.ball);
        EXPECT_DOUBLE_EQ(f.t, -0.215);
        const double power = clamp(c.power, 0.0, 1.0);
        EXPECT_NEAR(f.eta, (distance(f.from, m.target(0)) - 0.49) / (18 + 9 * power), EPS);
        EXPECT_EQ(m.banner, "");
        EXPECT_DOUBLE_EQ(m.players[static_cast<size_t>(taker)].kick, 0.5317);
        EXPECT_EQ(m.last, taker);

        // The keeper leaves so that his hands reach the plane with the ball: at the ball
        // when he saves it, else at his guess.
        const PlayerState& k = m.players[static_cast<size_t>(keeper)];
        ASSERT_TRUE(k.save);
        EXPECT_NEAR(k.save->t, -(f.eta + 0.215), EPS);
        EXPECT_EQ(k.face, (Vec2{-1, 0}));
        const double stretch = c.count == 5 ? 1.2 : 2.1;
        const double pick = clamp(c.guess * 0.86 * m.goal, -stretch, stretch);
        EXPECT_NEAR(k.save->x, c.save ? f.to.y : pick, 1e-9);
        EXPECT_NEAR(k.save->y, clamp(c.save ? f.y : std::min(1.46, f.y), 0.12, 2.45), 1e-9);
    }
    // Eleven a side the fastest and slowest kicks take 0.389 and 0.584 s to the keeper.
    Match m = live();
    m.prepare_penalty(0);
    Match slow = m;
    m.take_penalty(0.0, 1.0);
    slow.take_penalty(0.0, 0.0);
    EXPECT_NEAR(m.penalty_flight->eta, 0.389, 0.001);
    EXPECT_NEAR(slow.penalty_flight->eta, 0.584, 0.001);
}

TEST(Penalties, KicksThatAreIgnored) {
    Match m = live();
    m.take_penalty(0.0, 0.5);  // no penalty set up
    EXPECT_FALSE(m.penalty_flight);
    m.prepare_penalty(0);
    m.take_penalty(std::numeric_limits<double>::quiet_NaN(), 0.5);
    m.take_penalty(0.0, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(m.penalty_flight);
    m.take_penalty(0.3, 0.5);
    const PenaltyFlight first = *m.penalty_flight;
    m.take_penalty(-0.9, 0.1);  // a flight is already under way
    EXPECT_EQ(*m.penalty_flight, first);
    // The keeper's side may not kick, and the taker's only accepted action is the shot.
    Match a = live();
    a.prepare_penalty(0);
    a.action(1, "shoot", 0.5, {0, 0.5});
    a.action(0, "pass", 0.5, {0, 0.5});
    EXPECT_FALSE(a.penalty_flight);
    a.action(0, "shoot", 0.5, {0, 0.5});
    ASSERT_TRUE(a.penalty_flight);
    EXPECT_NEAR(a.penalty_flight->to.y, 0.5 * 0.86 * 3.66, EPS);
}

TEST(Penalties, ATakerWhoWaitsKicksAutomatically) {
    // The wait, then a random aim and then a random power; a computer keeper's guess is
    // drawn after them, a person's is his stick.
    struct Case {
        bool human_taker, human_keeper;
        double wait;
    };
    for (const Case c : {Case{true, true, 4.5}, Case{false, true, 1.65}, Case{true, false, 4.5}}) {
        SCOPED_TRACE(c.wait);
        Match m = live();
        m.prepare_penalty(0);
        m.humans = {c.human_taker, c.human_keeper};
        m.commands[1].move = {0.0, 0.4};
        Rng expected = m.seed_rng;
        int ticks = 0;
        while (!m.penalty_flight && ticks < 600) {
            m.step(DT);
            ++ticks;
        }
        ASSERT_TRUE(m.penalty_flight);
        EXPECT_NEAR(ticks * DT, c.wait, DT + EPS);
        const double aim = expected.randf_range(-1.0, 1.0);
        const double power = expected.randf_range(0.3, 0.95);
        const double guess = c.human_keeper ? 0.4 : expected.randf_range(-1.0, 1.0);
        EXPECT_EQ(m.seed_rng, expected);
        const PenaltyFlight& f = *m.penalty_flight;
        EXPECT_NEAR(f.to.y, aim * 0.86 * m.goal, EPS);
        EXPECT_NEAR(f.eta, (11.0 - 0.49) / (18.0 + 9.0 * power), EPS);
        EXPECT_NEAR(f.y, m.bar * (0.14 + 0.69 * power * power), EPS);
        const PlayerState& k = m.players[11];
        ASSERT_TRUE(k.save);
        EXPECT_NEAR(k.save->x, f.save ? f.to.y : clamp(guess * 0.86 * m.goal, -2.1, 2.1), EPS);
    }
}

TEST(Penalties, TheFlightArcsToTheKeeperOnTime) {
    Match m = live();
    m.prepare_penalty(0);
    m.commands[1].move = {0.0, -1.0};
    const int taker = m.active[0];
    m.take_penalty(0.5, 0.4);
    const PenaltyFlight f = *m.penalty_flight;
    ASSERT_FALSE(f.save);
    std::vector<std::string> events;
    int64_t seq = m.sound_seq;
    double top = 0.0;
    int ticks = 0;
    double arrival = -1.0;
    while (m.penalty_flight && ticks < 200) {
        m.step(DT);
        ++ticks;
        if (m.sound_seq != seq) {
            seq = m.sound_seq;
            events.push_back(m.sound_event);
        }
        ASSERT_TRUE(m.players[11].save);
        const SaveRecord& save = *m.players[11].save;
        if (m.penalty_flight && save.result == 0) {
            // On its way: the ball stands on the spot through the run-up, then flies.
            if (m.penalty_flight->t < 0.0) {
                EXPECT_EQ(m.ball, f.from);
            }
            top = std::max(top, m.height - lerp(0.11, f.y, clamp(m.penalty_flight->t / f.eta, 0, 1)));
        } else if (arrival < 0.0 && m.penalty_flight) {
            arrival = m.penalty_flight->t;
            EXPECT_EQ(save.result, -1);
            EXPECT_NEAR(m.ball.x, f.to.x, EPS);
            EXPECT_NEAR(m.height, f.y, EPS);
        }
    }
    EXPECT_NEAR(arrival, f.eta, DT + EPS);
    EXPECT_NEAR(top, 1.226 * f.eta * f.eta, 0.01);  // the top of the arc over the chord
    EXPECT_NEAR(ticks * DT, 0.215 + f.eta + 0.048, DT + EPS);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "shoot");
    EXPECT_EQ(m.players[static_cast<size_t>(taker)].kick, 0.0);

    // With the keeper's save record gone, the ball still arrives on time.
    Match gone = live();
    gone.prepare_penalty(0);
    gone.take_penalty(0.5, 0.4);
    const double eta = gone.penalty_flight->eta;
    gone.step(DT);
    gone.players[11].save.reset();
    EXPECT_NEAR((fly(gone) + 1) * DT, 0.215 + eta + 0.048, DT + EPS);
    EXPECT_FALSE(gone.penalty);
}

TEST(Penalties, OutcomesInPlay) {
    // Scored: the goal is the taker's.
    Match g = live();
    g.prepare_penalty(0);
    const int taker = g.active[0];
    g.commands[1].move = {0.0, -1.0};
    g.take_penalty(0.5, 0.5);
    fly(g);
    EXPECT_FALSE(g.penalty);
    EXPECT_EQ(g.score, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(g.banner, "¡GOL!   1  –  0");
    EXPECT_EQ(g.pending, "center");
    EXPECT_EQ(g.goal_team, 0);
    EXPECT_EQ(g.goal_ordinal, 1);
    EXPECT_EQ((g.scorer_totals[{0, taker}]), 1);
    EXPECT_GT(g.ball.x, g.w);  // it ran on over the line

    // Saved: the keeper holds the ball and play goes on at once, everyone else at home.
    Match s = live();
    s.prepare_penalty(0);
    const int kicker = s.active[0];
    s.commands[1].move = {0.0, 0.2};
    s.take_penalty(0.2, 0.5);
    ASSERT_TRUE(s.penalty_flight->save);
    const double eta = s.penalty_flight->eta;
    const int ticks = fly(s);
    EXPECT_NEAR(ticks * DT, 0.215 + eta + 0.29, DT + EPS);
    EXPECT_FALSE(s.penalty);
    EXPECT_EQ(s.freeze, 0.0);
    EXPECT_EQ(s.score, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(s.owner, 11);
    EXPECT_EQ(s.active[1], 11);
    EXPECT_EQ(s.sound_event, "save_pen");
    const PlayerState& k = s.players[11];
    ASSERT_TRUE(k.save);
    EXPECT_EQ(k.save->result, 1);
    EXPECT_NEAR(k.save->t, 0.29, DT + EPS);  // the hold goes on from the flight's end
    EXPECT_NEAR(k.dive, k.save->end - k.save->t, EPS);
    for (int i = 0; i < 22; ++i) {
        if (i != 11 && i != kicker) {
            EXPECT_EQ(s.players[static_cast<size_t>(i)].p, s.players[static_cast<size_t>(i)].home) << i;
        }
    }
    s.step(DT);  // live play: the keeper goes on holding the ball
    EXPECT_EQ(s.owner, 11);

    // Over the bar: a goal kick for the keeper's side.
    Match o = live();
    o.prepare_penalty(0);
    o.take_penalty(0.0, 0.99);
    fly(o);
    EXPECT_EQ(o.banner, "Saque de arco");
    EXPECT_EQ(o.pending, "set");
    EXPECT_EQ(o.restart_side, 1);
    EXPECT_EQ(o.restart_at, (Vec2{0.85 * 52.5, 0}));
    EXPECT_EQ(o.score, (std::array<int, 2>{0, 0}));
}

// Sets up a shoot-out in the last half of extra time.
Match shootout() {
    Match m = live();
    m.knockout = true;
    m.half = 3;
    m.shootout = true;
    m.prepare_penalty(0);
    return m;
}

// Takes the penalty that is set up with outcome 'G' (scored), 'S' (saved) or 'M' (over).
void kick(Match& m, char outcome) {
    m.commands[static_cast<size_t>(1 - m.pen_side)].move = {0.0, outcome == 'S' ? 0.0 : -1.0};
    m.take_penalty(outcome == 'G' ? 0.5 : 0.0, outcome == 'M' ? 0.99 : 0.5);
    fly(m);
}

TEST(Penalties, TheShootOutAlternatesAndStopsOnceItIsDecided) {
    struct Case {
        const char* kicks;  // outcomes in order, side 0 first
        int winner;
    };
    // Each script is decided on its last kick and on no earlier one.
    const std::vector<Case> cases{
        {"GMGMGM", 0},          // 3–0 with side 1 on three kicks: two left cannot catch up
        {"MGMGMG", 1},          //
        {"GMGMMMG", 0},         // decided on side 0's own kick: 3–0, side 1 with two left
        {"GGGGGGGGSSGM", 0},    // sudden death: 5–4 is decided only after side 1's sixth
        {"GGGGGGGGGGGGMG", 1},  //
        {"GGMGGGMMM", 1},       // decided on side 0's fifth kick: 2–3, none left to level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kicks);
        Match m = shootout();
        const std::string script = c.kicks;
        std::array<int, 2> takers{-1, -1};
        for (size_t k = 0; k < script.size(); ++k) {
            const int s = static_cast<int>(k % 2);
            ASSERT_TRUE(m.penalty) << k;
            ASSERT_EQ(m.pen_side, s) << k;
            // Each side shoots at the goal it attacks in the last half, always with the same taker.
            EXPECT_EQ(m.ball, (Vec2{m.sign_for(s) * 41.5, 0})) << k;
            if (takers[static_cast<size_t>(s)] < 0)
                takers[static_cast<size_t>(s)] = m.active[static_cast<size_t>(s)];
            EXPECT_EQ(m.active[static_cast<size_t>(s)], takers[static_cast<size_t>(s)]) << k;
            EXPECT_EQ(m.active[static_cast<size_t>(1 - s)], (1 - s) * 11);

            const std::array<int, 2> pens = m.pens;
            kick(m, script[k]);
            const char* label = script[k] == 'G'   ? "¡Gol de penal!"
                                : script[k] == 'S' ? "Penal atajado"
                                                   : "Penal fallado";
            EXPECT_EQ(m.banner, label) << k;
            EXPECT_EQ(m.pens[static_cast<size_t>(s)],
                      pens[static_cast<size_t>(s)] + (script[k] == 'G' ? 1 : 0));
            EXPECT_EQ(m.score, (std::array<int, 2>{0, 0}));
            const bool last = k + 1 == script.size();
            EXPECT_EQ(m.pending, last ? "end" : "next_pen") << k;
            EXPECT_NEAR(m.freeze, last ? 2.3 : 1.25, EPS) << k;
            if (script[k] == 'S') {
                // The keeper keeps the caught ball in his hands through the pause.
                const int keeper = (1 - s) * 11;
                m.step(DT);
                EXPECT_LT(distance(m.ball, m.players[static_cast<size_t>(keeper)].p), 1.0);
            }
            int guard = 0;
            while (m.freeze > 0.0 && guard++ < 400) m.step(DT);
        }
        EXPECT_TRUE(m.finished);
        EXPECT_EQ(m.banner, "Final del partido");
        EXPECT_GT(m.pens[static_cast<size_t>(c.winner)], m.pens[static_cast<size_t>(1 - c.winner)]);
        EXPECT_EQ(m.shots_taken[0] + m.shots_taken[1], static_cast<int>(script.size()));
        EXPECT_EQ(m.minute(), 120);
    }
}

TEST(Penalties, ALevelKnockoutIsSettledOnPenaltiesByTheComputers) {
    Match m;
    m.setup(11, 30, 2, true, 0, false, 21);
    m.humans = {false, false};
    int ticks = 0;
    while (!m.finished && ticks < 200000) {
        if (!m.shootout) m.score[1] = m.score[0];
        m.step(DT);
        ++ticks;
    }
    ASSERT_TRUE(m.finished);
    EXPECT_TRUE(m.shootout);
    EXPECT_NE(m.pens[0], m.pens[1]);
    EXPECT_GE(m.shots_taken[0], 3);
    EXPECT_LE(std::abs(m.shots_taken[0] - m.shots_taken[1]), 1);
}

}  // namespace
}  // namespace zarvo
