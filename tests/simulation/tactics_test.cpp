// The team brain: re-planning, pressing, the shape, marking and the keeper's place.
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

// ---- Re-planning ----

TEST(TacticsPlan, ReplansFirstOnAnOwnerChangeAndEveryScan) {
    for (int level = 0; level <= 4; ++level) {
        Match m = open_play(level);
        hold(m, 20, {0.0, 0.0});
        Tactics& b = m.brains[0];
        const double scan = Tactics::SCAN[static_cast<size_t>(level)];
        auto replans = [&] {
            b.plan(m, DT);
            return b.next_scan == scan;
        };
        EXPECT_TRUE(replans()) << "the first call re-plans, level " << level;
        EXPECT_EQ(b.previous, 20);
        EXPECT_EQ(b.level, level);
        // With the same owner the plan is renewed once SCAN seconds of calls have run out.
        const int period = static_cast<int>(std::ceil(scan / DT - 1e-9));
        for (int round = 0; round < 3; ++round) {
            for (int t = 1; t < period; ++t) EXPECT_FALSE(replans()) << "level " << level << " tick " << t;
            EXPECT_TRUE(replans()) << "level " << level << " round " << round;
        }
        // A new owner re-plans at once, and so does a reset.
        EXPECT_FALSE(replans());
        m.owner = 19;
        EXPECT_TRUE(replans());
        EXPECT_FALSE(replans());
        b.reset_shape();
        EXPECT_TRUE(replans());
    }
    // A side with a person always plans at level 2, and the level is read afresh.
    Match m = open_play(4);
    m.humans[0] = true;
    m.brains[0].plan(m, DT);
    EXPECT_EQ(m.brains[0].level, 2);
    m.humans[0] = false;
    m.brains[0].plan(m, DT);
    EXPECT_EQ(m.brains[0].level, 4);
}

TEST(TacticsPlan, TimersRunDownOnEveryCallForTheSideOnly) {
    Match m = open_play();
    Tactics& b = m.brains[0];
    b.timers[0] = 0.5;   // the keeper counts too
    b.timers[3] = 0.01;  // never below zero
    b.timers[14] = 0.5;  // a rival's slot is not this brain's business
    b.plan(m, DT);
    b.plan(m, DT);  // no re-plan, the timers still run
    EXPECT_NEAR(b.timers[0], 0.5 - 2 * DT, EPS);
    EXPECT_EQ(b.timers[3], 0.0);
    EXPECT_EQ(b.timers[14], 0.5);
}

TEST(TacticsPlan, KickoffKeepsTheCarrierWaitingUntilTouched) {
    Match m = open_play(3);
    hold(m, 10, {-0.6, 0.0});
    m.restart_type = "Saque de centro";
    m.possession = 0.0;
    m.brains[0].next_choice = 9.0;
    m.brains[0].plan(m, DT);
    EXPECT_EQ(m.brains[0].next_choice, Tactics::DELAY[3]);
    m.possession = DT;
    m.brains[0].next_choice = 9.0;
    m.brains[0].reset_shape();
    m.brains[0].plan(m, DT);
    EXPECT_EQ(m.brains[0].next_choice, 9.0);
}

TEST(TacticsPlan, UrgencyFromMentalityScoreAndClock) {
    // Halves of 180 s: the late phase starts after 115.2 s of half 1 and 37.8 s of half 3.
    struct Case {
        int mentality, half;
        double seconds;
        int own, rival;
        double urgency;
    };
    const Case cases[] = {
        {0, 0, 10.0, 0, 0, -0.7},   {1, 0, 10.0, 0, 0, 0.0},   {2, 0, 10.0, 0, 0, 0.7},
        {1, 0, 170.0, 0, 1, 0.0},   {1, 1, 115.2, 0, 1, 0.0},  {1, 1, 115.3, 0, 1, 0.75},
        {1, 1, 150.0, 2, 1, -0.75}, {1, 1, 150.0, 1, 1, 0.0},  {1, 1, 190.0, 0, 1, 0.75},
        {1, 2, 50.0, 0, 1, 0.0},    {1, 3, 37.8, 0, 1, 0.0},   {1, 3, 37.9, 0, 1, 0.75},
        {2, 1, 150.0, 0, 3, 1.0},   {0, 1, 150.0, 1, 0, -1.0}, {0, 1, 150.0, 0, 1, 0.05},
    };
    for (const Case& c : cases) {
        for (int side : {0, 1}) {
            Match m = open_play();
            m.tactics[static_cast<size_t>(side)] = c.mentality;
            m.half = c.half;
            m.seconds = c.seconds;
            m.score[static_cast<size_t>(side)] = c.own;
            m.score[static_cast<size_t>(1 - side)] = c.rival;
            m.brains[static_cast<size_t>(side)].plan(m, DT);
            EXPECT_NEAR(m.brains[static_cast<size_t>(side)].urgency, c.urgency, EPS)
                << "side " << side << " half " << c.half << " at " << c.seconds << " s, " << c.own << "-"
                << c.rival;
        }
    }
}

