// The team brain with the ball: receiving and passing, challenges, the pass choice, the
// carrier's decisions and whole matches between computer sides.
#include "simulation/tactics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "simulation/match.h"
#include "tactics_fixture.h"

namespace zarvo {
namespace {

using namespace tactics_test;

// ---- Receiving and passing ----

TEST(TacticsPass, ReceivedAndSent) {
    struct Case {
        int receiver;
        const char* restart;
        bool draws;
        double extra;
    };
    const Case cases[] = {{5, "", true, 0.0},
                          {5, "Córner", false, 0.0},
                          {0, "", true, 0.25},
                          {0, "Saque de arco", false, 0.25}};
    for (const Case& c : cases) {
        Match m = open_play(1);
        m.restart_type = c.restart;
        Tactics& b = m.brains[0];
        b.level = 1;
        b.next_scan = 0.2;
        Rng copy = m.seed_rng;
        b.received(m, c.receiver);
        const double draw = c.draws ? copy.randf_range(-0.03, 0.045) : 0.0;
        EXPECT_NEAR(b.next_choice, Tactics::DELAY[1] + draw + c.extra, EPS) << c.receiver << c.restart;
        EXPECT_EQ(m.seed_rng, copy);
        EXPECT_EQ(b.next_scan, 0.0);
    }

    struct Pass {
        int count, from, to;
        double gap;
        const char* kind;
        bool runs;
    };
    const Pass passes[] = {
        {11, 6, 7, 20.0, "pass", true},  {11, 6, 7, 23.2, "pass", false}, {11, 6, 7, 10.0, "through", false},
        {11, 0, 7, 10.0, "pass", false}, {5, 2, 3, 8.7, "pass", true},
    };
    for (const Pass& p : passes) {
        Match m = open_play(2, p.count);
        m.tick = 1000;
        at(m, p.from).p = {0.0, 0.0};
        at(m, p.to).p = {p.gap, 0.0};
        Tactics& b = m.brains[0];
        b.sent(m, p.from, p.to, p.kind);
        EXPECT_EQ(b.passer, p.from);
        EXPECT_EQ(b.receiver, p.to);
        EXPECT_EQ(b.return_until, 1000 + (p.count == 5 ? 117 : 171));
        EXPECT_EQ(b.runner, p.runs ? p.from : -1) << p.gap << p.kind << p.from;
        EXPECT_EQ(b.runner_end, p.runs ? b.return_until : 0);
    }
}

// ---- Challenges ----

TEST(TacticsChallenge, WhenAPlayerMayGoIn) {
    // Side 1's carrier 15 at the origin facing −x, side 0's player 4 0.9 m in front of him.
    auto scene = [](int level) {
        Match m = open_play(level);
        hold(m, 15, {0.0, 0.0});
        at(m, 15).face = {-1.0, 0.0};
        at(m, 4).p = {-0.9, 0.0};
        m.brains[0].level = level;
        return m;
    };
    struct Refusal {
        const char* what;
        void (*change)(Match&);
    };
    const Refusal refusals[] = {
        {"cooling down", [](Match& m) { at(m, 4).cool = 0.1; }},
        {"his timer runs", [](Match& m) { m.brains[0].timers[4] = 0.1; }},
        {"the carrier has just received", [](Match& m) { m.possession = 0.36; }},
        {"nobody holds the ball", [](Match& m) { m.owner = -1; }},
        {"his own side holds it", [](Match& m) { hold(m, 5, m.ball); }},
        {"a throw-in is wound up",
         [](Match& m) { m.windup = WindupRecord{-1, 15, "pass", 0.5, {}, 0.3, true}; }},
        {"the carrier is down", [](Match& m) { at(m, 15).down = 0.5; }},
        {"a restart is being taken", [](Match& m) { m.restart_type = "Tiro libre"; }},
        {"out of reach",
         [](Match& m) {
             at(m, 4).p = {-0.995, 0.0};
         }},
    };
    for (const Refusal& r : refusals) {
        Match m = scene(2);
        r.change(m);
        const Rng before = m.seed_rng;
        const double timer = m.brains[0].timers[4];
        EXPECT_FALSE(m.brains[0].can_challenge(m, 4, false)) << r.what;
        EXPECT_EQ(m.brains[0].timers[4], timer) << r.what;
        EXPECT_EQ(m.seed_rng, before) << r.what;
    }
    // A keeper with a save in progress can't be challenged; a keeper's reach is 1.27 m
    // and a keeper always goes.
    {
        Match m = scene(2);
        hold(m, 11, {0.0, 0.0});
        at(m, 11).save = SaveRecord{};
        EXPECT_FALSE(m.brains[0].can_challenge(m, 4, false));
        at(m, 11).save.reset();
        at(m, 0).p = {1.25, 0.0};
        const Rng before = m.seed_rng;
        EXPECT_TRUE(m.brains[0].can_challenge(m, 0, true));
        EXPECT_EQ(m.seed_rng, before);
        EXPECT_NEAR(m.brains[0].timers[0], 0.66 - 0.132, EPS);
    }
    // In reach, an outfielder goes when one draw falls below his chance, and his timer
    // runs whatever the draw says. From in front at level 4 the chance is 0.47 + 0.26
    // + 0.19 = 0.92; from behind at level 0 with an edge in energy it is clamped at 0.22.
    struct Chance {
        int level;
        Vec2 from;
        double energy;
        double chance;
    };
    const Chance chances[] = {{4, {-0.9, 0.0}, 1.0, 0.92},
                              {0, {0.9, 0.0}, 1.0, 0.28},
                              {0, {0.9, 0.0}, 0.2, 0.22},
                              {2, {0.0, 0.9}, 0.5, 0.6 - 0.045}};
    for (const Chance& c : chances) {
        int goes = 0;
        for (uint64_t seed = 0; seed < 40; ++seed) {
            Match m = scene(c.level);
            m.seed_rng.seed(seed);
            at(m, 4).p = c.from;
            at(m, 4).energy = c.energy;
            Rng copy = m.seed_rng;
            const bool went = m.brains[0].can_challenge(m, 4, false);
            EXPECT_EQ(went, copy.randf() < c.chance) << c.level << " seed " << seed;
            EXPECT_EQ(m.seed_rng, copy);
            EXPECT_NEAR(m.brains[0].timers[4], 0.66 - 0.066 * c.level, EPS);
            goes += went;
        }
        EXPECT_GT(goes, 0);
        EXPECT_LT(goes, 40);
    }
}

// ---- The pass choice ----

// Side 0's player 5 holds the ball at `carrier`; only the listed team-mates and the
// rival keeper are on the pitch.
Match pass_scene(Vec2 carrier, std::initializer_list<std::pair<int, Vec2>> mates, int level = 2,
                 int count = 11) {
    Match m = open_play(level, count);
    const int holder = count == 5 ? 2 : 5;
    hold(m, holder, carrier);
    std::initializer_list<int> none{};
    send_off_all_but(m, 0, none);
    send_off_all_but(m, 1, none);
    at(m, holder).cards = 0;
    for (const auto& [j, where] : mates) {
        at(m, j).cards = 0;
        at(m, j).p = where;
    }
    m.brains[0].level = level;
    m.brains[0].plan(m, DT);
    return m;
}

TEST(TacticsPass, Candidates) {
    // Never the own keeper.
    {
        Match m = pass_scene({0.0, 0.0}, {});
        at(m, 0).p = {-10.0, 0.0};
        EXPECT_FALSE(m.brains[0].choose_pass(m, 5));
    }
    // Too close, too far, sent off or down: nobody.
    {
        Match m = pass_scene({-30.0, 0.0}, {{6, {-28.1, 0.0}}, {7, {-30.0 + 71.5, 0.0}}, {8, {-20.0, 0.0}}});
        at(m, 8).down = 1.0;
        m.brains[0].line = m.w;
        EXPECT_FALSE(m.brains[0].choose_pass(m, 5));
    }
    // Beyond the last line: offside in open play, a candidate at a set piece; five a side
    // there is no offside filter.
    {
        Match m = pass_scene({0.0, 0.0}, {{9, {20.0, 0.0}}});
        at(m, 12).cards = 0;
        at(m, 12).p = {10.0, 10.0};
        m.brains[0].next_scan = 0.0;
        m.brains[0].plan(m, DT);
        ASSERT_DOUBLE_EQ(m.brains[0].line, 10.0);
        EXPECT_FALSE(m.brains[0].choose_pass(m, 5));
        for (const char* set_piece : {"Saque de banda", "Córner", "Saque de arco"}) {
            m.restart_type = set_piece;
            const auto choice = m.brains[0].choose_pass(m, 5);
            ASSERT_TRUE(choice) << set_piece;
            EXPECT_EQ(choice->id, 9);
        }
        m.restart_type = "Tiro libre";
        EXPECT_FALSE(m.brains[0].choose_pass(m, 5));
    }
    {
        Match m = pass_scene({0.0, 0.0}, {{4, {10.0, 0.0}}}, 2, 5);
        at(m, 6).cards = 0;
        at(m, 6).p = {4.0, 4.0};
        EXPECT_TRUE(m.brains[0].choose_pass(m, 2));
    }
}

TEST(TacticsPass, KickKinds) {
    struct Case {
        const char* what;
        int count, level;
        Vec2 carrier, mate, mate_v;
        double line;
        const char* restart;
        bool keeper_passes;
        const char* kind;
    };
    const Case cases[] = {
        {"a cross from the byline", 11, 2, {34.0, -20.0}, {33.0, 2.0}, {}, 40.0, "", false, "cross"},
        {"no cross at a throw-in",
         11,
         2,
         {34.0, -20.0},
         {33.0, 2.0},
         {},
         40.0,
         "Saque de banda",
         false,
         "pass"},
        {"a through ball to a run", 11, 2, {-10.0, 0.0}, {5.0, 8.0}, {4.0, 0.0}, 10.0, "", false, "through"},
        {"no through ball at level 0", 11, 0, {-10.0, 0.0}, {5.0, 8.0}, {4.0, 0.0}, 10.0, "", false, "pass"},
        {"nor from the keeper", 11, 2, {-10.0, 0.0}, {5.0, 8.0}, {4.0, 0.0}, 10.0, "", true, "pass"},
        {"a short ball to a run", 11, 2, {-10.0, 0.0}, {-2.0, 3.0}, {4.0, 0.0}, 10.0, "", false, "pass"},
        {"a run far behind the line", 11, 2, {-10.0, 0.0}, {5.0, 8.0}, {4.0, 0.0}, 40.0, "", false, "pass"},
        {"standing still", 11, 2, {-10.0, 0.0}, {5.0, 8.0}, {}, 10.0, "", false, "pass"},
        {"five a side: no crosses", 5, 2, {13.0, -8.0}, {12.0, 1.0}, {}, 20.0, "", false, "pass"},
    };
    for (const Case& c : cases) {
        Match m = pass_scene(c.carrier, {}, c.level, c.count);
        const int n = m.n;
        const int mate = n == 5 ? 3 : 9;
        int carrier = n == 5 ? 2 : 5;
        if (c.keeper_passes) {
            hold(m, 0, c.carrier);
            carrier = 0;
        }
        at(m, mate).cards = 0;
        at(m, mate).p = c.mate;
        at(m, mate).v = c.mate_v;
        m.brains[0].runner = -1;
        m.brains[0].line = c.line;
        m.restart_type = c.restart;
        const auto choice = m.brains[0].choose_pass(m, carrier);
        ASSERT_TRUE(choice) << c.what;
        EXPECT_EQ(choice->id, mate) << c.what;
        EXPECT_EQ(choice->key, c.kind) << c.what;
        EXPECT_NEAR(choice->power, clamp(0.91 * distance(c.carrier, c.mate) / m.w, 0.24, 0.94), EPS)
            << c.what;
    }
}

TEST(TacticsPass, QualityOfACandidate) {
    // One candidate each, so the score is the sum of its terms and one draw.
    // Eleven a side, level 2: carrier 5 wide on the left at (0, 20), team-mate 9 still at
    // (12, −6) on the other side with rival 14 six metres from him: a switch of play.
    {
        Match m = pass_scene({0.0, 20.0}, {{9, {12.0, -6.0}}});
        at(m, 14).cards = 0;
        at(m, 14).p = {12.0, -12.0};
        Tactics& b = m.brains[0];
        b.line = 30.0;
        b.history.risk["pass"] = 0.5;
        const double w = 52.5;
        const Vec2 p{0.0, 20.0};
        const Vec2 q{12.0, -6.0};
        const Vec2 G{52.5, 0.0};
        const double dist = distance(p, q);
        const double space = clamp(6.0 / (0.165 * w), 0.0, 1.0);
        ASSERT_GT(space, 0.55);
        const double gap = b.corridor(m, p + unit(q - p) * 0.46, q);
        Rng copy = m.seed_rng;
        const double expected = 3.0 * (distance(p, G) - distance(q, G)) / w + 1.1 * 12.0 / w + 1.2 * space -
                                1.8 * std::abs(dist / w - 0.32) + clamp(gap, -3.0, 1.6) * 0.9 -
                                (gap < 0.0 ? 0.82 : 0.0) + 0.54 + 1.4 * 0.55 * 0.5 +
                                copy.randf_range(-1.0, 1.0) * (1.0 - 0.34);
        const auto choice = b.choose_pass(m, 5);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->key, "pass");
        EXPECT_NEAR(choice->quality, expected, 1e-9);
        EXPECT_NEAR(choice->power, 0.91 * dist / w, 1e-9);
    }
    // Five a side, level 1: two through balls to a run, one past a rival near the lane
    // (a margin below 0.6 and below 0), one longer than w·(0.48 + 0.14), which costs 1.18.
    {
        struct Case {
            Vec2 carrier, mate, rival;
            bool long_ball;
        };
        const Case cases[] = {{{-8.0, 0.0}, {2.0, 3.0}, {-3.0, 1.5}, false},
                              {{-15.0, -8.0}, {3.0, -4.0}, {-17.0, 8.0}, true}};
        for (const Case& c : cases) {
            Match m = pass_scene(c.carrier, {{3, c.mate}}, 1, 5);
            at(m, 3).v = {4.0, 0.0};
            at(m, 7).cards = 0;
            at(m, 7).p = c.rival;
            Tactics& b = m.brains[0];
            b.line = 5.0;
            b.urgency = 0.5;
            b.history.risk["through"] = -0.4;
            const double w = 20.0;
            const Vec2 p = c.carrier;
            const Vec2 q = c.mate;
            const Vec2 G{20.0, 0.0};
            const double dist = distance(p, q);
            ASSERT_EQ(dist > w * 0.62, c.long_ball);
            const double open = std::min(distance(q, c.rival), distance(q, at(m, 5).p));
            const Vec2 aim = m.pass_point(3, "through");
            const double gap = b.corridor(m, p + unit(aim - p) * 0.46, aim);
            Rng copy = m.seed_rng;
            const double expected = 3.0 * (distance(p, G) - distance(q, G)) / w + 1.1 * (q.x - p.x) / w +
                                    1.2 * clamp(open / (0.165 * w), 0.0, 1.0) -
                                    1.8 * std::abs(dist / w - 0.32) + clamp(gap, -3.0, 1.6) * (0.63 + 0.135) -
                                    (gap < 0.6 ? 1.5 : 0.0) - 0.6 - (gap < 0.0 ? 0.58 + 0.12 : 0.0) -
                                    (c.long_ball ? 1.18 : 0.0) + 0.65 + 0.33 * 0.5 + 1.4 * 0.34 * -0.4 +
                                    copy.randf_range(-1.0, 1.0) * (1.0 - 0.17);
            const auto choice = b.choose_pass(m, 2);
            ASSERT_TRUE(choice);
            EXPECT_EQ(choice->key, "through");
            EXPECT_NEAR(choice->quality, expected, 1e-9) << c.long_ball;
        }
    }
    // The one-two: the return ball to the last passer scores 1.2 more while the window is
    // open (and the ball not more than 0.025 w backward); a ball further back to him
    // costs 1.6 instead.
    struct Pair {
        Vec2 mate;
        int receiver, until;  // the brain's receiver, the window's end after `tick`
        double change;
    };
    const Pair pairs[] = {{{12.0, -6.0}, 5, 1, 1.2},   {{12.0, -6.0}, 5, 0, 0.0},
                          {{-1.0, -6.0}, 5, 1, 1.2},   {{-8.0, -6.0}, 5, 1, -1.6},
                          {{-8.0, -6.0}, -1, 1, -1.6}, {{12.0, -6.0}, -1, 1, 0.0}};
    for (const Pair& c : pairs) {
        Match m = pass_scene({0.0, 0.0}, {{9, c.mate}});
        m.brains[0].line = 30.0;
        m.tick = 500;
        Match plain = m;
        const auto before = plain.brains[0].choose_pass(plain, 5);
        Tactics& b = m.brains[0];
        b.passer = 9;
        b.receiver = c.receiver;
        b.return_until = 500 + c.until;
        const auto after = b.choose_pass(m, 5);
        ASSERT_TRUE(before && after);
        EXPECT_NEAR(after->quality - before->quality, c.change, 1e-9)
            << c.mate.x << " receiver " << c.receiver << " until +" << c.until;
    }
}

TEST(TacticsPass, PrefersTheFreeForwardBall) {
    // One team-mate free ahead, one marked behind; over many draws the free one wins,
    // and the draws are one per candidate scored.
    for (uint64_t seed = 0; seed < 20; ++seed) {
        Match m = pass_scene({0.0, 0.0}, {{6, {15.0, 6.0}}, {7, {-6.0, -3.0}}, {8, {0.5, 0.5}}});
        at(m, 14).cards = 0;
        at(m, 14).p = {-6.5, -3.0};
        m.brains[0].line = 30.0;
        m.seed_rng.seed(seed);
        Rng copy = m.seed_rng;
        const auto choice = m.brains[0].choose_pass(m, 5);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->id, 6) << seed;
        copy.randf();
        copy.randf();
        EXPECT_EQ(m.seed_rng, copy) << "two candidates scored, two draws";
    }
}

