// Stoppages, restarts and goals: the stoppage itself, the line decisions, the goal
// pause and its length, and the placing of takers and rivals at a set piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double EPS = 1e-9;

// A computer match in live play, just after the first kick-off's pause.
Match live(int count = 11) {
    Match m;
    m.setup(count, 180, 2, false, 0, false, 11);
    m.humans = {false, false};
    while (m.freeze > 0.0) m.step(DT);
    return m;
}

// Everybody stands in a row along the −y touch line, far from the middle of the pitch,
// so a test can place the few players it is about.
void clear_pitch(Match& m) {
    for (size_t i = 0; i < m.players.size(); ++i) {
        m.players[i].p = {-m.w + 2.0 + 1.5 * static_cast<double>(i), -m.h + 1.0};
        m.players[i].v = {};
    }
}

// The ball loose at `at` and `height`, last touched by player `last`.
void loose_ball(Match& m, Vec2 at, double height, int last) {
    m.owner = -1;
    m.ball = at;
    m.height = height;
    m.last = last;
}

TEST(MatchRestarts, AStoppageFreezesPlayAndClearsWhatWasGoingOn) {
    Match m = live();
    m.players[20].p = {50.0, 30.0};
    m.players[20].v = {2.0, 1.0};
    const int taker = m.nearest(1, {51.5, 33.65});
    ASSERT_EQ(taker, 20);
    m.windup = WindupRecord{-1, m.owner, "pass", 0.5, {1.0, 0.0}, 0.1, false};
    m.buffered = BufferedKick{m.owner, "shoot", 0.8, {1.0, 0.0}, m.tick + 10};
    m.booking = BookingRecord{};
    m.play_on = 0.5;
    m.indirect = 3;
    m.offside = {4, 5};
    m.last_passer = 6;
    m.vel = {3.0, 1.0};
    m.vz = 2.0;
    m.brains[0].press = 7;
    m.brains[1].runner = 18;
    m.brains[1].previous = 9;
    m.ball = {52.0, 34.2};
    m.height = 0.4;
    const int64_t seq = m.sound_seq;
    const double seconds = m.seconds;

    m.stop_play("Saque de banda", 1, {51.5, 33.65});
    EXPECT_DOUBLE_EQ(m.freeze, 1.25);
    EXPECT_EQ(m.pending, "set");
    EXPECT_EQ(m.banner, "Saque de banda");
    EXPECT_EQ(m.sound_event, "stop:Saque de banda");
    EXPECT_EQ(m.sound_seq, seq + 1);
    EXPECT_NEAR(m.stoppage, 0.6, EPS);
    EXPECT_EQ(m.restart_side, 1);
    EXPECT_EQ(m.restart_at, (Vec2{51.5, 33.65}));
    EXPECT_EQ(m.owner, -1);
    EXPECT_FALSE(m.windup);
    EXPECT_FALSE(m.buffered);
    EXPECT_FALSE(m.booking);
    EXPECT_EQ(m.play_on, 0.0);
    EXPECT_EQ(m.indirect, -1);
    EXPECT_TRUE(m.offside.empty());
    EXPECT_EQ(m.last_passer, -1);
    EXPECT_EQ(m.vel, (Vec2{}));
    EXPECT_EQ(m.vz, 0.0);
    EXPECT_EQ(m.ball, (Vec2{52.0, 34.2}));  // the ball stays until the restart
    EXPECT_DOUBLE_EQ(m.height, 0.4);
    EXPECT_EQ(m.brains[0].press, -1);  // both brains plan afresh
    EXPECT_EQ(m.brains[1].runner, -1);
    EXPECT_EQ(m.brains[1].previous, -2);

    // A card shown during the stoppage ends with it.
    m.booking = BookingRecord{};

    for (int k = 0; k < 74; ++k) m.step(DT);
    EXPECT_GT(m.freeze, 0.0);
    EXPECT_EQ(m.owner, -1);
    EXPECT_EQ(m.seconds, seconds);
    m.step(DT);  // the 75th step ends the pause
    EXPECT_EQ(m.seconds, seconds);
    EXPECT_EQ(m.pending, "");
    EXPECT_FALSE(m.booking);
    EXPECT_EQ(m.owner, taker);
    EXPECT_EQ(m.active[1], taker);
    EXPECT_EQ(m.restart_type, "Saque de banda");
    EXPECT_EQ(m.ball, (Vec2{51.5, 33.65}));
    EXPECT_DOUBLE_EQ(m.height, Match::BALL_RADIUS);
    // Side 1 attacks −x in the first half: he stands 0.4 m nearer +x, facing the centre spot.
    EXPECT_NEAR(m.players[20].p.x, 51.9, EPS);
    EXPECT_NEAR(m.players[20].p.y, 33.65, EPS);
    EXPECT_EQ(m.players[20].v, (Vec2{}));
    EXPECT_NEAR(length(m.players[20].face - unit(-m.players[20].p)), 0.0, EPS);
}