// ---- Presser, cover and runner ----

TEST(TacticsPlan, PresserAndCoverByApproachCost) {
    struct Case {
        const char* what;
        Vec2 p3, p4, v4;
        double energy4;
        int press_before;
        int press, cover;
    };
    // Side 1's carrier stands still at the origin; players 3 and 4 of side 0 are the
    // two nearest to him, everybody else of side 0 is far away.
    const Case cases[] = {
        {"equal costs: the lower index", {-5, 0}, {0, 5}, {}, 1.0, -1, 3, 4},
        {"nearer", {-5, 0}, {0, 4.9}, {}, 1.0, -1, 4, 3},
        {"running at the ball", {-5, 0}, {0, 5.4}, {0, -2}, 1.0, -1, 4, 3},
        {"tired", {-5, 0}, {0, 3.9}, {}, 0.2, -1, 3, 4},
        {"the presser keeps the job", {-5, 0}, {0, 4.12}, {}, 1.0, 3, 3, 4},
        {"unless another is clearly better placed", {-5, 0}, {0, 4.08}, {}, 1.0, 3, 4, 3},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        hold(m, 20, {0.0, 0.0});
        for (int i = 1; i < 11; ++i) at(m, i).p = {-40.0, -30.0 + 6.0 * i};
        at(m, 3).p = c.p3;
        at(m, 4).p = c.p4;
        at(m, 4).v = c.v4;
        at(m, 4).energy = c.energy4;
        Tactics& b = m.brains[0];
        b.press = c.press_before;
        b.plan(m, DT);
        EXPECT_EQ(b.press, c.press) << c.what;
        EXPECT_EQ(b.cover, c.cover) << c.what;
        EXPECT_EQ(b.destinations[static_cast<size_t>(b.press)], m.ball) << c.what;
    }
    // A moving carrier is met where he will be LOOK[level] s on.
    Match m = open_play();
    hold(m, 20, {0.0, 0.0});
    at(m, 20).v = {0.0, -2.0};
    m.brains[0].plan(m, DT);
    const int press = m.brains[0].press;
    ASSERT_GE(press, 1);
    EXPECT_NEAR(distance(m.brains[0].destinations[static_cast<size_t>(press)], Vec2{0.0, -2.0 * 0.31}), 0.0,
                EPS);
}

TEST(TacticsPlan, UnavailablePlayersAndTheCarrierAreLeftOut) {
    Match m = open_play();
    hold(m, 5, {0.0, 0.0});  // side 0 attacks
    send_off_all_but(m, 0, {5, 6});
    at(m, 6).down = 1.0;
    Tactics& b = m.brains[0];
    const std::vector<Vec2> before = b.destinations;
    b.plan(m, DT);
    EXPECT_EQ(b.press, -1);
    EXPECT_EQ(b.cover, -1);
    EXPECT_EQ(b.runner, -1);
    EXPECT_EQ(b.destinations, before);
    // One player up again: he presses (supports), nobody covers.
    at(m, 6).down = 0.0;
    b.reset_shape();
    b.plan(m, DT);
    EXPECT_EQ(b.press, 6);
    EXPECT_EQ(b.cover, -1);
}

TEST(TacticsPlan, RunnerHoldsHisRunUntilItEnds) {
    Match m = open_play();
    hold(m, 6, {5.0, 0.0});
    Tactics& b = m.brains[0];
    b.plan(m, DT);
    const int first = b.runner;
    ASSERT_GE(first, 0);
    EXPECT_LT(at(m, first).p.x, b.line + 0.25);
    EXPECT_EQ(b.runner_end, m.tick + 108);
    // Re-plans before the run ends keep him; at its end the outlet is chosen anew.
    m.tick += 50;
    b.reset_shape();
    b.runner = first;
    b.runner_end = static_cast<int>(m.tick) + 1;
    b.plan(m, DT);
    EXPECT_EQ(b.runner, first);
    m.tick = b.runner_end;
    b.next_scan = 0.0;
    b.plan(m, DT);
    EXPECT_EQ(b.runner_end, m.tick + 108);
    // The side loses the ball: no runner.
    hold(m, 20, {5.0, 0.0});
    b.plan(m, DT);
    EXPECT_EQ(b.runner, -1);
    EXPECT_EQ(b.runner_end, 0);
}

