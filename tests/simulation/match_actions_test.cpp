// Actions and the kick model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const char* const KEYS[10] = {"pass",  "through", "cross",  "shoot", "finesse",
                              "skill", "switch",  "tackle", "slide", "simulate"};

// A match at its first kick-off with the pause over: player 10 (side 0, a person's
// side) owns the ball at (−0.6, 0).
Match live(int count = 11) {
    Match m;
    m.setup(count, 180, 2, false, 0, false, 21);
    while (m.freeze > 0.0) m.step(DT);
    return m;
}

// Everybody on a row along the touch line at y = −h + 1, out of the way; returns the match.
void clear_pitch(Match& m) {
    for (int i = 0; i < 2 * m.n; ++i) {
        m.players[static_cast<size_t>(i)].p = {-m.w + 2.0 + 2.0 * i, -m.h + 1.0};
        m.players[static_cast<size_t>(i)].v = {};
    }
}

// The three ball situations of side 0's active player 10.
enum class Situation { OWN, NONE, INCOMING };

Match in_situation(Situation s) {
    Match m = live();
    if (s == Situation::NONE) {
        m.give(20);  // a rival has it, 9.9 m away
    } else if (s == Situation::INCOMING) {
        m.owner = -1;
        m.restart_type.clear();
        m.ball = {-8.0, 0.0};
        m.vel = {6.0, 0.0};
        m.receiver = 10;
    }
    return m;
}

TEST(MatchAction, EveryKeyInEveryBallSituation) {
    // W wind-up, Q queued first-time kick, K skill burst, S switch, T standing lunge,
    // L sliding lunge, - nothing at all.
    struct Row {
        Situation situation;
        const char* effects;  // one letter per key, in KEYS order
    };
    const Row rows[] = {
        {Situation::OWN, "WWWWWK----"},
        {Situation::NONE, "------STL-"},
        {Situation::INCOMING, "QQQQQ-STL-"},
    };
    for (const Row& row : rows) {
        for (int k = 0; k < 10; ++k) {
            Match m = in_situation(row.situation);
            const Match before = m;
            m.action(0, KEYS[k], 0.7, {0.0, 1.0});
            const char effect = row.effects[k];
            const std::string what =
                std::string(KEYS[k]) + " in situation " + std::to_string(int(row.situation));
            const PlayerState& p = m.players[10];
            switch (effect) {
                case '-':
                    EXPECT_EQ(m, before) << what;
                    break;
                case 'W':
                    ASSERT_TRUE(m.windup.has_value()) << what;
                    EXPECT_EQ(m.windup->key, KEYS[k]);
                    EXPECT_EQ(m.windup->id, 10);
                    EXPECT_DOUBLE_EQ(m.windup->power, 0.7);
                    break;
                case 'Q':
                    ASSERT_TRUE(m.buffered.has_value()) << what;
                    EXPECT_EQ(m.buffered->key, KEYS[k]);
                    EXPECT_EQ(m.buffered->expires, m.tick + 25);
                    EXPECT_FALSE(m.windup.has_value());
                    break;
                case 'K':
                    EXPECT_NEAR(p.v.y, 4.35, 1e-12) << what;
                    EXPECT_DOUBLE_EQ(p.cool, 0.36);
                    EXPECT_DOUBLE_EQ(p.energy, 0.9);
                    break;
                case 'S':
                    EXPECT_NE(m.active[0], 10) << what;
                    EXPECT_NE(m.active[0], 0);
                    break;
                case 'T':
                case 'L':
                    EXPECT_DOUBLE_EQ(p.kick, 0.26) << what;
                    EXPECT_DOUBLE_EQ(p.cool, 0.75);
                    EXPECT_DOUBLE_EQ(p.slide, effect == 'L' ? 0.5 : 0.0);
                    EXPECT_NEAR(length(p.v), effect == 'L' ? 8.0 : 4.0, 1e-12);
                    break;
            }
        }
    }
}