// ---- The carrier ----

TEST(TacticsCarrier, KeeperNeverShoots) {
    // However near the rival goal, a keeper on the ball passes at his first decision,
    // to his best candidate whatever its quality, or straight ahead when there is none.
    for (bool mate : {true, false}) {
        Match m = pass_scene({40.0, 0.0}, {});
        hold(m, 0, {40.0, 0.0});
        if (mate) {
            at(m, 3).cards = 0;
            at(m, 3).p = {30.0, -20.0};
            at(m, 13).cards = 0;
            at(m, 13).p = {30.0, -19.5};
        }
        m.possession = 0.5;
        m.brains[0].next_choice = 0.4;
        const Vec2 run = m.brains[0].on_ball(m, 0);
        EXPECT_EQ(run, Vec2{});
        ASSERT_TRUE(m.windup);
        EXPECT_EQ(m.windup->key, "pass");
        if (mate) {
            EXPECT_EQ(m.windup->intended, 3);
            EXPECT_NEAR(distance(m.windup->aim, unit(Vec2{-10.0, -20.0})), 0.0, EPS);
        } else {
            EXPECT_EQ(m.windup->intended, -1);
            EXPECT_DOUBLE_EQ(m.windup->power, 0.6);
            EXPECT_EQ(m.windup->aim, (Vec2{1.0, 0.0}));
        }
        EXPECT_NEAR(m.brains[0].next_choice, 0.5 + Tactics::SCAN[2], EPS);
    }
}