TEST(TacticsPlan, TheRunnerIsTheFreestTeamMateBehindTheLine) {
    // Side 0's player 6 holds the ball at the centre spot with team-mates 2 (a back) and
    // 9 (a forward, by far the freer); side 1's last line is at 16 m.
    struct Case {
        const char* what;
        double x9, x2;
        int runner;
    };
    const Case cases[] = {
        {"the forward is beyond the line: the back goes", 20.0, -10.0, 2},
        {"the forward within 0.25 m of the line", 16.2, -10.0, 9},
        {"both beyond the line: no runner", 20.0, 17.0, -1},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        hold(m, 6, {0.0, 0.0});
        send_off_all_but(m, 0, {2, 6, 9});
        send_off_all_but(m, 1, {12, 13});
        at(m, 12).p = {16.0, -5.0};
        at(m, 13).p = {16.0, 5.0};
        at(m, 9).p = {c.x9, 3.0};
        at(m, 2).p = {c.x2, -3.0};
        Rng copy = m.seed_rng;
        Tactics& b = m.brains[0];
        b.plan(m, DT);
        ASSERT_DOUBLE_EQ(b.line, 16.0);
        EXPECT_EQ(b.runner, c.runner) << c.what;
        EXPECT_EQ(b.runner_end, m.tick + 108) << c.what;
        copy.randf();
        copy.randf();
        EXPECT_EQ(m.seed_rng, copy) << c.what << ": one draw per player considered";
    }
}

// ---- The last line and the onside cap ----

TEST(TacticsPlan, DefensiveLine) {
    struct Case {
        const char* what;
        double x_a, x_b;  // two rival outfielders; the rival keeper stands at x = 51.1
        int cards_b;
        double ball_x;
        double line;
    };
    const Case cases[] = {
        {"the second-last rival", 20.0, 25.0, 0, 5.0, 25.0},
        {"the ball beyond the line", 20.0, 25.0, 0, 30.0, 30.0},
        {"never behind halfway", -10.0, -20.0, 0, -5.0, 0.0},
        {"a sent-off rival does not count", 20.0, 25.0, 2, 5.0, 20.0},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        for (int i = 12; i < 22; ++i) at(m, i).p.x = -30.0;
        at(m, 12).p.x = c.x_a;
        at(m, 13).p.x = c.x_b;
        at(m, 13).cards = c.cards_b;
        m.ball = {c.ball_x, 0.0};
        EXPECT_DOUBLE_EQ(m.brains[0].defensive_line(m), c.line) << c.what;
    }
    // Fewer than two rivals on the pitch: the missing values count as −w.
    Match m = open_play();
    for (int i = 11; i < 22; ++i) at(m, i).cards = 2;
    at(m, 12).cards = 0;
    at(m, 12).p.x = 40.0;
    m.ball = {-5.0, 0.0};
    EXPECT_DOUBLE_EQ(m.brains[0].defensive_line(m), 0.0);
    m.ball = {12.0, 0.0};
    EXPECT_DOUBLE_EQ(m.brains[0].defensive_line(m), 12.0);
    // Side 1 attacks −x: its frame is mirrored.
    Match mirrored = open_play();
    mirrored.ball = {0.0, 0.0};
    EXPECT_NEAR(mirrored.brains[1].defensive_line(mirrored), 30.975, EPS);
}

TEST(TacticsPlan, OnsideCapElevenASideWhileTheSideHoldsTheBall) {
    // Side 1's last line is at 25 m; player 7 of side 0 has just passed to 5 and runs on.
    auto scene = [](int count) {
        Match m = open_play(2, count);
        const double k = m.w / 52.5;
        for (int i = m.n + 1; i < 2 * m.n; ++i) at(m, i).p = {-20.0 * k, at(m, i).p.y};
        at(m, m.n + 1).p = {25.0 * k, 5.0 * k};
        hold(m, count == 5 ? 2 : 5, {10.0 * k, 0.0});
        const int runner = count == 5 ? 3 : 7;
        at(m, runner).p = {22.0 * k, 10.0 * k};
        at(m, runner).v = {3.0, 0.0};
        m.brains[0].sent(m, runner, m.owner, "pass");
        return m;
    };
    {
        Match m = scene(11);
        Tactics& b = m.brains[0];
        b.plan(m, DT);
        ASSERT_EQ(b.runner, 7);
        EXPECT_DOUBLE_EQ(b.line, 25.0);
        EXPECT_NEAR(b.destinations[7].x, 25.0 - 1.05 - 0.13 * 3.0, EPS);
        for (int i = 1; i < 11; ++i) {
            if (i == m.owner) continue;
            EXPECT_LE(b.destinations[static_cast<size_t>(i)].x, 25.0 - 1.05 + EPS) << i;
        }
        // The pass is in flight: no cap, the run goes on 0.225 w beyond him.
        m.owner = -1;
        m.last_passer = 5;
        m.vel = {8.0, 0.0};
        b.plan(m, DT);
        ASSERT_EQ(b.runner, 7);
        EXPECT_NEAR(b.destinations[7].x, 22.0 + 0.225 * 52.5, EPS);
    }
    {
        Match m = scene(5);
        Tactics& b = m.brains[0];
        b.plan(m, DT);
        ASSERT_EQ(b.runner, 3);
        EXPECT_NEAR(b.destinations[3].x, 22.0 * 20.0 / 52.5 + 0.225 * 20.0, EPS);
    }
}