TEST(MatchAction, UntimelyActionsChangeNothing) {
    auto freeze = [](Match& m) { m.freeze = 0.5; };
    auto paused = [](Match& m) { m.paused = true; };
    auto finished = [](Match& m) { m.end_game(); };
    auto show = [](Match& m) { m.interval_left = 5.0; };
    auto flight = [](Match& m) { m.penalty_flight = PenaltyFlight{}; };
    void (*states[])(Match&) = {freeze, paused, finished, show, flight};
    for (auto state : states) {
        for (Situation s : {Situation::OWN, Situation::NONE, Situation::INCOMING}) {
            Match m = in_situation(s);
            state(m);
            const Match before = m;
            for (const char* key : KEYS) m.action(0, key, 0.9, {0.3, 0.4});
            EXPECT_EQ(m, before);
            EXPECT_EQ(m.sound_seq, before.sound_seq);
        }
    }
}

TEST(MatchAction, BadInputIsIgnoredOrLimited) {
    const Match start = live();
    const struct {
        int side;
        const char* key;
        double power;
        Vec2 aim;
    } ignored[] = {{0, "pass", NaN, {}}, {0, "pass", 0.5, {NaN, 0.0}}, {0, "dance", 0.5, {}},
                   {2, "pass", 0.5, {}}, {-1, "shoot", 0.5, {}},       {0, "", 0.5, {}}};
    for (const auto& c : ignored) {
        Match m = start;
        m.action(c.side, c.key, c.power, c.aim);
        EXPECT_EQ(m, start) << c.key;
    }
    Match m = start;
    m.action(0, "pass", 5.0, {3.0, 4.0});
    ASSERT_TRUE(m.windup.has_value());
    EXPECT_DOUBLE_EQ(m.windup->power, 1.0);
    EXPECT_NEAR(m.windup->aim.x, 0.6, 1e-12);
    EXPECT_NEAR(m.windup->aim.y, 0.8, 1e-12);
    m = start;
    m.action(0, "shoot", -2.0, {});
    EXPECT_DOUBLE_EQ(m.windup->power, 0.0);
}

TEST(MatchAction, AWindupIsKeptAndAQueuedKickIsReplaced) {
    Match m = live();
    m.action(0, "pass", 0.3, {1.0, 0.0});
    const WindupRecord first = *m.windup;
    m.action(0, "shoot", 0.9, {0.0, 1.0});
    m.action(0, "skill", 0.9, {0.0, 1.0});
    EXPECT_EQ(*m.windup, first);
    EXPECT_EQ(m.players[10].cool, 0.0);

    Match q = in_situation(Situation::INCOMING);
    q.action(0, "pass", 0.3, {1.0, 0.0});
    q.tick += 3;
    q.action(0, "finesse", 0.8, {0.0, -1.0});
    ASSERT_TRUE(q.buffered.has_value());
    EXPECT_EQ(q.buffered->key, "finesse");
    EXPECT_EQ(q.buffered->expires, q.tick + 25);

    // A keeper holding the ball after a save queues his distribution for 106 ticks.
    Match k = live();
    k.give(0);
    k.players[0].save = SaveRecord{0.2, 0.1, 0.0, 1.0, 0.0, 1, 0.93};
    k.action(0, "through", 0.6, {1.0, 0.0});
    ASSERT_TRUE(k.buffered.has_value());
    EXPECT_EQ(k.buffered->id, 0);
    EXPECT_EQ(k.buffered->expires, k.tick + 106);
    EXPECT_FALSE(k.windup.has_value());
    k.action(0, "skill", 0.6, {1.0, 0.0});
    EXPECT_EQ(k.players[0].cool, 0.0);
}