TEST(TacticsCarrier, DecidesOnlyWhenDue) {
    Match m = pass_scene({40.0, 0.0}, {});
    m.possession = 0.3;
    m.brains[0].next_choice = 0.31;
    const Rng before = m.seed_rng;
    m.brains[0].on_ball(m, 5);
    EXPECT_FALSE(m.windup);
    EXPECT_EQ(m.seed_rng, before);
    // With a kick already wound up there is no new decision either, and he stands.
    m.possession = 0.5;
    m.kick(5, "pass", 0.5, {1.0, 0.0});
    EXPECT_EQ(m.brains[0].on_ball(m, 5), Vec2{});
    EXPECT_DOUBLE_EQ(m.brains[0].next_choice, 0.31);
}

TEST(TacticsCarrier, ShootsInRangeAwayFromTheKeeper) {
    struct Case {
        const char* what;
        int level;
        Vec2 carrier;
        double keeper_y;
        int finesse_min, finesse_max;  // of 30 seeds
    };
    const Case cases[] = {
        {"central, keeper off to the left", 2, {40.0, 0.0}, 1.0, 0, 0},
        {"wide at level 0: never curled", 0, {38.0, 8.0}, -1.0, 0, 0},
        {"wide at level 4: mostly curled", 4, {36.0, 8.0}, -1.0, 10, 30},
    };
    for (const Case& c : cases) {
        int curled = 0;
        for (uint64_t seed = 0; seed < 30; ++seed) {
            Match m = pass_scene(c.carrier, {}, c.level);
            at(m, 11).p = {52.0, c.keeper_y};
            m.seed_rng.seed(seed);
            m.possession = 0.5;
            m.brains[0].next_choice = 0.5;
            m.brains[0].on_ball(m, 5);
            ASSERT_TRUE(m.windup) << c.what;
            const WindupRecord& k = *m.windup;
            ASSERT_TRUE(k.key == "shoot" || k.key == "finesse") << c.what << " " << k.key;
            curled += k.key == "finesse";
            EXPECT_EQ(k.aim.x, 1.0);
            EXPECT_GE(std::abs(k.aim.y), 0.52);
            EXPECT_LE(std::abs(k.aim.y), 0.94);
            EXPECT_EQ(k.aim.y<0.0, c.keeper_y> 0.0) << c.what;
            EXPECT_GE(k.power, 0.38);
            EXPECT_LE(k.power, 0.71);
        }
        EXPECT_GE(curled, c.finesse_min) << c.what;
        EXPECT_LE(curled, c.finesse_max) << c.what;
    }
    // Out of range, or at a restart, no shot.
    for (bool restart : {false, true}) {
        Match m = pass_scene(restart ? Vec2{40.0, 0.0} : Vec2{20.0, 0.0}, {});
        if (restart) m.restart_type = "Tiro libre";
        m.possession = 0.5;
        m.brains[0].next_choice = 0.5;
        const Vec2 run = m.brains[0].on_ball(m, 5);
        if (restart) {
            ASSERT_TRUE(m.windup);
            EXPECT_EQ(m.windup->key, "pass");
            EXPECT_EQ(run, Vec2{});
        } else {
            EXPECT_FALSE(m.windup);
            EXPECT_NEAR(length(run), 1.0, EPS);
        }
    }
    // The range: w·(0.326 + 0.022·L) when balanced with no shot history, 17.1 m at level
    // 0 to 21.7 m at level 4; urgency and the shots' outcome stretch or shrink it.
    struct Range {
        int level;
        double urgency, risk, distance;
        bool shoots;
    };
    const Range ranges[] = {
        {0, 0.0, 0.0, 17.05, true},  {0, 0.0, 0.0, 17.2, false},   {4, 0.0, 0.0, 21.7, true},
        {4, 0.0, 0.0, 21.8, false},  {0, 0.7, 0.0, 18.7, true},    {0, 0.7, 0.0, 18.8, false},
        {4, 0.0, -0.5, 20.85, true}, {4, 0.0, -0.5, 20.95, false},
    };
    for (const Range& c : ranges) {
        Match m = pass_scene({52.5 - c.distance, 0.0}, {}, c.level);
        m.brains[0].urgency = c.urgency;
        m.brains[0].history.risk["shoot"] = c.risk;
        m.possession = 0.5;
        m.brains[0].next_choice = 0.5;
        m.brains[0].on_ball(m, 5);
        const bool shot = m.windup && (m.windup->key == "shoot" || m.windup->key == "finesse");
        EXPECT_EQ(shot, c.shoots) << "level " << c.level << " urgency " << c.urgency << " risk " << c.risk
                                  << " at " << c.distance << " m";
    }
}