// ---- Attack: overlaps, support and the box ----

TEST(TacticsPlan, AttackingShape) {
    // Side 0's player 6 holds the ball wide right at (25, 16); side 1's outfielders stand
    // deep at x = 48, so the onside cap does not bite; player 5 has just passed and runs on.
    const double w = 52.5;
    const double h = 34.0;
    Match m = open_play();
    for (int j = 12; j < 22; ++j) at(m, j).p = {48.0, at(m, j).p.y};
    const Vec2 B{25.0, 16.0};
    hold(m, 6, B);
    at(m, 7).p = B + Vec2{2.0, -1.0};
    at(m, 5).p = {20.0, 5.0};
    Tactics& b = m.brains[0];
    b.sent(m, 5, 6, "pass");
    m.tactics[0] = 2;  // attacking: urgency 0.7
    b.plan(m, DT);
    ASSERT_EQ(b.press, 7);
    ASSERT_EQ(b.runner, 5);
    const double A = B.x;
    auto base_x = [&](double r) { return 0.66 * A + w * lerp(-0.32, 0.34, r) + 0.094 * w * 0.7; };
    // The full-back on the ball's side overlaps (0.32 w further on); the other does not.
    EXPECT_NEAR(b.destinations[4].x, base_x(0.0) + 0.32 * w, EPS);
    EXPECT_NEAR(b.destinations[4].y, 22.44 * 1.04 + 0.18 * B.y, EPS);
    EXPECT_NEAR(b.destinations[1].x, base_x(0.0), EPS);
    // The nearest team-mate comes to support, on his side of the ball.
    const double lane7 = 19.946666666666665;
    EXPECT_NEAR(b.destinations[7].x, lerp(base_x(0.5), A + 0.055 * w, 0.48), EPS);
    EXPECT_NEAR(b.destinations[7].y, lerp(lane7 * 1.2 + 0.18 * B.y, B.y - 0.27 * h, 0.52), EPS);
    // With the ball wide the forwards close in on the goal mouth.
    const double pull = 0.83 * smoothstep(0.25 * w, 0.85 * w, A);
    EXPECT_NEAR(b.destinations[10].x, std::max(base_x(1.0), 0.61 * A + 0.34 * w), EPS);
    EXPECT_NEAR(b.destinations[10].y, lerp(lane7 * 1.2 + 0.18 * B.y, 0.91 * 3.66, pull), EPS);
    EXPECT_NEAR(b.destinations[8].y, lerp(-lane7 * 1.2 + 0.18 * B.y, -0.91 * 3.66, pull), EPS);
    // The runner goes 0.225 w beyond himself and peels away from the ball for the return.
    EXPECT_NEAR(b.destinations[5].x, 20.0 + 0.225 * w, EPS);
    EXPECT_NEAR(b.destinations[5].y, lerp(5.0, 0.42 * -19.946666666666665 - 0.14 * B.y, 0.52) - 0.12 * h,
                EPS);
}

// The same scene seen from either side: positions given in the attack frame of side
// `us` (x toward the goal it attacks); side 1 attacks −x in the first half.
struct Framed {
    int holder_ours = -1;    // local index of our carrier, −1 none
    int holder_theirs = -1;  // local index of their carrier, −1 none
    Vec2 ball, ball_v;
    std::vector<std::tuple<bool, int, Vec2, Vec2>> players;  // ours?, local index, place, velocity
};