TEST(MatchAction, SwitchAndTheGroundedPlayer) {
    Match m = in_situation(Situation::NONE);
    m.players[10].down = 1.0;
    const Match down = m;
    for (const char* key : KEYS) {
        if (std::string(key) != "switch") m.action(0, key, 0.5, {1.0, 0.0});
    }
    EXPECT_EQ(m, down);
    m.action(0, "switch");
    EXPECT_NE(m.active[0], 10);

    // With every other outfielder unavailable the keeper is selected, never the same player.
    Match k = in_situation(Situation::NONE);
    for (int i = 1; i < 10; ++i) k.players[static_cast<size_t>(i)].cards = 2;
    k.action(0, "switch");
    EXPECT_EQ(k.active[0], 0);
    // A keeper who has been sent off is no last resort: the selection stays.
    Match none = in_situation(Situation::NONE);
    for (int i = 0; i < 10; ++i) none.players[static_cast<size_t>(i)].cards = 2;
    none.action(0, "switch");
    EXPECT_EQ(none.active[0], 10);
    // The side owning the ball ignores it.
    Match own = live();
    own.action(0, "switch");
    EXPECT_EQ(own.active[0], 10);
}

TEST(MatchAction, FiveASideSlideIsAStandingTackle) {
    Match m = live(5);
    m.give(9);
    m.action(0, "slide");
    EXPECT_EQ(m.players[4].slide, 0.0);
    EXPECT_DOUBLE_EQ(m.players[4].kick, 0.26);
    EXPECT_NEAR(length(m.players[4].v), 4.0, 1e-12);
}

TEST(MatchAction, OnlyTheTakersShotCountsDuringAPenalty) {
    Match m = live();
    m.prepare_penalty(0);
    const Match before = m;
    m.action(1, "shoot", 0.5, {0.0, 0.5});
    m.action(0, "pass", 0.5, {0.0, 0.5});
    m.action(0, "switch");
    EXPECT_EQ(m, before);
    m.action(0, "shoot", 0.5, {0.3, 0.5});
    EXPECT_TRUE(m.penalty_flight.has_value() || !m.penalty);
}

TEST(MatchKick, WindupsAndTheirRelease) {
    struct Case {
        const char* key;
        bool throw_in;
        double delay;
        int steps;
    };
    const Case cases[] = {{"pass", false, 0.115, 7},    {"through", false, 0.115, 7},
                          {"cross", false, 0.22, 14},   {"shoot", false, 0.22, 14},
                          {"finesse", false, 0.22, 14}, {"pass", true, 0.32, 20}};
    for (const Case& c : cases) {
        Match m = live();
        if (c.throw_in) m.restart_type = "Saque de banda";
        m.action(0, c.key, 0.5, {1.0, 0.0});
        ASSERT_TRUE(m.windup.has_value()) << c.key;
        EXPECT_DOUBLE_EQ(m.windup->delay, c.delay);
        EXPECT_EQ(m.windup->throwing, c.throw_in);
        if (c.throw_in) {
            EXPECT_DOUBLE_EQ(m.players[10].throw_, 0.55);
            EXPECT_EQ(m.players[10].kick, 0.0);
        } else {
            EXPECT_DOUBLE_EQ(m.players[10].kick, c.delay + 0.3167);
        }
        for (int k = 1; k < c.steps; ++k) m.step(DT);
        EXPECT_TRUE(m.windup.has_value()) << c.key;
        EXPECT_EQ(m.owner, 10);
        m.step(DT);
        EXPECT_FALSE(m.windup.has_value()) << c.key;
        EXPECT_EQ(m.owner, -1);
        EXPECT_EQ(m.last, 10);
        if (c.throw_in) {
            EXPECT_DOUBLE_EQ(m.players[10].throw_, 0.24);
        } else {
            EXPECT_DOUBLE_EQ(m.players[10].kick, 0.3167);
        }
        EXPECT_DOUBLE_EQ(m.players[10].cool, 0.25);
    }
}

