// The referee: tackles judged as clean, fouls or dives, the dive itself, free kicks,
// penalties, cards, sendings-off and the abandonment of a match.
#include "simulation/referee.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double EPS = 1e-9;

// A match in live play after the first kick-off's pause, both sides steered by people
// (so nobody dives by himself unless a test says so), the pitch cleared to a row along
// the −y touch line.
Match live(int count = 11) {
    Match m;
    m.setup(count, 180, 2, false, 0, true, 7);
    m.rainy = false;
    while (m.freeze > 0.0) m.step(DT);
    for (size_t i = 0; i < m.players.size(); ++i) {
        m.players[i].p = {-m.w + 2.0 + 1.5 * static_cast<double>(i), -m.h + 1.0};
        m.players[i].v = {};
        m.players[i].cool = 0.0;
    }
    return m;
}

// Carrier c at `at` facing `face` with the ball `ahead` m in front of him, moving at
// `v`; tackler t at `at` + `offset`, moving at `tv`.
void duel(Match& m, int c, Vec2 at, Vec2 face, double ahead, Vec2 v, int t, Vec2 offset, Vec2 tv) {
    PlayerState& q = m.players[static_cast<size_t>(c)];
    q.p = at;
    q.face = face;
    q.v = v;
    m.give(c);
    m.ball = at + face * ahead;
    PlayerState& p = m.players[static_cast<size_t>(t)];
    p.p = at + offset;
    p.v = tv;
}