Match framed(const Framed& f, int us, int level) {
    Match m = open_play(level);
    const double d = m.sign_for(us);
    auto index = [&](bool ours, int k) { return (ours ? us : 1 - us) * m.n + k; };
    for (const auto& [ours, k, where, v] : f.players) {
        at(m, index(ours, k)).p = {where.x * d, where.y};
        at(m, index(ours, k)).v = {v.x * d, v.y};
    }
    m.ball = {f.ball.x * d, f.ball.y};
    m.vel = {f.ball_v.x * d, f.ball_v.y};
    m.free_time = 0.5;
    // Habits of both sides: often direct, mostly down one touch line and shooting toward
    // one post. A history's widths are d·y, so in the mirror image its wings swap.
    for (Tactics& t : m.brains) {
        t.history.lanes =
            us == 0 ? std::array<double, 3>{3.0, 1.0, 0.5} : std::array<double, 3>{0.5, 1.0, 3.0};
        t.history.direct = 0.4;
        t.history.shot_bias = us == 0 ? 0.7 : -0.7;
    }
    if (f.holder_ours >= 0) hold(m, index(true, f.holder_ours), m.ball);
    if (f.holder_theirs >= 0) hold(m, index(false, f.holder_theirs), m.ball);
    if (m.owner < 0) m.last_passer = index(true, 6);
    return m;
}

TEST(TacticsPlan, BothSidesPlanAlike) {
    const Framed scenes[] = {
        {6,
         -1,
         {25.0, 16.0},
         {},
         {{true, 7, {27.0, 15.0}, {1.0, 2.0}}, {false, 3, {30.0, 10.0}, {-2.0, 0.0}}}},
        {-1,
         9,
         {-20.0, -25.0},
         {},
         {{true, 2, {-21.0, -24.0}, {}},
          {true, 3, {-22.0, -23.0}, {}},
          {false, 5, {-30.0, -5.0}, {3.0, 1.0}}}},
        {-1,
         -1,
         {5.0, 3.0},
         {12.0, -4.0},
         {{true, 9, {18.0, 0.0}, {5.0, 0.0}}, {false, 2, {15.0, 2.0}, {0.0, 1.0}}}},
    };
    for (int level : {1, 3}) {
        for (const Framed& f : scenes) {
            Match a = framed(f, 0, level);
            Match b = framed(f, 1, level);
            a.brains[0].plan(a, DT);
            b.brains[1].plan(b, DT);
            const Tactics& ta = a.brains[0];
            const Tactics& tb = b.brains[1];
            EXPECT_EQ(ta.press, tb.press - 11);
            EXPECT_EQ(ta.cover, tb.cover - 11);
            EXPECT_EQ(ta.runner < 0 ? -1 : ta.runner, tb.runner < 0 ? -1 : tb.runner - 11);
            EXPECT_NEAR(ta.line, tb.line, EPS);
            for (int k = 1; k < 11; ++k) {
                const Vec2 pa = ta.destinations[static_cast<size_t>(k)];
                const Vec2 pb = tb.destinations[static_cast<size_t>(11 + k)];
                EXPECT_NEAR(pa.x, -pb.x, 1e-9) << k;
                EXPECT_NEAR(pa.y, pb.y, 1e-9) << k;
            }
            const Vec2 ka = ta.keeper_target(a, Command{});
            const Vec2 kb = tb.keeper_target(b, Command{});
            EXPECT_NEAR(ka.x, -kb.x, 1e-9);
            EXPECT_NEAR(ka.y, kb.y, 1e-9);
        }
    }
}

// ---- Defence: cover, trap and marking ----

TEST(TacticsPlan, CoverTrapsAWideCarrierAtLevelsThreeAndFour) {
    for (int level = 0; level <= 4; ++level) {
        Match m = open_play(level);
        const Vec2 ball{-20.0, -25.0};  // wide, in side 0's half
        hold(m, 20, ball);
        at(m, 2).p = {-21.0, -24.0};
        at(m, 3).p = {-22.0, -23.0};
        m.brains[1].history.lanes = {4.0, 0.0, 0.0};  // the rival favours one wing
        Tactics& b = m.brains[0];
        b.plan(m, DT);
        ASSERT_EQ(b.press, 2);
        ASSERT_EQ(b.cover, 3);
        const double bias =
            -m.brains[1].history.wing() * Tactics::LEARN[static_cast<size_t>(level)] * 34.0 * 0.29;
        ASSERT_GT(std::abs(bias), 0.5);
        // Player 3's zonal spot: back row (r = 0), lane 7.48.
        const Vec2 zonal{0.6 * ball.x - 0.46 * 52.5, 7.48 * 0.84 + 0.29 * ball.y + bias};
        const Vec2 expected = level >= 3
                                  ? lerp(zonal, ball + Vec2{-1.15, 1.65}, 0.93)
                                  : lerp(zonal, ball + Vec2{-0.088 * 52.5, 0.13 * 25.0 + 0.53 * bias}, 0.69);
        EXPECT_NEAR(b.destinations[3].x, expected.x, 1e-6) << level;
        EXPECT_NEAR(b.destinations[3].y, expected.y, 1e-6) << level;
    }
}