TEST(MatchRestarts, AStoppageSettlesThePendingKickAndCarry) {
    struct Case {
        const char* kind;
        int restart_side;
        int kicker_side;
        double outcome;
    };
    // Only a goal (a kick-off for the other side) after the scoring side's shot is a success.
    const std::vector<Case> cases{
        {"center", 1, 0, 0.32},
        {"center", 0, 0, -0.32},
        {"set", 1, 0, -0.32},
    };
    for (const Case& c : cases) {
        Match m = live();
        m.delivery = DeliveryRecord{c.kicker_side, "shoot", true, 30.0};
        m.receiver = 9;
        m.stop_play("x", c.restart_side, {}, c.kind);
        EXPECT_FALSE(m.delivery) << c.kind;
        EXPECT_EQ(m.receiver, -1);
        EXPECT_NEAR(m.brains[static_cast<size_t>(c.kicker_side)].history.risk["shoot"], c.outcome, EPS)
            << c.kind << " " << c.restart_side;
    }

    // A dribble in progress ends as lost.
    Match m = live();
    clear_pitch(m);
    m.players[6].p = {0.0, -10.0};
    m.give(6);
    m.players[6].p = {5.0, 17.0};
    m.possession = 1.0;
    m.stop_play("Tiro libre", 1, {5.0, 17.0});
    const History& record = m.brains[0].history;
    EXPECT_EQ(record.attempts, 1);
    EXPECT_NEAR(record.lanes[2], 1.0, EPS);  // ended at y = +17, the attacker's right
    EXPECT_NEAR(record.risk.at("carry"), -0.32, EPS);
}

TEST(MatchRestarts, LivePlayEndsAtTheLines) {
    // A shot rolls into the goal: the goal counts and the shot is recorded as scored.
    Match m = live();
    m.seconds = 60.0;
    clear_pitch(m);
    loose_ball(m, {49.0, 1.0}, Match::BALL_RADIUS, 9);
    m.vel = {20.0, 0.0};
    m.free_time = 1.0;
    m.delivery = DeliveryRecord{0, "shoot", true, 49.0};
    for (int k = 0; k < 60 && m.freeze == 0.0; ++k) m.step(DT);
    EXPECT_EQ(m.banner, "¡GOL!   1  –  0");
    EXPECT_EQ(m.score, (std::array<int, 2>{1, 0}));
    EXPECT_NEAR(m.brains[0].history.risk["shoot"], 0.32, EPS);

    // A loose ball over the touch line off side 0: a throw-in for side 1.
    Match t = live();
    clear_pitch(t);
    loose_ball(t, {20.0, 33.0}, Match::BALL_RADIUS, 4);
    t.vel = {0.0, 8.0};
    t.free_time = 1.0;
    for (int k = 0; k < 60 && t.freeze == 0.0; ++k) t.step(DT);
    EXPECT_EQ(t.banner, "Saque de banda");
    EXPECT_EQ(t.restart_side, 1);
    EXPECT_NEAR(t.restart_at.y, 33.65, EPS);

    // The same lines hold for a ball at a dribbler's feet.
    struct Dribble {
        Vec2 at;
        Vec2 face;
        const char* banner;
        int side;
    };
    const std::vector<Dribble> dribbles{
        {{10.0, 33.8}, {0.0, 1.0}, "Saque de banda", 1},
        {{52.3, 0.5}, {1.0, 0.0}, "¡GOL!   1  –  0", 1},
    };
    for (const Dribble& c : dribbles) {
        Match d = live();
        clear_pitch(d);
        d.players[5].p = c.at;
        d.players[5].face = c.face;
        d.give(5);
        d.ball = c.at + c.face * 0.6;
        d.update_ball(DT);
        EXPECT_EQ(d.banner, c.banner);
        EXPECT_EQ(d.restart_side, c.side) << c.banner;
        EXPECT_EQ(d.owner, -1) << c.banner;
    }
}