// A pitch with everybody out of the way and the ball at `ball`, owned by nobody;
// player `kicker` of side 0 stands on it.
Match kick_fixture(Vec2 ball, int kicker, int count = 11) {
    Match m = live(count);
    clear_pitch(m);
    for (int i = 0; i < 2 * m.n; ++i) m.players[static_cast<size_t>(i)].down = i < m.n ? 5.0 : 0.0;
    m.players[static_cast<size_t>(kicker)].down = 0.0;
    m.players[static_cast<size_t>(kicker)].p = ball - Vec2{0.4, 0.0};
    m.ball = ball;
    m.owner = -1;
    m.restart_type.clear();
    return m;
}

TEST(MatchKick, KickNumbers) {
    // A full-power shot 11 m out.
    Match shot = kick_fixture({41.5, 0.0}, 9);
    shot.hit_ball(9, "shoot", 1.0, {0.0, 1.0}, false);
    EXPECT_NEAR(length(shot.vel), 32.0, 1e-9);
    EXPECT_DOUBLE_EQ(shot.vz, 9.0);
    EXPECT_EQ(shot.stats[0].shots, 1);
    EXPECT_EQ(shot.sound_event, "shoot");
    EXPECT_EQ(shot.receiver, -1);
    EXPECT_EQ(shot.last_passer, -1);
    ASSERT_TRUE(shot.delivery.has_value());
    EXPECT_TRUE(shot.delivery->shot);
    EXPECT_EQ(shot.active[0], 10);  // a shot leaves the selection alone

    // A pass to a point 60 m away is limited to 30 m/s; rivals stand deep so he is onside.
    Match pass = kick_fixture({-30.0, 0.0}, 5);
    for (int i = 11; i < 22; ++i) pass.players[static_cast<size_t>(i)].p.x = 45.0;
    pass.players[8].down = 0.0;
    pass.players[8].p = {30.0, 0.0};
    pass.hit_ball(5, "pass", 1.0, {1.0, 0.0}, false);
    EXPECT_NEAR(length(pass.vel), 30.0, 1e-9);
    EXPECT_EQ(pass.vz, 0.0);
    EXPECT_EQ(pass.receiver, 8);
    EXPECT_EQ(pass.last_passer, 5);
    EXPECT_EQ(pass.active[0], 8);
    EXPECT_EQ(pass.sound_event, "pass");
    EXPECT_EQ(pass.stats[0].shots, 0);

    // A cross of 30 m at power 0.5: the aim point leads the receiver by 0.575 m toward goal.
    Match cross = kick_fixture({0.0, 0.0}, 5);
    for (int i = 11; i < 22; ++i) cross.players[static_cast<size_t>(i)].p.x = 45.0;
    cross.players[8].down = 0.0;
    cross.players[8].p = {29.425, 0.0};
    cross.hit_ball(5, "cross", 0.5, {1.0, 0.0}, false);
    EXPECT_NEAR(length(cross.vel), 24.3, 1e-9);
    EXPECT_NEAR(cross.vz, 5.55 * 30.0 / 24.3, 1e-9);

    // An eleven-a-side throw-in.
    Match throw_in = kick_fixture({-10.0, -33.65}, 5);
    throw_in.restart_type = "Saque de banda";
    throw_in.players[8].down = 0.0;
    throw_in.players[8].p = {20.0, 0.0};
    throw_in.hit_ball(5, "pass", 1.0, {1.0, 1.0}, true);
    EXPECT_DOUBLE_EQ(throw_in.height, 1.98);
    EXPECT_DOUBLE_EQ(throw_in.vz, 3.1);
    EXPECT_NEAR(length(throw_in.vel), 15.0, 1e-9);
    EXPECT_DOUBLE_EQ(throw_in.players[5].throw_, 0.24);
    EXPECT_NEAR(dot(throw_in.players[5].face, unit(throw_in.vel)), 1.0, 1e-12);
    EXPECT_EQ(throw_in.sound_event, "Saque de banda");
    EXPECT_EQ(throw_in.restart_type, "");
}