TEST(TacticsCarrier, BlockedLaneShotNeedsAReason) {
    // A wall of rivals on the line to goal and a good pass: no shot, unless he is sure.
    struct Case {
        const char* what;
        double possession;
        Vec2 carrier, mate;
        Vec2 presser;  // a fourth rival, off the lanes
        bool shoots;
    };
    const Case cases[] = {
        {"blocked, a good pass on", 0.5, {34.0, 4.0}, {42.0, -6.0}, {0.0, 30.0}, false},
        {"held the ball over 1.65 s", 1.7, {34.0, 4.0}, {42.0, -6.0}, {0.0, 30.0}, true},
        {"pressed within 2.1 m", 0.5, {34.0, 4.0}, {42.0, -6.0}, {32.5, 5.2}, true},
    };
    for (const Case& c : cases) {
        Match m = pass_scene(c.carrier, {{9, c.mate}}, 4);
        for (int j = 12; j < 15; ++j) {
            at(m, j).cards = 0;
            at(m, j).p = c.carrier + (Vec2{52.5, 0.0} - c.carrier) * (0.2 + 0.2 * (j - 12));
        }
        at(m, 15).cards = 0;
        at(m, 15).p = c.presser;
        at(m, 11).p = {51.5, 0.0};
        m.brains[0].line = 52.0;
        m.possession = c.possession;
        m.brains[0].next_choice = c.possession;
        ASSERT_LT(m.brains[0].corridor(m, c.carrier, {52.5, 0.0}), -0.65) << c.what;
        Match probe = m;
        const auto best = probe.brains[0].choose_pass(probe, 5);
        ASSERT_TRUE(best);
        ASSERT_GE(best->quality, 2.5) << c.what;
        EXPECT_EQ(best->id, 9);
        m.brains[0].on_ball(m, 5);
        const bool shot = m.windup && (m.windup->key == "shoot" || m.windup->key == "finesse");
        EXPECT_EQ(shot, c.shoots) << c.what;
    }
}