TEST(MatchRestarts, AddedTimeIsCappedAtAShareOfTheHalf) {
    Match m = live();
    for (int k = 0; k < 20; ++k) m.stop_play("Tiro libre", 0, {});
    EXPECT_NEAR(m.stoppage, 9.0, EPS);  // 5 % of 180 s
}

TEST(MatchRestarts, LineDecisions) {
    struct Case {
        const char* name;
        int half;
        Vec2 ball;
        double height;
        int last;
        int indirect;
        const char* banner;
        int side;
        Vec2 spot;
        std::array<int, 2> score;
    };
    // Half 0: side 0 attacks +x. Players 0..10 are side 0, 11..21 side 1.
    const std::vector<Case> cases{
        {"touch line", 0, {52.0, 34.2}, 0.11, 3, -1, "Saque de banda", 1, {51.5, 33.65}, {0, 0}},
        {"touch line, far end",
         0,
         {-51.9, -34.2},
         0.11,
         14,
         -1,
         "Saque de banda",
         0,
         {-51.5, -33.65},
         {0, 0}},
        {"wide off the attacker", 0, {52.7, 10.0}, 0.11, 9, -1, "Saque de arco", 1, {44.625, 0.0}, {0, 0}},
        {"wide off a defender", 0, {52.7, 10.0}, 0.11, 15, -1, "Córner", 0, {52.3, 33.65}, {0, 0}},
        {"wide off a defender, −y", 0, {52.7, -10.0}, 0.11, 11, -1, "Córner", 0, {52.3, -33.65}, {0, 0}},
        {"over the bar in the middle", 0, {52.7, 0.0}, 2.4, 12, -1, "Córner", 0, {52.3, 33.65}, {0, 0}},
        {"beside the post", 0, {52.7, 3.56}, 0.11, 4, -1, "Saque de arco", 1, {44.625, 0.0}, {0, 0}},
        {"not wholly under the bar", 0, {52.7, 0.0}, 2.34, 4, -1, "Saque de arco", 1, {44.625, 0.0}, {0, 0}},
        {"far end off side 1", 0, {-52.7, 20.0}, 0.11, 19, -1, "Saque de arco", 0, {-44.625, 0.0}, {0, 0}},
        {"second half, ends swapped",
         1,
         {52.7, 5.0},
         0.11,
         19,
         -1,
         "Saque de arco",
         0,
         {44.625, 0.0},
         {0, 0}},
        {"goal", 0, {52.7, 3.5}, 2.3, 9, -1, "¡GOL!   1  –  0", 1, {0.0, 0.0}, {1, 0}},
        {"goal for side 1", 0, {-52.7, -1.0}, 0.5, 20, -1, "¡GOL!   0  –  1", 0, {0.0, 0.0}, {0, 1}},
        {"own goal", 0, {52.7, 0.0}, 0.11, 11, -1, "¡GOL!   1  –  0", 1, {0.0, 0.0}, {1, 0}},
        {"untouched indirect kick at goal",
         0,
         {52.7, 0.0},
         0.11,
         7,
         7,
         "Saque de arco",
         1,
         {44.625, 0.0},
         {0, 0}},
        {"untouched indirect kick into the own goal",
         0,
         {-52.7, -2.0},
         0.11,
         7,
         7,
         "Córner",
         1,
         {-52.3, 33.65},
         {0, 0}},
    };
    for (const Case& c : cases) {
        Match m = live();
        m.half = c.half;
        loose_ball(m, c.ball, c.height, c.last);
        m.indirect = c.indirect;
        m.judge_lines();
        EXPECT_EQ(m.banner, c.banner) << c.name;
        EXPECT_EQ(m.restart_side, c.side) << c.name;
        EXPECT_NEAR(m.restart_at.x, c.spot.x, EPS) << c.name;
        EXPECT_NEAR(m.restart_at.y, c.spot.y, EPS) << c.name;
        EXPECT_EQ(m.score, c.score) << c.name;
        EXPECT_EQ(m.pending, c.score[0] + c.score[1] > 0 ? "center" : "set") << c.name;
        EXPECT_EQ(m.indirect, -1) << c.name;
    }

    // A ball on the pitch, or just touching a line, is no decision.
    Match m = live();
    const int64_t seq = m.sound_seq;
    for (Vec2 at : {Vec2{52.61, 0.0}, Vec2{0.0, -34.11}, Vec2{52.0, 34.0}}) {
        loose_ball(m, at, 0.11, 3);
        m.judge_lines();
    }
    EXPECT_EQ(m.sound_seq, seq);
    EXPECT_EQ(m.freeze, 0.0);
}