TEST(TacticsPlan, EachRivalIsMarkedOnceAndOnlyWithinReach) {
    // Side 1's carrier at B; side 0's forwards 8 and 9 press and cover, the others
    // stand on their formation spots. The carrier is within reach of player 5's zonal
    // spot but is never marked.
    const Vec2 B{-6.0, -12.0};
    const double w = 52.5;
    const double A = B.x;
    auto zonal = [&](double home_y, double r) {
        return Vec2{0.6 * A + w * lerp(-0.46, 0.035, r), home_y * 0.84 + 0.29 * B.y};
    };
    const Vec2 Z1 = zonal(-22.44, 0.0), Z2 = zonal(-7.48, 0.0), Z3 = zonal(7.48, 0.0);
    const Vec2 Z5 = zonal(-19.946666666666665, 0.5);
    const double reach = 0.355 * w;
    auto scene = [&](std::initializer_list<std::pair<int, Vec2>> rivals) {
        Match m = open_play();
        hold(m, 20, B);
        at(m, 8).p = B + Vec2{-1.0, 0.0};
        at(m, 9).p = B + Vec2{-1.5, 0.5};
        std::initializer_list<int> none{};
        send_off_all_but(m, 1, none);
        at(m, 20).cards = 0;
        for (const auto& [j, where] : rivals) {
            at(m, j).cards = 0;
            at(m, j).p = where;
        }
        m.brains[0].plan(m, DT);
        EXPECT_EQ(m.brains[0].press, 8);
        EXPECT_EQ(m.brains[0].cover, 9);
        return m.brains[0].destinations;
    };
    const std::vector<Vec2> alone = scene({});
    EXPECT_NEAR(distance(alone[5], Z5), 0.0, 1e-9);
    EXPECT_LT(distance(B, Z5), reach);
    EXPECT_NEAR(distance(alone[1], Z1), 0.0, 1e-9);

    // A rival on player 3's spot is taken by player 2, the first marker in index order
    // within reach; player 3 then has nobody. A second rival there goes to player 3.
    const Vec2 X = Z3;
    const double pull = clamp(0.37 + 0.077 * 2 - 0.17 * A / w, 0.27, 0.82);
    const Vec2 shadow = X + unit(Vec2{-w, 0.0} - X) * 2.1;
    std::vector<Vec2> one = scene({{15, X}});
    EXPECT_NEAR(distance(one[2], lerp(Z2, shadow, pull)), 0.0, 1e-9);
    int moved = 0;
    for (int i = 1; i < 11; ++i)
        moved += distance(one[static_cast<size_t>(i)], alone[static_cast<size_t>(i)]) > 1e-9;
    EXPECT_EQ(moved, 1);
    std::vector<Vec2> two = scene({{15, X}, {16, X}});
    EXPECT_NEAR(distance(two[2], one[2]), 0.0, 1e-9);
    EXPECT_NEAR(distance(two[3], lerp(Z3, shadow, pull)), 0.0, 1e-9);

    // Just outside the reach of every marker's spot a rival stays unmarked; just inside, not.
    std::vector<Vec2> out = scene({{15, Z1 + Vec2{-(reach + 0.05), 0.0}}});
    EXPECT_EQ(out, alone);
    std::vector<Vec2> in = scene({{15, Z1 + Vec2{-(reach - 0.05), 0.0}}});
    EXPECT_GT(distance(in[1], alone[1]), 1.0);
    // Two rivals equally near player 1's spot: he takes the lower index, player 2 the other.
    const Vec2 X16 = alone[1] + Vec2{3.0, 0.0};
    const Vec2 X17 = alone[1] - Vec2{3.0, 0.0};
    ASSERT_EQ(length_squared(X16 - alone[1]), length_squared(X17 - alone[1]));
    std::vector<Vec2> tie = scene({{17, X17}, {16, X16}});
    auto shadow_of = [&](Vec2 q) { return q + unit(Vec2{-w, 0.0} - q) * 2.1; };
    EXPECT_NEAR(distance(tie[1], lerp(alone[1], shadow_of(X16), pull)), 0.0, 1e-9);
    EXPECT_NEAR(distance(tie[2], lerp(alone[2], shadow_of(X17), pull)), 0.0, 1e-9);
    // The rival keeper is never marked.
    std::vector<Vec2> keeper = scene({{11, Z2}});
    EXPECT_EQ(keeper, alone);
    // Every destination stays on the pitch.
    for (const Vec2& p : two) {
        EXPECT_LE(std::abs(p.x), w - 0.9 + EPS);
        EXPECT_LE(std::abs(p.y), 34.0 - 0.75 + EPS);
    }
}