TEST(TacticsCarrier, PassesWhenTheBestPassBeatsTheThreshold) {
    // Out of shooting range, one team-mate and one rival. For each situation the
    // threshold T is worked out by hand; the carry outcome in the history then moves T
    // to 0.01 either side of the best pass's quality, and he passes only below it
    // (or, under close pressure from the front, whatever T is).
    struct Case {
        const char* what;
        int count;
        Vec2 carrier, mate, rival;
        double possession, urgency;
        bool one_two;
        double threshold;  // T without the carry outcome
        bool forced;       // passes whatever T is
    };
    const Case cases[] = {
        {"rival abreast 10 m off",
         11,
         {-20.0, 0.0},
         {-5.0, 10.0},
         {-20.0, 10.0},
         0.9,
         0.0,
         false,
         4.28 - 0.513,
         false},
        {"free and just received",
         11,
         {-20.0, 0.0},
         {-5.0, 10.0},
         {-20.0, 10.0},
         0.5,
         0.0,
         false,
         4.28 - 0.285 + 1.32,
         false},
        {"urgent",
         11,
         {-20.0, 0.0},
         {-5.0, 10.0},
         {-20.0, 10.0},
         0.9,
         0.6,
         false,
         4.28 - 0.27 - 0.513,
         false},
        {"open road to goal",
         11,
         {30.0, -12.0},
         {38.0, 2.0},
         {25.0, -12.0},
         0.9,
         0.0,
         false,
         4.28 - 0.513 + 1.38,
         false},
        {"pressed from the front",
         11,
         {-20.0, 0.0},
         {-5.0, 10.0},
         {-17.0, 1.0},
         0.9,
         0.0,
         false,
         4.28 - 0.513 - 1.95,
         false},
        {"held for long",
         11,
         {-20.0, 0.0},
         {-5.0, 10.0},
         {-20.0, 10.0},
         2.6,
         0.0,
         false,
         4.28 - 1.482 - 1.6,
         false},
        {"the return of a one-two",
         11,
         {-20.0, 0.0},
         {-5.0, 10.0},
         {-20.0, 10.0},
         0.9,
         0.0,
         true,
         4.28 - 0.513 - 0.8,
         false},
        {"a rival at his heels",
         11,
         {-20.0, 0.0},
         {-5.0, 10.0},
         {-21.5, 0.5},
         0.9,
         0.0,
         false,
         4.28 - 0.513,
         false},
        {"a rival right in front",
         11,
         {-20.0, 0.0},
         {-5.0, 10.0},
         {-18.5, 0.5},
         0.9,
         0.0,
         false,
         4.28 - 0.513 - 1.95,
         true},
        {"five a side, free and just received",
         5,
         {-10.0, 0.0},
         {0.0, 6.0},
         {-10.0, 3.7},
         0.5,
         0.0,
         false,
         4.04 - 0.285 + 1.32,
         false},
    };
    for (const Case& c : cases) {
        Match m = pass_scene(c.carrier, {}, 2, c.count);
        const int carrier = c.count == 5 ? 2 : 5;
        const int mate = c.count == 5 ? 3 : 9;
        const int rival = c.count == 5 ? 7 : 15;
        at(m, mate).cards = 0;
        at(m, mate).p = c.mate;
        at(m, rival).cards = 0;
        at(m, rival).p = c.rival;
        Tactics& b = m.brains[0];
        b.line = 40.0;
        b.urgency = c.urgency;
        m.tick = 300;
        if (c.one_two) {
            b.passer = mate;
            b.receiver = carrier;
            b.return_until = 310;
        }
        m.possession = c.possession;
        b.next_choice = c.possession;
        Match probe = m;
        const auto best = probe.brains[0].choose_pass(probe, carrier);
        ASSERT_TRUE(best) << c.what;
        ASSERT_GT(best->quality, -0.25) << c.what;
        for (double side : {-0.01, 0.01}) {
            Match g = m;
            g.brains[0].history.risk["carry"] = (best->quality + side - c.threshold) / Tactics::LEARN[2];
            const Vec2 run = g.brains[0].on_ball(g, carrier);
            const bool passed = g.windup.has_value();
            EXPECT_EQ(passed, side < 0.0 || c.forced) << c.what << " T = quality + " << side;
            if (passed) {
                EXPECT_EQ(g.windup->key, best->key) << c.what;
                EXPECT_EQ(g.windup->intended, mate) << c.what;
                EXPECT_DOUBLE_EQ(g.windup->power, best->power) << c.what;
                EXPECT_NEAR(distance(g.windup->aim, unit(c.mate - c.carrier)), 0.0, EPS) << c.what;
                EXPECT_EQ(run, Vec2{}) << c.what;
            }
            EXPECT_NEAR(g.brains[0].next_choice, c.possession + Tactics::SCAN[2], EPS) << c.what;
        }
    }
}