TEST(MatchRestarts, AGoalKickIsTakenFromItsSpotByTheKeeper) {
    for (int count : {11, 5}) {
        Match m = live(count);
        clear_pitch(m);
        const int keeper = m.n;  // side 1 defends +x in the first half
        m.players[static_cast<size_t>(keeper)].p = {m.w - 1.0, 0.0};
        m.players[static_cast<size_t>(keeper + 1)].p = {0.85 * m.w + 1.0, 0.0};  // nearer the spot
        loose_ball(m, {m.w + 0.5, m.goal + 2.0}, 0.11, 1);
        m.judge_lines();
        ASSERT_EQ(m.banner, "Saque de arco");
        EXPECT_NEAR(m.restart_at.x, count == 11 ? 44.625 : 17.0, EPS);
        m.resume_play();
        EXPECT_EQ(m.owner, keeper) << count;
        EXPECT_EQ(m.restart_type, "Saque de arco");
        EXPECT_NEAR(m.players[static_cast<size_t>(keeper)].p.x, 0.85 * m.w + 0.4, EPS);
        EXPECT_EQ(m.players[static_cast<size_t>(keeper)].face, (Vec2{-1.0, 0.0}));

        // A keeper sent off takes nothing: the nearest team-mate does.
        m.players[static_cast<size_t>(keeper)].cards = 2;
        m.stop_play("Saque de arco", 1, {0.85 * m.w, 0.0});
        m.resume_play();
        EXPECT_EQ(m.owner, keeper + 1) << count;
    }
}

TEST(MatchRestarts, TheRestartNameComesFromTheLabel) {
    struct Case {
        const char* label;
        const char* restart_type;
        bool indirect;
    };
    const std::vector<Case> cases{
        {"Tiro libre", "Tiro libre", false},
        {"Tiro libre · Amarilla", "Tiro libre", false},
        {"Tiro libre · Segunda amarilla · Roja", "Tiro libre", false},
        {"Fuera de juego", "Fuera de juego", false},
        {"Simulación · Libre indirecto", "Libre indirecto", true},
        {"Simulación · Libre indirecto · Roja", "Libre indirecto", true},
    };
    for (const Case& c : cases) {
        Match m = live();
        clear_pitch(m);
        m.players[5].p = {-10.0, 6.0};
        m.stop_play(c.label, 0, {-10.0, 5.0});
        m.resume_play();
        EXPECT_EQ(m.restart_type, c.restart_type) << c.label;
        EXPECT_EQ(m.owner, 5) << c.label;
        EXPECT_EQ(m.indirect, c.indirect ? 5 : -1) << c.label;
        EXPECT_EQ(m.players[5].face, (Vec2{1.0, 0.0})) << c.label;  // straight up the pitch
    }
}