TEST(Referee, SlidesThatMeetTheCarrierFirstAreFoulsBookedByHowTheyCame) {
    struct Case {
        const char* name;
        int tackler;
        int earlier_cards;
        Vec2 lunge;  // the tackler's velocity at the tackle
        Vec2 entry;  // his velocity before it
        Vec2 carrier_v;
        const char* banner;
        int mode, gesture, fall, cards;
        double length;
    };
    // The carrier (15, side 1) runs toward +x with the ball 0.3 m ahead; the tackler
    // slides in from 1.5 m straight behind him: body first and late.
    const std::vector<Case> cases{
        {"late from behind, odd parity",
         5,
         0,
         {8, 0},
         {8, 0},
         {3, 0},
         "Tiro libre · Amarilla",
         Rules::CAUTION,
         Rules::EXPLAIN,
         Rules::ROLL,
         1,
         3.9},
        {"late from behind, even parity",
         4,
         0,
         {8, 0},
         {8, 0},
         {3, 0},
         "Tiro libre · Amarilla",
         Rules::CAUTION,
         Rules::CHEST,
         Rules::ROLL,
         1,
         3.5},
        {"a second booking",
         4,
         1,
         {8, 0},
         {8, 0},
         {3, 0},
         "Tiro libre · Segunda amarilla · Roja",
         Rules::SECOND_YELLOW,
         Rules::CHEST,
         Rules::ROLL,
         2,
         5.88},
        {"a fast approach",
         5,
         0,
         {8, 0},
         {12, 0},
         {0, 0},
         "Tiro libre · Roja",
         Rules::DIRECT_RED,
         Rules::HIP,
         Rules::ROLL,
         2,
         3.22},
        {"a fast approach on a yellow",
         5,
         1,
         {8, 0},
         {12, 0},
         {0, 0},
         "Tiro libre · Roja",
         Rules::DIRECT_RED,
         Rules::HIP,
         Rules::ROLL,
         2,
         3.22},
        {"from behind at speed, slow approach",
         5,
         0,
         {12, 0},
         {0, 0},
         {0, 0},
         "Tiro libre · Roja",
         Rules::DIRECT_RED,
         Rules::HIP,
         Rules::ROLL,
         2,
         3.22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match m = live();
        m.players[static_cast<size_t>(c.tackler)].cards = c.earlier_cards;
        m.active[0] = c.tackler;
        duel(m, 15, {0, 0}, {1, 0}, 0.3, c.carrier_v, c.tackler, {-1.5, 0}, c.lunge);
        const int64_t seq = m.sound_seq;

        EXPECT_FALSE(Rules::challenge(m, c.tackler, true, true, c.entry));
        const PlayerState& q = m.players[15];
        EXPECT_EQ(q.fall, c.fall);
        EXPECT_DOUBLE_EQ(q.down, 1.55);
        EXPECT_EQ(q.fall_side, 1.0);  // falling straight ahead: by his odd index
        EXPECT_EQ(m.owner, -1);
        EXPECT_EQ(m.banner, c.banner);
        EXPECT_EQ(m.sound_event, std::string("stop:") + c.banner);
        EXPECT_EQ(m.sound_seq, seq + 1);
        EXPECT_EQ(m.pending, "set");
        EXPECT_EQ(m.restart_side, 1);
        EXPECT_EQ(m.restart_at, (Vec2{0, 0}));
        ASSERT_TRUE(m.booking);
        EXPECT_EQ(m.booking->id, c.tackler);
        EXPECT_EQ(m.booking->mode, c.mode);
        EXPECT_EQ(m.booking->gesture, c.gesture);
        EXPECT_NEAR(m.booking->length, c.length, EPS);
        EXPECT_FALSE(m.booking->pen);
        EXPECT_FALSE(m.booking->fake);
        EXPECT_NEAR(m.freeze, c.length, EPS);
        EXPECT_EQ(m.players[static_cast<size_t>(c.tackler)].cards, c.cards);
        EXPECT_EQ(m.stats[0].fouls, 1);
        EXPECT_EQ(m.stats[0].cards, 1);
        EXPECT_EQ(m.stats[1].fouls, 0);
        // The ball rolls on along the fouled player's facing.
        EXPECT_NEAR(m.vel.x, 3.05, EPS);
        EXPECT_NEAR(m.vel.y, 0.0, EPS);
        if (c.cards == 2) {
            EXPECT_NE(m.active[0], c.tackler);
            EXPECT_EQ(m.players[static_cast<size_t>(m.active[0])].cards, 0);
        }
    }
}

TEST(Referee, ASlideFromTheSideIsJudgedByItsIntensity) {
    // Neither late nor from behind: the ball and the carrier equally far, 1.21 m to his
    // side, so intensity = speed / 9 + 0.54, and 0.12 more on a wet pitch.
    struct Case {
        double speed;
        bool wet;
        int fall;
        const char* banner;
    };
    const std::vector<Case> cases{
        {5.0, false, Rules::TRIP, "Tiro libre"},             // 1.096
        {6.0, false, Rules::TRIP, "Tiro libre"},             // 1.207
        {6.0, true, Rules::ROLL, "Tiro libre"},              // 1.327
        {6.2, false, Rules::ROLL, "Tiro libre"},             // 1.229
        {7.9, false, Rules::ROLL, "Tiro libre"},             // 1.418
        {7.9, true, Rules::ROLL, "Tiro libre · Amarilla"},   // 1.538
        {8.2, false, Rules::ROLL, "Tiro libre · Amarilla"},  // 1.451
        {11.0, false, Rules::ROLL, "Tiro libre · Roja"},     // coming at him at 10.9 m/s
    };
    for (const Case& c : cases) {
        Match m = live();
        m.rainy = c.wet;
        duel(m, 15, {0, 0}, {1, 0}, 0.3, {0, 0}, 5, {0.15, 1.2}, {0, -c.speed});
        EXPECT_FALSE(Rules::challenge(m, 5, true, true));
        EXPECT_EQ(m.players[15].fall, c.fall) << c.speed << " " << c.wet;
        EXPECT_EQ(m.banner, c.banner) << c.speed << " " << c.wet;
        EXPECT_EQ(m.stats[0].fouls, 1);
    }
}

TEST(Referee, AStandingFoulIsNeverCarded) {
    // Standing, 0.9 m behind the carrier with the ball 1.5 m from him: late, from behind.
    for (const double speed : {4.0, 12.0}) {
        Match m = live();
        duel(m, 15, {0, 0}, {1, 0}, 0.6, {0, 0}, 5, {-0.9, 0}, {speed, 0});
        EXPECT_FALSE(Rules::challenge(m, 5, false, true, Vec2{speed + 3.0, 0}));
        EXPECT_EQ(m.banner, "Tiro libre") << speed;
        EXPECT_FALSE(m.booking);
        EXPECT_NEAR(m.freeze, 1.59, EPS);
        EXPECT_EQ(m.players[5].cards, 0);
        EXPECT_EQ(m.stats[0].fouls, 1);
        EXPECT_EQ(m.stats[0].cards, 0);
        // intensity = speed/9 + 0.53: a trip at 4 m/s, a roll at 12 m/s.
        EXPECT_EQ(m.players[15].fall, speed > 5.0 ? Rules::ROLL : Rules::TRIP);
        EXPECT_DOUBLE_EQ(m.players[15].down, speed > 5.0 ? 1.55 : 1.34);
    }
}

TEST(Referee, WhenAStandingTackleThatMeetsTheCarrierIsAFoul) {
    // The tackler 0.9 m from the carrier, `rear` round toward his back, coming straight
    // at him. Late with the ball beyond 1.09 m: a foul when faster than 3 m/s or from
    // behind (rear above 0.65). In time: a foul only faster than 8.8 m/s with rear above 0.32.
    struct Case {
        double rear, ahead, speed;
        bool foul;
    };
    const std::vector<Case> cases{
        {0.0, -0.7, 3.5, true}, {0.0, -0.7, 2.5, false}, {0.7, 0.3, 2.0, true},   {0.6, 0.3, 2.0, false},
        {0.5, 0.25, 9.0, true}, {0.5, 0.25, 8.6, false}, {0.3, 0.25, 9.0, false},
    };
    for (const Case& c : cases) {
        Match m = live();
        const Vec2 toward{-c.rear, std::sqrt(1.0 - c.rear * c.rear)};
        duel(m, 15, {0, 0}, {1, 0}, c.ahead, {0, 0}, 5, toward * 0.9, toward * -c.speed);
        const bool won = Rules::challenge(m, 5, false, true);
        EXPECT_EQ(won, !c.foul) << c.rear << " " << c.ahead << " " << c.speed;
        EXPECT_EQ(m.stats[0].fouls, c.foul ? 1 : 0) << c.rear << " " << c.ahead << " " << c.speed;
        EXPECT_EQ(m.pending, c.foul ? "set" : "");
    }
}

TEST(Referee, AFoulInTheAreaTheCarrierAttacksGivesAPenalty) {
    struct Case {
        Vec2 lunge, entry;
        const char* banner;
        int gesture;
    };
    // Side 1 attacks −x in the first half: its area is x < −36.
    for (const Case& c : {Case{{-8, 0}, {-8, 0}, "Penal · Amarilla", Rules::EXPLAIN},
                          Case{{-8, 0}, {-12, 0}, "Penal · Roja", Rules::HIP}}) {
        Match m = live();
        duel(m, 15, {-45, 5}, {-1, 0}, 0.3, {0, 0}, 4, {1.5, 0}, c.lunge);
        EXPECT_FALSE(Rules::challenge(m, 4, true, true, c.entry));
        EXPECT_EQ(m.banner, c.banner);
        EXPECT_EQ(m.pending, "pen");
        ASSERT_TRUE(m.booking);
        EXPECT_TRUE(m.booking->pen);
        EXPECT_EQ(m.booking->gesture, c.gesture);  // even parity would be CHEST outside the area

        // The penalty follows the booking.
        int ticks = 0;
        while (m.freeze > 0.0 && ticks < 1000) {
            m.step(DT);
            ++ticks;
        }
        EXPECT_NEAR(ticks * DT, c.gesture == Rules::HIP ? 3.22 : 3.9, DT + EPS);
        EXPECT_TRUE(m.penalty);
        EXPECT_EQ(m.pen_side, 1);
        EXPECT_EQ(m.ball, (Vec2{-41.5, 0}));
        EXPECT_FALSE(m.booking);
    }

    // The same foul by the defenders at the other end, or a side's own area, is a free kick.
    Match m = live();
    duel(m, 15, {45, 5}, {-1, 0}, 0.3, {-3, 0}, 4, {1.5, 0}, {-8, 0});
    Rules::challenge(m, 4, true, true);
    EXPECT_EQ(m.banner, "Tiro libre · Amarilla");

    // Five a side the area is 6 m deep and 6 m wide.
    for (const Vec2 at : {Vec2{-14.5, 5.0}, Vec2{-14.5, 6.5}}) {
        Match f = live(5);
        duel(f, 6, at, {-1, 0}, 0.3, {-3, 0}, 2, {0.9, 0}, {-8, 0});
        Rules::challenge(f, 2, false, true);
        EXPECT_EQ(f.pending, at.y < 6.0 ? "pen" : "set") << at.y;
    }
}

TEST(Referee, TacklesThatWinTheBall) {
    // A slide that meets the ball first fells the carrier, plays on and keeps the ball.
    Match m = live();
    duel(m, 15, {0, 0}, {1, 0}, 0.3, {1, 0}, 5, {1.2, 0.0}, {-8, 0});
    const int64_t seq = m.sound_seq;
    EXPECT_TRUE(Rules::challenge(m, 5, true, true, Vec2{-6, 0}));
    EXPECT_EQ(m.owner, 5);
    EXPECT_EQ(m.active[0], 5);
    EXPECT_EQ(m.players[15].fall, Rules::TRIP);
    EXPECT_DOUBLE_EQ(m.play_on, 1.23);
    EXPECT_EQ(m.sound_event, "clean");
    EXPECT_EQ(m.sound_seq, seq + 1);
    EXPECT_EQ(m.freeze, 0.0);
    EXPECT_EQ(m.stats[0].fouls, 0);
    EXPECT_NEAR(length(m.players[5].v), 4.25, EPS);  // a person's winning slide is slowed
    EXPECT_EQ(m.vel, (Vec2{}));

    // A slow standing tackle only holds the loser off the ball for a moment. It meets
    // the ball first, so even a computer carrier has no dive to draw.
    Match s = live();
    duel(s, 15, {0, 0}, {1, 0}, 0.3, {1, 0}, 5, {0.9, 0.2}, {-2, 0});
    Match computer = s;
    computer.humans[1] = false;
    EXPECT_TRUE(Rules::challenge(s, 5, false, false));
    EXPECT_TRUE(Rules::challenge(computer, 5, false, false));
    EXPECT_EQ(computer.seed_rng, s.seed_rng);
    EXPECT_EQ(s.owner, 5);
    EXPECT_EQ(s.players[15].fall, 0);
    EXPECT_DOUBLE_EQ(s.players[15].cool, 0.51);
    EXPECT_EQ(s.play_on, 0.0);
    // A standing tackler still reaches a ball 1.225 m away, though it is not his first.
    Match reach = live();
    duel(reach, 15, {0, 0}, {1, 0}, 0.075, {0, 0}, 5, {1.3, 0.0}, {-1, 0});
    EXPECT_TRUE(Rules::challenge(reach, 5, false, false));
    EXPECT_EQ(reach.owner, 5);

    // A fast standing one fells him and the referee waves play on; quicker on a wet pitch.
    for (const bool wet : {false, true}) {
        Match f = live();
        f.rainy = wet;
        duel(f, 15, {0, 0}, {1, 0}, 0.3, {0, 0}, 5, {0.9, 0.2}, {-7.0, 0});
        EXPECT_TRUE(Rules::challenge(f, 5, false, false));
        EXPECT_EQ(f.players[15].fall, wet ? Rules::TRIP : 0) << wet;
        EXPECT_EQ(f.sound_event == "play", wet);
    }
}

TEST(Referee, TacklesThatComeToNothing) {
    struct Case {
        const char* name;
        bool slide;
        Vec2 offset;
        double ahead;
    };
    const std::vector<Case> cases{
        {"out of standing reach", false, {1.63, 0.0}, 0.3},
        {"out of sliding reach", true, {2.46, 0.0}, 0.3},
        {"the ball too far for a standing tackle", false, {0.0, 1.2}, 1.2},
        {"late without touching him", false, {-1.04, 0.0}, 0.2},
        {"the ball 1.26 m from a standing tackler", false, {1.3, 0.0}, 0.04},
    };
    for (const Case& c : cases) {
        Match m = live();
        duel(m, 15, {0, 0}, {1, 0}, c.ahead, {0, 0}, 5, c.offset, {2, 0});
        const uint64_t before = state_hash(m);
        EXPECT_FALSE(Rules::challenge(m, 5, c.slide, true)) << c.name;
        EXPECT_EQ(state_hash(m), before) << c.name;
    }

    // Nobody to tackle, a team-mate, a fallen carrier, a keeper holding a save, a set
    // piece being taken, a throw-in wound up, a tackler on the ground.
    const std::vector<void (*)(Match&)> refusals{
        [](Match& g) { g.owner = -1; },
        [](Match& g) { g.give(4); },
        [](Match& g) { g.players[15].down = 0.5; },
        [](Match& g) {
            g.players[11].p = {0, 0};
            g.give(11);
            g.players[11].save = SaveRecord{};
        },
        [](Match& g) { g.restart_type = "Tiro libre"; },
        [](Match& g) { g.windup = WindupRecord{-1, 15, "pass", 0.5, {}, 0.2, true}; },
        [](Match& g) { g.players[5].down = 0.5; },
    };
    for (size_t k = 0; k < refusals.size(); ++k) {
        Match m = live();
        duel(m, 15, {0, 0}, {1, 0}, 0.3, {0, 0}, 5, {0.6, 0.0}, {8, 0});
        refusals[k](m);
        const uint64_t before = state_hash(m);
        EXPECT_FALSE(Rules::challenge(m, 5, true, true)) << k;
        EXPECT_EQ(state_hash(m), before) << k;
    }
}

TEST(Referee, AComputerCarrierSometimesMakesTheMostOfAContact) {
    // A standing tackle from the side that touches him before the ball, neither a foul
    // nor late: a computer carrier dives in 3.7 % of them; a person's never does.
    for (const bool human : {false, true}) {
        Match base = live();
        base.humans[1] = human;
        duel(base, 15, {0, 0}, {1, 0}, 0.3, {0, 0}, 5, {0.0, 0.9}, {0, -2});
        base.players[5].kick = 0.26;
        int dives = 0;
        const int trials = 4000;
        for (int k = 0; k < trials; ++k) {
            Match m = base;
            m.seed_rng.seed(static_cast<uint64_t>(k));
            // The same tackle on a person's carrier, who has no dive to draw.
            Match person = m;
            person.humans[1] = true;
            Rules::challenge(person, 5, false, false);
            const bool won = Rules::challenge(m, 5, false, false);
            if (m.players[15].fall == Rules::CLAIM) {
                ++dives;
                EXPECT_FALSE(won);
            } else {
                EXPECT_TRUE(won);
                Rng expected = person.seed_rng;
                if (!human) expected.randf();
                EXPECT_EQ(m.seed_rng, expected) << k;
            }
        }
        if (human) {
            EXPECT_EQ(dives, 0);
        } else {
            EXPECT_NEAR(dives / static_cast<double>(trials), 0.037, 0.012);
        }
    }
}

TEST(Referee, DivesAreJudgedByTheGapToTheRival) {
    struct Case {
        double gap;
        bool rival_kicking;
        double booked;  // share of dives booked: 0, 1 or 0.63
    };
    // Carrier 4 (side 0) at (0, 0); rival 15 at (0, gap).
    const std::vector<Case> cases{
        {2.4, true, -1.0},  // too far: nothing happens at all
        {2.0, true, 1.0},  {1.0, false, 1.0}, {1.0, true, 0.63}, {0.5, false, 0.63},
    };
    for (const Case& c : cases) {
        Match base = live();
        base.players[4].p = {0, 0};
        base.players[4].face = {1, 0};
        base.give(4);
        base.players[15].p = {0, c.gap};
        base.players[15].kick = c.rival_kicking ? 0.2 : 0.0;
        const int trials = c.booked == 0.63 ? 2000 : 20;
        int booked = 0;
        for (int k = 0; k < trials; ++k) {
            Match m = base;
            m.seed_rng.seed(static_cast<uint64_t>(k) + 100);
            Rng expected = m.seed_rng;
            const uint64_t before = state_hash(m);
            Rules::simulate(m, 4);
            if (c.booked > 0.0 && c.booked < 1.0) expected.randf();  // only a close dive draws
            EXPECT_EQ(m.seed_rng, expected) << c.gap;
            if (c.booked < 0.0) {
                EXPECT_EQ(state_hash(m), before);
                continue;
            }
            const PlayerState& p = m.players[4];
            ASSERT_EQ(p.fall, Rules::CLAIM) << c.gap;
            EXPECT_DOUBLE_EQ(p.down, 1.34);
            EXPECT_EQ(m.stats[0].fouls, 0);  // a dive is no foul
            if (m.booking) {
                ++booked;
                EXPECT_EQ(m.banner, "Simulación · Libre indirecto · Amarilla");
                EXPECT_EQ(m.booking->gesture, Rules::DIVE);
                EXPECT_TRUE(m.booking->fake);
                EXPECT_NEAR(m.booking->length, 4.09, EPS);
                EXPECT_EQ(m.restart_side, 1);
                EXPECT_EQ(p.cards, 1);
            } else {
                EXPECT_EQ(m.sound_event, "play");
                EXPECT_DOUBLE_EQ(m.play_on, 1.23);
                EXPECT_EQ(m.freeze, 0.0);
                EXPECT_EQ(m.owner, -1);  // the ball is loose
            }
        }
        if (c.booked >= 0.0) {
            EXPECT_NEAR(booked / static_cast<double>(trials), c.booked, 0.035) << c.gap;
        }
    }
}

TEST(Referee, ABookedDiveInTheOwnGoalAreaComesOutToItsLine) {
    Match m = live();
    m.players[4].p = {-50, 2};
    m.players[4].face = {1, 0};
    m.players[4].cards = 1;
    m.give(4);
    m.players[15].p = {-50, 3.5};
    Rules::simulate(m, 4);
    EXPECT_EQ(m.banner, "Simulación · Libre indirecto · Segunda amarilla · Roja");
    EXPECT_EQ(m.restart_at, (Vec2{-47, 2}));
    ASSERT_TRUE(m.booking);
    EXPECT_EQ(m.booking->mode, Rules::SECOND_YELLOW);
    EXPECT_EQ(m.booking->gesture, Rules::DIVE);
    EXPECT_NEAR(m.booking->length, 6.47, EPS);
    EXPECT_EQ(m.players[4].cards, 2);

    // The restart is an indirect free kick for the rival on that line.
    while (m.freeze > 0.0) m.step(DT);
    EXPECT_EQ(m.restart_type, "Libre indirecto");
    EXPECT_EQ(m.ball, (Vec2{-47, 2}));
    EXPECT_EQ(m.owner, m.indirect);
    EXPECT_EQ(m.side(m.owner), 1);

    // Outside that box the spot stays where he fell.
    Match w = live();
    w.players[4].p = {-50, 10};
    w.give(4);
    w.players[15].p = {-50, 11.5};
    Rules::simulate(w, 4);
    EXPECT_EQ(w.restart_at, (Vec2{-50, 10}));
}

TEST(Referee, NoDiveWhenHeMayNotDive) {
    const std::vector<void (*)(Match&)> refusals{
        [](Match& g) { g.owner = -1; },
        [](Match& g) { g.players[4].cool = 0.2; },
        [](Match& g) { g.restart_type = "Córner"; },
        [](Match& g) { g.windup = WindupRecord{-1, 4, "pass", 0.5, {}, 0.1, false}; },
        [](Match& g) { g.players[15].down = 0.4; },
    };
    for (size_t k = 0; k < refusals.size(); ++k) {
        Match m = live();
        m.players[4].p = {0, 0};
        m.give(4);
        m.players[15].p = {0, 1.0};
        refusals[k](m);
        const uint64_t before = state_hash(m);
        Rules::simulate(m, 4);
        EXPECT_EQ(state_hash(m), before) << k;
    }
    // A keeper never dives.
    Match k = live();
    k.players[0].p = {-40, 0};
    k.give(0);
    k.players[15].p = {-40, 1.0};
    const uint64_t before = state_hash(k);
    Rules::simulate(k, 0);
    EXPECT_EQ(state_hash(k), before);
}

TEST(Referee, TheCardDecision) {
    struct Case {
        int index, shown, held, card;
        const char* label;
        const char* kind;
        int mode, gesture;
        double length;
    };
    const std::vector<Case> cases{
        {4, 0, 0, 1, "Tiro libre", "set", Rules::CAUTION, Rules::CHEST, 3.5},
        {4, 1, 0, 1, "Tiro libre", "set", Rules::CAUTION, Rules::EXPLAIN, 3.9},
        {15, 2, 0, 1, "Tiro libre", "set", Rules::CAUTION, Rules::EXPLAIN, 3.9},
        {4, 0, 0, 1, "Penal", "pen", Rules::CAUTION, Rules::EXPLAIN, 3.9},
        {4, 0, 0, 1, "Simulación · Libre indirecto", "set", Rules::CAUTION, Rules::DIVE, 4.09},
        {4, 0, 0, 2, "Penal", "pen", Rules::DIRECT_RED, Rules::HIP, 3.22},
        {4, 0, 1, 2, "Tiro libre", "set", Rules::DIRECT_RED, Rules::HIP, 3.22},
        {4, 0, 1, 1, "Tiro libre", "set", Rules::SECOND_YELLOW, Rules::CHEST, 5.88},
        {4, 0, 1, 1, "Penal", "pen", Rules::SECOND_YELLOW, Rules::EXPLAIN, 6.28},
        {4, 0, 1, 1, "Simulación · Libre indirecto", "set", Rules::SECOND_YELLOW, Rules::DIVE, 6.47},
    };
    for (const Case& c : cases) {
        Match m = live();
        m.stats[static_cast<size_t>(m.side(c.index))].cards = c.shown;
        m.players[static_cast<size_t>(c.index)].cards = c.held;
        const auto b = Rules::sanction(m, c.index, c.label, c.kind, c.card);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->id, c.index);
        EXPECT_EQ(b->mode, c.mode) << c.label << " " << c.held;
        EXPECT_EQ(b->gesture, c.gesture) << c.label << " " << c.index << " " << c.shown;
        EXPECT_NEAR(b->length, c.length, EPS) << c.label;
        EXPECT_NEAR(b->length, b->draw + b->span + (c.mode == Rules::SECOND_YELLOW ? 2.38 : 0.0) + 0.19, EPS);
        EXPECT_EQ(b->pen, std::string(c.kind) == "pen");
    }
    Match m = live();
    EXPECT_FALSE(Rules::sanction(m, 4, "Tiro libre", "set", 0));
    EXPECT_FALSE(Rules::sanction(m, 4, "Tiro libre", "set", -1));
}