TEST(TacticsCarrier, DribbleSidestepsAndTurnsInfield) {
    // A rival 3 m straight ahead on the line to goal: the side follows the parity of the
    // carrier's index, and is held while the rival stays within 0.26 m of the line.
    for (int carrier : {6, 7}) {
        Match m = pass_scene({-10.0, 0.0}, {});
        hold(m, carrier, {-10.0, 0.0});
        at(m, carrier).cards = 0;
        at(m, 5).cards = 2;
        at(m, 15).cards = 0;
        at(m, 15).p = {-7.0, 0.0};
        Tactics& b = m.brains[0];
        b.next_choice = 100.0;
        const Vec2 run = b.on_ball(m, carrier);
        const double side = carrier % 2 == 0 ? 1.0 : -1.0;
        EXPECT_EQ(b.challenge, carrier);
        EXPECT_EQ(b.preparation, side);
        // Toward goal plus a quarter turn weighted 1.18·(1 − smoothstep(1.4, 5.6, 3)).
        const Vec2 expected = unit(Vec2{1.0, side * 1.18 * (1.0 - smoothstep(1.4, 5.6, 3.0))});
        EXPECT_NEAR(distance(run, expected), 0.0, EPS);
        at(m, 15).p = {-7.0, 0.2 * side};  // drifts toward his chosen side, within 0.26 m
        b.on_ball(m, carrier);
        EXPECT_EQ(b.preparation, side);
        at(m, 15).p = {-7.0, 0.3 * side};  // beyond it: he goes round the other way
        b.on_ball(m, carrier);
        EXPECT_EQ(b.preparation, -side);
    }
    // Near a touch line he turns infield.
    for (double y : {-30.0, 30.0}) {
        Match m = pass_scene({-10.0, y}, {});
        m.brains[0].next_choice = 100.0;
        const Vec2 run = m.brains[0].on_ball(m, 5);
        const Vec2 toward = unit(Vec2{52.5, 0.0} - Vec2{-10.0, y});
        EXPECT_NEAR(run.y / run.x, -sign(y) * 0.64 / toward.x, EPS);
        EXPECT_NEAR(length(run), 1.0, EPS);
    }
}