TEST(MatchRestarts, RivalsNearTheBallStepBackAndStayOnThePitch) {
    Match m = live();
    clear_pitch(m);
    m.players[5].p = {10.0, 5.5};   // the taker of side 0
    m.players[12].p = {12.0, 5.0};  // 2 m ahead of the ball
    m.players[13].p = {7.1, 5.0};   // 2.9 m behind it
    m.players[14].p = {10.0, 8.0};  // exactly 3 m away: stays
    m.players[15].p = {11.0, 5.5};  // sent off: takes no part
    m.players[15].cards = 2;
    m.players[3].p = {11.0, 3.0};  // a team-mate: stays
    m.stop_play("Tiro libre", 0, {10.0, 5.0});
    m.resume_play();
    ASSERT_EQ(m.owner, 5);
    EXPECT_NEAR(m.players[12].p.x, 9.0, EPS);  // 1 m behind the ball, 0.6 m behind the taker
    EXPECT_NEAR(m.players[5].p.x, 9.6, EPS);
    EXPECT_NEAR(m.players[5].p.y, 5.0, EPS);
    EXPECT_NEAR(m.players[13].p.x, 4.1, EPS);  // 5.9 m behind it
    EXPECT_EQ(m.players[14].p, (Vec2{10.0, 8.0}));
    EXPECT_EQ(m.players[15].p, (Vec2{11.0, 5.5}));
    EXPECT_EQ(m.players[3].p, (Vec2{11.0, 3.0}));

    // Side 1 restarts near the goal it defends: rivals are pushed toward its goal line,
    // never past it, nor is the taker put behind it.
    Match k = live();
    clear_pitch(k);
    k.players[16].p = {50.0, 20.0};
    k.players[4].p = {51.0, 21.0};
    k.players[5].p = {52.0, 18.5};
    k.stop_play("Tiro libre", 1, {52.2, 20.0});
    k.resume_play();
    ASSERT_EQ(k.owner, 16);
    for (int i : {4, 5, 16}) {
        EXPECT_NEAR(k.players[static_cast<size_t>(i)].p.x, 52.26, EPS) << i;
    }
    EXPECT_NEAR(k.players[5].p.y, 18.5, EPS);

    // At a corner the defenders near the flag are moved toward the middle of the pitch.
    Match c = live();
    clear_pitch(c);
    c.players[9].p = {50.0, 30.0};
    c.players[13].p = {51.0, 32.5};
    c.stop_play("Córner", 0, {52.3, 33.65});
    c.resume_play();
    ASSERT_EQ(c.owner, 9);
    EXPECT_NEAR(c.players[13].p.x, 48.0, EPS);
    EXPECT_NEAR(c.players[9].p.x, 51.9, EPS);
    EXPECT_NEAR(length(c.players[9].face - unit(-c.players[9].p)), 0.0, EPS);
}