TEST(TacticsPlan, DefenceLeansOnTheRivalsHabits) {
    // Side 1's carrier at the centre spot, no other rival to mark; side 0 at level 4
    // (full weight of the history) on its formation spots.
    auto plan_with = [](std::array<double, 3> lanes, double direct, int mentality = 1) {
        Match m = open_play(4);
        hold(m, 20, {0.0, 0.0});
        send_off_all_but(m, 1, {20});
        m.brains[1].history.lanes = lanes;
        m.brains[1].history.direct = direct;
        m.tactics[0] = mentality;
        m.brains[0].plan(m, DT);
        return m.brains[0];
    };
    const Tactics plain = plan_with({0.0, 0.0, 0.0}, 0.0);
    // Side 1 attacks −x, so the right of its attack (its widths are d·y) is the pitch's
    // −y: the block shifts that way, all by the same bias.
    const Tactics wing = plan_with({0.0, 0.0, 5.0}, 0.0);
    History habits;
    habits.lanes = {0.0, 0.0, 5.0};
    ASSERT_GT(habits.wing(), 0.1);
    EXPECT_NEAR(wing.bias, -habits.wing() * 1.0 * 34.0 * 0.29, EPS);
    // An attacking mentality (urgency 0.7) moves the whole block 0.079·0.7·w up.
    const Tactics bold = plan_with({0.0, 0.0, 0.0}, 0.0, 2);
    // Central play narrows the block; direct play drops the back rows (r < 0.6) deeper.
    const Tactics central = plan_with({0.0, 5.0, 0.0}, 0.0);
    const Tactics direct = plan_with({0.0, 0.0, 0.0}, 0.5);
    for (int i = 1; i < 11; ++i) {
        if (i == plain.press || i == plain.cover) continue;
        const size_t k = static_cast<size_t>(i);
        EXPECT_NEAR(wing.destinations[k].y - plain.destinations[k].y, wing.bias, 1e-9) << i;
        EXPECT_NEAR(wing.destinations[k].x, plain.destinations[k].x, 1e-9) << i;
        if (std::abs(plain.destinations[k].y) > 1.0) {
            EXPECT_LT(std::abs(central.destinations[k].y), std::abs(plain.destinations[k].y)) << i;
        }
        const double drop = i <= 7 ? 0.09 * 0.5 * 52.5 : 0.0;  // backs and midfielders
        EXPECT_NEAR(direct.destinations[k].x, plain.destinations[k].x - drop, 1e-9) << i;
        EXPECT_NEAR(bold.destinations[k].x, plain.destinations[k].x + 0.079 * 0.7 * 52.5, 1e-9) << i;
    }
}

// ---- The keeper's place ----

TEST(TacticsKeeper, TargetStaysWithinItsBounds) {
    for (int count : {11, 5}) {
        for (int level : {0, 4}) {
            Match m = open_play(level, count);
            m.brains[0].level = level;
            const double deep = count == 5 ? m.w - 0.83 : m.w - 1.12;
            for (double x = -m.w; x <= m.w; x += m.w / 8) {
                for (double y = -m.h; y <= m.h; y += m.h / 4) {
                    for (Vec2 vel : {Vec2{}, Vec2{-20.0, 6.0}, Vec2{-3.0, -9.0}, Vec2{15.0, 0.0}}) {
                        m.ball = {x, y};
                        m.vel = vel;
                        m.curve = 1.5;
                        m.free_time = 1.0;
                        const Vec2 t = m.brains[0].keeper_target(m, Command{});
                        EXPECT_GE(t.x, -deep - EPS);
                        EXPECT_LE(t.x, -deep + 0.074 * m.w + EPS);
                        EXPECT_LE(std::abs(t.y), m.goal - 0.32 + EPS);
                    }
                }
            }
        }
    }
}