TEST(Referee, LeavingASideWithSixEndsTheMatch) {
    struct Case {
        int count;
        int rival_goals;
        bool abandoned;
        int rival_after;
    };
    // Four of side 0 already sent off: the next red leaves six (eleven a side only).
    for (const Case& c : {Case{11, 1, true, 3}, Case{11, 5, true, 5}, Case{5, 1, false, 1}}) {
        Match m = live(c.count);
        const int sent = c.count == 11 ? 4 : 2;
        for (int j = 1; j <= sent; ++j) m.players[static_cast<size_t>(j)].cards = 2;
        m.score = {2, c.rival_goals};
        const int offender = sent + 1;
        m.active[0] = offender;
        Rules::punish(m, offender, "Tiro libre", {0, 0}, "set", 2);
        EXPECT_EQ(m.players[static_cast<size_t>(offender)].cards, 2);
        EXPECT_NE(m.active[0], offender);
        EXPECT_EQ(m.finished, c.abandoned) << c.count;
        if (c.abandoned) {
            EXPECT_EQ(m.score, (std::array<int, 2>{0, c.rival_after}));
            EXPECT_EQ(m.banner, "Final del partido");
            EXPECT_EQ(m.freeze, 0.0);
            EXPECT_EQ(m.pending, "");
            EXPECT_FALSE(m.booking);
            // Nothing happens after the end.
            const uint64_t done = state_hash(m);
            m.step(DT);
            m.action(1, "shoot");
            EXPECT_EQ(state_hash(m), done);
        } else {
            EXPECT_EQ(m.score, (std::array<int, 2>{2, c.rival_after}));
            EXPECT_EQ(m.banner, "Tiro libre · Roja");
            ASSERT_TRUE(m.booking);
        }
    }
}

