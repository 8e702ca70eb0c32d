// The team brain: re-planning, pressing, the shape, marking, the keeper's place,
// challenges, the pass choice and the carrier's decisions.
#include "simulation/tactics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double EPS = 1e-9;

PlayerState& at(Match& m, int i) {
    return m.players[static_cast<size_t>(i)];
}

// Open play between two computer sides at difficulty `level`, side 0 attacking +x;
// everybody stands still on his formation spot and nobody has the ball.
Match open_play(int level = 2, int count = 11) {
    Match m;
    m.setup(count, 180, level, false, 0, false, 21);
    m.humans = {false, false};
    m.restart_type.clear();
    m.freeze = 0.0;
    m.owner = -1;
    for (PlayerState& p : m.players) {
        p.p = p.home;
        p.v = {};
    }
    m.possession = 1.0;
    return m;
}

// Player i has the ball at `where` (without the hand-over's bookkeeping).
void hold(Match& m, int i, Vec2 where) {
    at(m, i).p = where;
    m.ball = where;
    m.owner = i;
    m.last = i;
}

// Sends off every outfield player of side s except those listed.
void send_off_all_but(Match& m, int s, std::initializer_list<int> keep) {
    for (int i = s * m.n + 1; i < s * m.n + m.n; ++i) {
        bool kept = false;
        for (int k : keep) kept = kept || k == i;
        if (!kept) at(m, i).cards = 2;
    }
}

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