TEST(MatchKick, ShotPlacementSwerveAndALimitedRating) {
    // A rating beyond 100 counts as 100: no deviation, so the aim alone places the shot.
    for (const char* key : {"shoot", "finesse"}) {
        Match m = kick_fixture({36.5, 0.0}, 9);
        m.players[9].level = 1000;
        m.hit_ball(9, key, 0.6, {0.0, 0.8}, false);
        const double pace = 19.0 + 13.0 * 0.6;
        Vec2 aim_point{52.5, 3.66 * 0.86 * 0.8};
        const double reach = distance(aim_point, {36.5, 0.0});
        if (std::string(key) == "finesse") {
            aim_point.y += 0.152 * (reach / pace) * reach;
            EXPECT_DOUBLE_EQ(m.curve, -0.32);
        } else {
            EXPECT_EQ(m.curve, 0.0);
        }
        const Vec2 u = unit(aim_point - Vec2{36.5, 0.0});
        EXPECT_NEAR(m.vel.x, u.x * pace, 1e-9) << key;
        EXPECT_NEAR(m.vel.y, u.y * pace, 1e-9) << key;
    }
    // A set piece's first kick is announced by its name, but a shot by its key.
    Match corner = kick_fixture({52.3, 33.65}, 9);
    corner.restart_type = "Córner";
    corner.players[8].down = 0.0;
    corner.players[8].p = {45.0, 0.0};
    corner.hit_ball(9, "cross", 0.5, {-0.5, -1.0}, false);
    EXPECT_EQ(corner.sound_event, "Córner");
    Match free_kick = kick_fixture({30.0, 5.0}, 9);
    free_kick.restart_type = "Tiro libre";
    free_kick.hit_ball(9, "shoot", 0.5, {1.0, 0.5}, false);
    EXPECT_EQ(free_kick.sound_event, "shoot");
    EXPECT_EQ(free_kick.restart_type, "");
}

TEST(MatchKick, OffsideMarks) {
    // Side 0 attacks +x. Rivals: keeper at 45, the second-last rival at 30, the rest at 20.
    auto fixture = [](const char* restart) {
        Match m = kick_fixture({10.0, 0.0}, 5);
        const int n = m.n;
        for (int i = n; i < 2 * n; ++i) m.players[static_cast<size_t>(i)].p = {20.0, -10.0 + i};
        m.players[static_cast<size_t>(n)].p = {m.w - 7.5, 0.0};
        m.players[static_cast<size_t>(n + 1)].p = {m.w - 22.5, 3.0};
        m.players[7].down = 0.0;
        m.players[7].p = {m.w - 21.5, 2.0};  // 1 m beyond the second-last rival
        m.players[8].down = 0.0;
        m.players[8].p = {15.0, -6.0};
        m.restart_type = restart;
        return m;
    };
    const Vec2 toward_7 = unit(Vec2{31.0, 2.0} - Vec2{10.0, 0.0});
    Match free_kick = fixture("Tiro libre");
    free_kick.hit_ball(5, "pass", 0.7, toward_7, false);
    EXPECT_EQ(free_kick.offside, std::vector<int>{7});
    EXPECT_EQ(free_kick.receiver, 8);

    for (const char* restart : {"Córner", "Saque de banda", "Saque de arco"}) {
        Match m = fixture(restart);
        m.hit_ball(5, "pass", 0.7, toward_7, false);
        EXPECT_TRUE(m.offside.empty()) << restart;
        EXPECT_EQ(m.receiver, 7) << restart;
    }
    // Two rivals level with each other make that x the line: one ahead of both is onside
    // only if he is not beyond it.
    Match ties = fixture("Tiro libre");
    ties.players[11].p = {32.0, 0.0};
    ties.players[12].p = {32.0, 5.0};
    ties.hit_ball(5, "pass", 0.7, toward_7, false);
    EXPECT_TRUE(ties.offside.empty());
    EXPECT_EQ(ties.receiver, 7);
    // Five a side nobody is ever marked.
    Match five = kick_fixture({5.0, 0.0}, 3, 5);
    for (int i = 5; i < 10; ++i) five.players[static_cast<size_t>(i)].p = {0.0, -4.0 + i};
    five.players[4].down = 0.0;
    five.players[4].p = {15.0, 0.0};
    five.restart_type = "Tiro libre";
    five.hit_ball(3, "pass", 0.7, {1.0, 0.0}, false);
    EXPECT_TRUE(five.offside.empty());
    EXPECT_EQ(five.receiver, 4);
}