// ---- Whole matches ----

struct Played {
    std::array<int, 2> score{};
    std::array<int, 2> passes{};
    std::array<int, 2> shots{};
    bool moved = false;
};

Played play(int level, uint64_t seed) {
    Match m;
    m.setup(11, 90, level, false, 0, false, seed);
    m.humans = {false, false};
    const std::vector<PlayerState> start = m.players;
    Played out;
    for (int t = 0; t < 60 * 60 * 30 && !m.finished; ++t) {
        m.step(DT);
        if (t == 300) {
            for (size_t i = 0; i < start.size(); ++i) out.moved = out.moved || m.players[i].p != start[i].p;
            if (!out.moved) return out;
        }
    }
    EXPECT_TRUE(m.finished);
    for (size_t s = 0; s < 2; ++s) {
        out.score[s] = m.score[s];
        out.passes[s] = m.stats[s].passes;
        out.shots[s] = m.stats[s].shots;
    }
    return out;
}

TEST(TacticsMatch, ComputerSidesPassShootAndVary) {
    std::array<int, 2> passes{};
    std::array<int, 2> shots{};
    std::vector<std::array<int, 2>> results;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const Played p = play(2, seed);
        ASSERT_TRUE(p.moved) << "seed " << seed;
        for (size_t s = 0; s < 2; ++s) {
            passes[s] += p.passes[s];
            shots[s] += p.shots[s];
        }
        results.push_back(p.score);
    }
    for (size_t s = 0; s < 2; ++s) {
        EXPECT_GT(passes[s], 40) << "side " << s;
        EXPECT_GT(shots[s], 4) << "side " << s;
    }
    bool varied = false;
    for (const auto& r : results) varied = varied || r != results[0];
    EXPECT_TRUE(varied);
    // The stronger brains keep the ball better.
    int weak = 0;
    int strong = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const Played low = play(0, seed);
        const Played high = play(4, seed);
        weak += low.passes[0] + low.passes[1];
        strong += high.passes[0] + high.passes[1];
    }
    EXPECT_GT(strong, weak);
}

}  // namespace
}  // namespace zarvo