TEST(Referee, AnAbandonmentInsideATickEndsItThere) {
    // Side 0 is down to seven, and its player 3, already on a yellow, runs at the
    // carrier's back fast enough to lunge: a late slide, the second yellow, six left.
    Match base;
    base.setup(11, 180, 2, false, 0, false, 21);
    base.humans = {false, false};
    base.freeze = 0.0;
    base.banner.clear();
    base.restart_type.clear();
    base.rainy = false;
    for (size_t i = 0; i < base.players.size(); ++i) {
        base.players[i].p = {-40.0 + 3.0 * static_cast<double>(i), -30.0};
        base.players[i].v = {};
        base.players[i].cool = 0.0;
    }
    for (size_t j = 6; j <= 9; ++j) base.players[j].cards = 2;
    duel(base, 14, {0, 0}, {1, 0}, 0.3, {0, 0}, 3, {-0.6, 0}, {5.0, 0});
    base.players[3].cards = 1;
    base.possession = 1.0;
    // Later in the tick a rival would run on and two others would be pushed apart.
    base.players[17].v = {3.0, 0.0};
    base.players[20].p = {20.0, 10.0};
    base.players[21].p = {20.0, 10.3};
    for (Tactics& b : base.brains) {
        b.previous = base.owner;
        b.next_scan = 1e9;
        b.press = -1;
        for (size_t i = 0; i < base.players.size(); ++i) b.destinations[i] = base.players[i].p;
    }
    base.brains[1].destinations[17] = {10.0, -30.0};

    int found = 0;
    for (uint64_t seed = 0; seed < 2000 && found < 3; ++seed) {
        Match m = base;
        m.seed_rng.seed(seed);
        m.step(DT);
        if (!m.finished) continue;
        ++found;
        EXPECT_EQ(m.players[3].cards, 2);
        EXPECT_EQ(m.score, (std::array<int, 2>{0, 3}));
        EXPECT_EQ(m.banner, "Final del partido");
        EXPECT_FALSE(m.booking);
        EXPECT_EQ(m.ball, base.ball);  // the loose ball did not roll on
        for (size_t i = 3; i < m.players.size(); ++i) EXPECT_EQ(m.players[i].p, base.players[i].p) << i;
    }
    EXPECT_GE(found, 1);
}

}  // namespace
}  // namespace zarvo