TEST(MatchKick, FallbackReceivers) {
    // Every team-mate excluded: the nearest standing one, even marked offside.
    Match m = kick_fixture({10.0, 0.0}, 5);
    for (int i = 11; i < 22; ++i) m.players[static_cast<size_t>(i)].p = {0.0, -10.0 + i};
    m.players[7].down = 0.0;
    m.players[7].p = {40.0, 0.0};
    m.restart_type = "Tiro libre";
    m.hit_ball(5, "pass", 0.5, {1.0, 0.0}, false);
    EXPECT_EQ(m.offside, std::vector<int>{7});
    EXPECT_EQ(m.receiver, 7);

    // A keeper with nobody to find never passes to himself: the ball goes straight ahead.
    Match k = kick_fixture({-40.0, 0.0}, 0);
    k.players[0].p = {-40.4, 0.0};
    k.hit_ball(0, "pass", 0.6, {0.0, 1.0}, false);
    EXPECT_EQ(k.receiver, -1);
    EXPECT_NEAR(unit(k.vel).x, 1.0, 1e-12);
    EXPECT_EQ(k.active[0], 10);

    // Five a side with every team-mate sent off, keeper included: nobody is found, not
    // the keeper's index, and the selection stays with the kicker.
    Match alone = kick_fixture({0.0, 0.0}, 4, 5);
    for (int i = 0; i < 4; ++i) alone.players[static_cast<size_t>(i)].cards = 2;
    alone.active[0] = 4;
    alone.hit_ball(4, "pass", 0.5, {}, false);
    EXPECT_EQ(alone.receiver, -1);
    EXPECT_EQ(alone.active[0], 4);
    EXPECT_NEAR(unit(alone.vel).x, 1.0, 1e-12);

    // The named receiver wins over a better-placed team-mate.
    Match named = kick_fixture({-20.0, 0.0}, 5);
    for (int i = 11; i < 22; ++i) named.players[static_cast<size_t>(i)].p.x = 45.0;
    named.players[7].down = 0.0;
    named.players[7].p = {-5.0, 0.0};
    named.players[8].down = 0.0;
    named.players[8].p = {-20.0, 20.0};
    named.hit_ball(5, "pass", 0.5, {1.0, 0.0}, false, 8);
    EXPECT_EQ(named.receiver, 8);
}

TEST(MatchKick, OnlyTheComputersKicksScatter) {
    for (bool human : {true, false}) {
        Match m = kick_fixture({-20.0, 0.0}, 5);
        m.humans[0] = human;
        for (int i = 11; i < 22; ++i) m.players[static_cast<size_t>(i)].p.x = 45.0;
        m.players[8].down = 0.0;
        m.players[8].p = {0.0, 0.0};
        m.hit_ball(5, "pass", 0.5, {1.0, 0.0}, false);
        EXPECT_EQ(m.receiver, 8);
        if (human) {
            EXPECT_EQ(m.vel.y, 0.0);
        } else {
            EXPECT_NE(m.vel.y, 0.0);
            EXPECT_LT(std::abs(m.vel.y / m.vel.x), 0.055 * 18.0 / 20.0 + 1e-12);
        }
    }
}

}  // namespace
}  // namespace zarvo