TEST(TacticsKeeper, PlaceByTheBallsDistanceAndTheRivalsHabits) {
    // Side 0's keeper at level 2, his goal centre at (−w, 0).
    struct Case {
        const char* what;
        int count;
        Vec2 ball;
        int holder;
        Vec2 vel;
        double curve, shot_bias;
        Vec2 target;
    };
    const double deep = 52.5 - 1.12;
    const double near_danger = std::hypot(22.5, 10.0);
    const double near_forward = 0.14 * (near_danger - 0.25 * 52.5);
    const double lean = -1.0 * 0.5 * 3.66 * 0.55 * 0.76;
    const double eta = 0.36 + 0.079 * 2;  // the ball would take 0.569 s to reach him
    const Case cases[] = {
        {"a loose ball 24.6 m out",
         11,
         {-30.0, 10.0},
         -1,
         {},
         0.0,
         0.0,
         {-deep + near_forward, 10.0 * ((1.12 + near_forward) / near_danger + 0.069)}},
        {"a far ball: 3.885 m off his line, 0.32 m inside the post",
         11,
         {0.0, -34.0},
         -1,
         {},
         0.0,
         0.0,
         {-deep + 3.885, -3.66 + 0.32}},
        {"a ball on his line: the share divides by 1 and stops at 0.62",
         11,
         {-52.0, 0.5},
         -1,
         {},
         0.0,
         0.0,
         {-deep, 0.5 * 0.62}},
        {"a rival carrier who shoots to one side",
         11,
         {-30.0, 0.0},
         15,
         {},
         0.0,
         0.5,
         {-deep + 0.14 * (22.5 - 13.125), lean * ((1.12 + 0.14 * (22.5 - 13.125)) / 22.5 + 0.069)}},
        {"a curling shot read",
         11,
         {-40.0, 2.0},
         -1,
         {-20.0, -1.0},
         1.5,
         0.0,
         {-deep, (2.0 + eta * rotated(Vec2{-20.0, -1.0}, 1.5 * eta * 0.45).y) * 0.91}},
        {"five a side: 1.48 m off his line at most",
         5,
         {15.0, -10.0},
         -1,
         {},
         0.0,
         0.0,
         {-(20.0 - 0.83) + 1.48, -1.5 + 0.32}},
    };
    for (const Case& c : cases) {
        Match m = open_play(2, c.count);
        m.ball = c.ball;
        if (c.holder >= 0) hold(m, c.holder, c.ball);
        m.vel = c.vel;
        m.curve = c.curve;
        m.free_time = 0.5;
        m.brains[1].history.shot_bias = c.shot_bias;
        const Vec2 t = m.brains[0].keeper_target(m, Command{});
        EXPECT_NEAR(t.x, c.target.x, 1e-9) << c.what;
        EXPECT_NEAR(t.y, c.target.y, 1e-9) << c.what;
    }
}

TEST(TacticsKeeper, ComesOutReadsShotsAndNarrowsTheAngle) {
    Match m = open_play(2);
    Tactics& b = m.brains[0];
    const double deep = 52.5 - 1.12;
    // Asked by the person, he goes to the ball wherever it is.
    m.ball = {10.0, 5.0};
    Command out;
    out.keeper = true;
    EXPECT_EQ(b.keeper_target(m, out), m.ball);
    // A held ball within w·(0.095 + 0.008·2) = 5.83 m of his goal, whoever holds it.
    for (int holder : {15, 3}) {
        hold(m, holder, {-52.5 + 5.8, 0.5});
        EXPECT_EQ(b.keeper_target(m, Command{}), m.ball) << holder;
        hold(m, holder, {-52.5 + 5.9, 0.5});
        EXPECT_NE(b.keeper_target(m, Command{}), m.ball) << holder;
    }
    // A loose ball on the goal centre: danger 0, no division by zero.
    m.owner = -1;
    m.ball = {-52.5, 0.0};
    m.vel = {};
    Vec2 t = b.keeper_target(m, Command{});
    EXPECT_NEAR(t.x, -deep, EPS);
    EXPECT_EQ(t.y, 0.0);
    // A ball coming at goal: before 0.205 − 0.026·2 s loose he takes 0.22 of its offset,
    // afterwards he reads the shot: where it crosses his line, 0.91 of it.
    m.ball = {-40.0, 2.0};
    m.vel = {-20.0, -1.0};
    m.free_time = 0.15;
    t = b.keeper_target(m, Command{});
    EXPECT_NEAR(t.y, 2.0 * 0.22, EPS);
    m.free_time = 0.16;
    t = b.keeper_target(m, Command{});
    const double eta = clamp((-deep + 40.0) / -20.0, 0.0, 0.36 + 0.079 * 2);
    EXPECT_NEAR(t.y, (2.0 - eta) * 0.91, EPS);
    // A rival carrier: he leans toward where that rival tends to shoot.
    m.vel = {};
    hold(m, 15, {-30.0, 0.0});
    const Vec2 neutral = b.keeper_target(m, Command{});
    m.brains[1].history.shot_bias = 1.0;
    const Vec2 leaning = b.keeper_target(m, Command{});
    EXPECT_NEAR(leaning.x, neutral.x, EPS);
    EXPECT_LT(leaning.y, neutral.y);
    // Side 0 attacks +x: a shot bias of +1 is toward the pitch's +y, where side 1's keeper leans.
    hold(m, 5, {30.0, 0.0});
    const double upright = m.brains[1].keeper_target(m, Command{}).y;
    m.brains[0].history.shot_bias = 1.0;
    EXPECT_GT(m.brains[1].keeper_target(m, Command{}).y, upright);
}

}  // namespace
}  // namespace zarvo