TEST(MatchRestarts, AGoalPausesThenTheOtherSideKicksOff) {
    Match m = live();
    m.seconds = 30.0;
    loose_ball(m, {52.7, 1.0}, 0.5, 9);
    m.players[9].identity = 304;
    m.judge_lines();
    EXPECT_EQ(m.score, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(m.banner, "¡GOL!   1  –  0");
    EXPECT_EQ(m.banner, "\xC2\xA1GOL!   1  \xE2\x80\x93  0");
    EXPECT_EQ(m.sound_event, "stop:¡GOL!   1  –  0");
    EXPECT_EQ(m.goal_team, 0);
    EXPECT_EQ(m.goal_ordinal, 1);
    EXPECT_EQ(m.scorer_totals, (std::map<std::pair<int, int>, int>{{{0, 304}, 1}}));
    EXPECT_DOUBLE_EQ(m.freeze, Match::GOAL_TIME);
    EXPECT_EQ(m.pending, "center");

    for (int k = 0; k < 398; ++k) m.step(DT);
    EXPECT_EQ(m.pending, "center");
    m.step(DT);
    EXPECT_EQ(m.pending, "");
    EXPECT_EQ(m.owner, 21);  // side 1's kick-off taker
    EXPECT_EQ(m.banner, "Saque de centro");
    EXPECT_DOUBLE_EQ(m.freeze, 0.78);
    EXPECT_EQ(m.restart_type, "Saque de centro");

    // His second goal; a player without a person id is counted by his index.
    m.last = 9;
    m.goal_pause(0);
    EXPECT_EQ(m.goal_ordinal, 2);
    m.last = 8;
    m.goal_pause(0);
    EXPECT_EQ(m.goal_ordinal, 1);
    EXPECT_EQ(m.scorer_totals, (std::map<std::pair<int, int>, int>{{{0, 8}, 1}, {{0, 304}, 2}}));

    // An own goal is credited to the side but counts for nobody.
    m.last = 3;
    m.goal_pause(1);
    EXPECT_EQ(m.goal_team, 1);
    EXPECT_EQ(m.goal_ordinal, 0);
    EXPECT_EQ(m.scorer_totals.size(), 2u);
}

TEST(MatchRestarts, TheGoalSkipRunsTheKickOffAtOnce) {
    Match m = live();
    m.score = {0, 1};
    m.last = 15;
    m.goal_pause(1);
    EXPECT_EQ(m.banner, "¡GOL!   0  –  1");
    m.resume_play();
    EXPECT_EQ(m.owner, 10);
    EXPECT_DOUBLE_EQ(m.freeze, 0.78);
    for (int k = 0; k < 47; ++k) m.step(DT);
    EXPECT_EQ(m.freeze, 0.0);
    EXPECT_EQ(m.owner, 10);
}

TEST(MatchRestarts, LateDecisiveGoalsPauseLonger) {
    struct Case {
        int half;
        double seconds;  // of a 180 s half: 4 s a minute
        std::array<int, 2> score;
        int scorer;
        bool shootout;
        double pause;
    };
    const std::vector<Case> cases{
        {1, 172.0, {2, 2}, 0, false, 10.0},                                      // equaliser in minute 88
        {1, 172.0, {3, 2}, 0, false, 10.0},                                      // one ahead in minute 88
        {1, 172.0, {2, 3}, 1, false, 10.0}, {1, 172.0, {3, 1}, 0, false, 6.65},  // two ahead
        {1, 160.0, {1, 1}, 1, false, 10.0},                                      // minute 85
        {1, 156.0, {1, 0}, 0, false, 6.65},                                      // minute 84
        {1, 400.0, {1, 0}, 0, false, 10.0},                                      // deep in added time
        {0, 179.0, {1, 1}, 1, false, 6.65},                                      // first half
        {2, 59.0, {1, 1}, 1, false, 6.65},                                       // first half of extra time
        {3, 40.0, {2, 2}, 0, false, 10.0},                                       // minute 115
        {3, 36.0, {2, 2}, 0, false, 6.65},                                       // minute 114
        {3, 40.0, {2, 2}, 0, true, 6.65},                                        // the shoot-out
    };
    for (const Case& c : cases) {
        Match m = live();
        m.half = c.half;
        m.seconds = c.seconds;
        m.score = c.score;
        m.shootout = c.shootout;
        m.last = c.scorer * m.n + 5;
        m.goal_pause(c.scorer);
        EXPECT_DOUBLE_EQ(m.freeze, c.pause) << c.half << " " << c.seconds;
        EXPECT_EQ(m.goal_duration(), c.pause);
        EXPECT_EQ(m.dramatic_goal(), c.pause == 10.0);
    }
    EXPECT_FALSE(live().dramatic_goal());  // no goal yet
}

TEST(MatchRestarts, AnIndirectKickCountsOnceSomebodyElseTouchesIt) {
    Match m = live();
    clear_pitch(m);
    m.players[7].p = {30.0, 1.0};
    m.stop_play("Simulación · Libre indirecto", 0, {30.0, 0.0});
    m.resume_play();
    ASSERT_EQ(m.indirect, 7);
    m.give(8);  // a team-mate takes it on the way
    EXPECT_EQ(m.indirect, -1);
    loose_ball(m, {52.7, 0.0}, 0.11, 8);
    m.judge_lines();
    EXPECT_EQ(m.score, (std::array<int, 2>{1, 0}));
}

TEST(MatchRestarts, OffsideGivesADirectFreeKickToTheOtherSide) {
    Match m = live();
    clear_pitch(m);
    m.players[18].p = {20.0, 1.0};
    loose_ball(m, {20.0, 0.0}, 0.11, 6);
    m.offside = {9};
    m.offside_stop();
    EXPECT_EQ(m.banner, "Fuera de juego");
    EXPECT_EQ(m.restart_side, 1);
    EXPECT_EQ(m.restart_at, (Vec2{20.0, 0.0}));
    EXPECT_EQ(m.pending, "set");
    m.resume_play();
    EXPECT_EQ(m.owner, 18);
    EXPECT_EQ(m.indirect, -1);
    loose_ball(m, {-52.7, 0.0}, 0.11, 18);  // struck straight into the goal
    m.judge_lines();
    EXPECT_EQ(m.score, (std::array<int, 2>{0, 1}));
}

TEST(MatchRestarts, OtherKindsRunTheirRestart) {
    Match m = live();
    m.stop_play("Penal", 1, {}, "pen");
    m.resume_play();
    EXPECT_TRUE(m.penalty);
    EXPECT_EQ(m.pen_side, 1);
    EXPECT_EQ(m.pending, "");

    Match e = live();
    e.stop_play("Penal fallado", 0, {}, "end");
    e.resume_play();
    EXPECT_TRUE(e.finished);

    // An empty kind lets play go on; a garbled side is read as side 0.
    Match q = live();
    const Match before = q;
    q.resume_play();
    EXPECT_EQ(q.owner, before.owner);
    q.stop_play("Tiro libre", 7, {0.0, 3.0});
    q.resume_play();
    ASSERT_GE(q.owner, 0);
    EXPECT_EQ(q.side(q.owner), 0);
}

}  // namespace
}  // namespace zarvo
