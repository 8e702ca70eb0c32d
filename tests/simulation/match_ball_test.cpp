// Ball flight, possession and reception. The ball step is driven directly, so the
// players stand exactly where each case puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr double DT = 1.0 / 60.0;

// Live play with everybody on a row along the touch line at y = −h + 1 and the ball
// loose and still at the centre spot, last touched by player 5.
Match open_pitch(int count = 11, bool wet = false) {
    Match m;
    m.setup(count, 180, 2, false, 0, false, 3);
    while (m.freeze > 0.0) m.step(DT);
    for (int i = 0; i < 2 * m.n; ++i) {
        m.players[static_cast<size_t>(i)].p = {-m.w + 2.0 + 2.0 * i, -m.h + 1.0};
        m.players[static_cast<size_t>(i)].v = {};
    }
    m.owner = -1;
    m.last = 5;
    m.restart_type.clear();
    m.ball = {};
    m.height = 0.11;
    m.rainy = wet;
    m.free_time = 1.0;
    return m;
}

TEST(MatchBall, BouncesAndTheirEnd) {
    struct Case {
        double vz_at_contact;
        bool wet;
        double after;
    };
    const Case cases[] = {{-5.0, false, 2.45}, {-5.0, true, 1.8}, {-1.0, false, 0.0}, {-1.25, false, 0.6125}};
    for (const Case& c : cases) {
        Match m = open_pitch(11, c.wet);
        m.ball = {0.0, 10.0};
        m.height = 0.12;
        m.vz = c.vz_at_contact + 9.81 * DT;  // gravity brings it to vz_at_contact this tick
        m.vel = {5.0, 0.0};
        m.curve = 0.5;
        m.update_ball(DT);
        EXPECT_DOUBLE_EQ(m.height, 0.11);
        EXPECT_NEAR(m.vz, c.after, 1e-9) << c.vz_at_contact << " wet " << c.wet;
        EXPECT_DOUBLE_EQ(m.curve, 0.3);
    }
}

TEST(MatchBall, ARollingBallStops) {
    struct Case {
        bool wet;
        double distance;
    };
    for (const Case& c : {Case{false, 19.15}, Case{true, 24.67}}) {
        Match m = open_pitch(11, c.wet);
        m.ball = {-40.0, 5.0};
        m.vel = {10.0, 0.0};
        int ticks = 0;
        while ((m.vel.x != 0.0 || m.vel.y != 0.0) && ticks < 2000) {
            m.update_ball(DT);
            ++ticks;
        }
        EXPECT_NEAR(m.ball.x + 40.0, c.distance, 0.05) << c.wet;
        EXPECT_DOUBLE_EQ(m.height, 0.11);
        EXPECT_NEAR(m.free_time, 1.0 + ticks * DT, 1e-9);
    }
}

TEST(MatchBall, FlightDragAndSwerve) {
    Match m = open_pitch();
    m.ball = {-20.0, 10.0};
    m.height = 2.0;
    m.vel = {20.0, 0.0};
    m.vz = 3.0;
    m.curve = 0.32;
    m.update_ball(DT);
    // Turned through curve·dt, then slowed by the air drag of 0.7 m/s².
    EXPECT_NEAR(std::atan2(m.vel.y, m.vel.x), 0.32 * DT, 1e-12);
    EXPECT_NEAR(length(m.vel), 20.0 - 0.7 * DT, 1e-12);
    EXPECT_NEAR(m.vz, 3.0 - 9.81 * DT, 1e-12);
    EXPECT_NEAR(m.height, 2.0 + m.vz * DT, 1e-12);
    EXPECT_NEAR(m.ball.x, -20.0 + m.vel.x * DT, 1e-12);
    EXPECT_DOUBLE_EQ(m.curve, 0.32);  // kept while the ball is in the air
}

TEST(MatchBall, TheWoodwork) {
    struct Case {
        Vec2 at;
        double height;
        double vx;
        double back;  // the ball's x velocity after the rebound
    };
    const Case cases[] = {
        {{52.58, 3.66}, 1.0, 20.0, -13.6},  // post at 20 m/s
        {{52.58, -3.7}, 0.5, 3.0, -4.0},    // post at 3 m/s
        {{52.58, 0.5}, 2.44, 15.0, -10.2},  // crossbar
    };
    for (const Case& c : cases) {
        Match m = open_pitch();
        m.ball = c.at;
        m.height = c.height;
        m.vel = {c.vx, 1.5};
        m.vz = 0.0;
        const int64_t seq = m.sound_seq;
        m.update_ball(DT);
        EXPECT_EQ(m.sound_event, "wood");
        EXPECT_EQ(m.sound_seq, seq + 1);
        EXPECT_DOUBLE_EQ(m.ball.x, 52.5 - 0.12);
        EXPECT_NEAR(m.vel.x, c.back, 0.02) << c.vx;
        EXPECT_NEAR(
            m.vel.y,
            1.5 * (length(Vec2{c.vx, 1.5}) - (c.height < 0.2 ? 2.6 : 0.7) * DT) / length(Vec2{c.vx, 1.5}),
            1e-9);
        EXPECT_EQ(m.freeze, 0.0);  // play goes on
    }
    // High over the bar beside a post is no woodwork: the line decides.
    Match over = open_pitch();
    over.ball = {52.55, 3.6};
    over.height = 2.44 + 0.2;
    over.vel = {10.0, 0.0};
    over.update_ball(DT);
    EXPECT_NE(over.sound_event, "wood");
    EXPECT_GT(over.freeze, 0.0);
    EXPECT_EQ(over.owner, -1);
}

TEST(MatchBall, CollectionOrderReachAndLocks) {
    // Two players within reach on the same tick: the lower index takes it.
    Match two = open_pitch();
    two.players[14].p = {0.3, 0.0};
    two.players[6].p = {-0.3, 0.0};
    two.update_ball(DT);
    EXPECT_EQ(two.owner, 6);
    EXPECT_EQ(two.active[0], 6);

    // The kicker can't touch his own kick for 0.24 s of free time.
    Match own = open_pitch();
    own.players[5].p = {0.3, 0.0};
    own.free_time = 0.2;
    own.update_ball(DT);
    EXPECT_EQ(own.owner, -1);
    own.free_time = 0.24;
    own.update_ball(DT);
    EXPECT_EQ(own.owner, 5);

    // Nobody who is sent off, down, cooling down, in a save or under a high ball.
    for (int variant = 0; variant < 5; ++variant) {
        Match m = open_pitch();
        PlayerState& p = m.players[7];
        p.p = {0.3, 0.0};
        if (variant == 0) p.cards = 2;
        if (variant == 1) p.down = 1.0;
        if (variant == 2) p.cool = 0.1;
        if (variant == 3) p.save = SaveRecord{-0.5, 0.1, 0.0, 1.0, 0.0, 0, 0.93};
        if (variant == 4) {
            m.height = 1.9;
            m.vz = 1.0;
        }
        m.update_ball(DT);
        EXPECT_EQ(m.owner, -1) << variant;
    }

    // Reach: 0.69 m for anyone, 1.01 m for the pass's receiver.
    struct Case {
        double gap;
        bool is_receiver;
        bool taken;
    };
    const Case cases[] = {{0.65, false, true}, {0.75, false, false}, {0.95, true, true}, {1.05, true, false}};
    for (const Case& c : cases) {
        Match m = open_pitch();
        m.players[8].p = {0.0, c.gap};
        if (c.is_receiver) m.receiver = 8;
        m.update_ball(DT);
        EXPECT_EQ(m.owner == 8, c.taken) << c.gap << " " << c.is_receiver;
    }

    // A fast ball passing 0.5 m behind an outfielder goes by; its receiver takes it.
    for (bool is_receiver : {false, true}) {
        Match m = open_pitch();
        m.players[8].p = {0.0, 0.5};
        m.players[8].face = {0.0, 1.0};  // his back to the ball
        m.ball = {-0.2, 0.0};
        m.vel = {12.0, 0.0};
        if (is_receiver) m.receiver = 8;
        m.update_ball(DT);
        EXPECT_EQ(m.owner == 8, is_receiver);
    }
}

TEST(MatchBall, AMarkedPlayerReachingTheBallIsOffside) {
    Match m = open_pitch();
    m.players[9].p = {0.4, 0.0};
    m.offside = {9};
    m.last = 4;
    m.update_ball(DT);
    EXPECT_EQ(m.owner, -1);
    EXPECT_EQ(m.banner, "Fuera de juego");
    EXPECT_GT(m.freeze, 0.0);
    EXPECT_EQ(m.restart_side, 1);
    // An unmarked player reaching it first wipes the marks.
    Match rival = open_pitch();
    rival.players[9].p = {0.4, 0.0};
    rival.players[3].p = {-0.4, 0.0};
    rival.offside = {9};
    rival.last = 14;
    rival.update_ball(DT);
    EXPECT_EQ(rival.owner, 3);
    EXPECT_TRUE(rival.offside.empty());
}

TEST(MatchBall, AKeeperMeetsATeamMatesBackPassLikeAnOutfielder) {
    Match m = open_pitch();
    m.players[0].p = {-50.0, 0.0};
    m.ball = {-49.0, 0.0};
    m.vel = {-6.0, 0.0};
    m.last = 3;
    m.last_passer = 3;
    m.receiver = 0;
    m.update_ball(DT);
    EXPECT_EQ(m.owner, 0);
    EXPECT_FALSE(m.players[0].save.has_value());
    EXPECT_EQ(m.stats[0].passes, 1);
}

TEST(MatchBall, TheDribbleTouch) {
    Match m = open_pitch();
    PlayerState& p = m.players[4];
    p.p = {10.0, 0.0};
    p.face = {1.0, 0.0};
    p.gait = 0.34;  // no touch at this stride phase
    m.give(4);
    m.ball = {10.6, 0.3};
    for (int k = 0; k < 60; ++k) m.update_ball(DT);
    const double offset = 0.078 - 0.026 * std::cos(2.0 * std::numbers::pi * 0.34);
    EXPECT_NEAR(m.ball.x, 10.54, 1e-9);
    EXPECT_NEAR(m.ball.y, offset, 1e-9);
    EXPECT_DOUBLE_EQ(m.height, 0.11);
    EXPECT_NEAR(m.stats[0].possession, 1.0, 1e-9);
    EXPECT_NEAR(m.possession, 1.0, 1e-9);

    // A ball more than 1.42 m away is put on the spot at once.
    m.ball = {14.0, 0.0};
    m.update_ball(DT);
    EXPECT_NEAR(m.ball.x, 10.54, 1e-9);

    // As the strike nears, the ball settles 0.456 m ahead and 0.194 m to the side.
    m.windup = WindupRecord{-1, 4, "shoot", 0.5, {}, 0.0, false};
    for (int k = 0; k < 30; ++k) m.update_ball(DT);
    EXPECT_NEAR(m.ball.x, 10.456, 1e-9);
    EXPECT_NEAR(m.ball.y, 0.194, 1e-9);

    // A throw-in: the ball over the head, travelling forward as the motion runs down.
    m.windup.reset();
    m.players[4].throw_ = 0.3;
    m.update_ball(DT);
    EXPECT_DOUBLE_EQ(m.height, 1.97);
    EXPECT_NEAR(m.ball.x, 10.0, 1e-12);

    // At full stride the touch lifts the ball and pushes it out.
    m.players[4].throw_ = 0.0;
    m.players[4].v = {7.0, 0.0};
    m.players[4].gait = 0.84;
    m.update_ball(DT);
    EXPECT_NEAR(m.height, 0.11 + 0.075, 1e-12);
}

TEST(MatchBall, PossessionCountsOnlyWhileOwnedAndTheSetPieceStatusRunsOut) {
    Match m = open_pitch();
    for (int k = 0; k < 30; ++k) m.update_ball(DT);
    EXPECT_EQ(m.stats[0].possession + m.stats[1].possession, 0.0);

    m.players[15].p = {0.3, 0.0};
    m.update_ball(DT);
    ASSERT_EQ(m.owner, 15);
    m.restart_type = "Córner";
    for (int k = 0; k < 74; ++k) m.update_ball(DT);  // just under 1.25 s
    EXPECT_EQ(m.restart_type, "Córner");
    m.windup = WindupRecord{-1, 15, "cross", 0.5, {}, 0.2, false};
    m.update_ball(DT);
    EXPECT_EQ(m.restart_type, "Córner");  // not while a kick is being prepared
    m.windup.reset();
    m.update_ball(DT);
    EXPECT_EQ(m.restart_type, "");
    EXPECT_NEAR(m.stats[1].possession, 76 * DT, 1e-9);
    EXPECT_EQ(m.stats[0].possession, 0.0);

    // A keeper holding the ball after a save: possession counts and no line is tested.
    Match k = open_pitch();
    k.give(11);
    k.players[11].save = SaveRecord{0.1, 0.1, 0.0, 1.0, 0.0, 1, 0.93};
    k.ball = {53.0, 0.0};
    k.update_ball(DT);
    EXPECT_EQ(k.freeze, 0.0);
    EXPECT_EQ(k.owner, 11);
    EXPECT_NEAR(k.stats[1].possession, DT, 1e-12);

    // A dribbler who takes the ball over a line is judged like a loose ball.
    Match out = open_pitch();
    out.players[7].p = {20.0, 33.7};
    out.players[7].face = {0.0, 1.0};
    out.give(7);
    out.ball = {20.0, 34.2};
    out.update_ball(DT);
    EXPECT_GT(out.freeze, 0.0);
    EXPECT_EQ(out.banner, "Saque de banda");
    EXPECT_EQ(out.restart_side, 1);
}

TEST(MatchBall, Predictions) {
    Match m = open_pitch();
    PlayerState& q = m.players[8];
    q.p = {10.0, 5.0};
    q.v = {4.0, 0.0};
    m.ball = {0.0, 5.0};
    // dist 10 m: travel time 10 / 15.6; the lead is 0.54 of the run for a pass, 0.8 plus a
    // push toward goal for a through ball.
    const double tt = 10.0 / 15.6;
    EXPECT_NEAR(m.pass_point(8, "pass").x, 10.0 + 4.0 * tt * 0.54, 1e-12);
    EXPECT_NEAR(m.pass_point(8, "other").x, 10.0 + 4.0 * tt * 0.54, 1e-12);
    EXPECT_NEAR(m.pass_point(8, "through").x, 10.0 + 4.0 * tt * 0.8 + tt * 4.3, 1e-12);
    const Vec2 cross = m.pass_point(8, "cross");
    EXPECT_NEAR(cross.x, 10.0 + lerp(4.0 * tt * 0.54, 1.25, 0.46), 1e-12);
    EXPECT_NEAR(cross.y, 5.0 + 0.46 * -0.75, 1e-12);
    q.p = {52.0, 40.0};
    EXPECT_EQ(m.pass_point(8, "pass"), (Vec2{52.5 - 0.82, 34.0 - 0.82}));

    // Where a runner meets a loose ball, and where a side can expect it.
    m.ball = {0.0, 0.0};
    m.vel = {10.0, 0.0};
    PlayerState runner;
    runner.p = {5.0, 3.0};
    EXPECT_EQ(m.meeting_point(runner), (Vec2{5.0, 0.0}));
    runner.p = {5.0, 8.0};  // too far to be there in time: the point moves on 1.5 m
    EXPECT_EQ(m.meeting_point(runner), (Vec2{6.5, 0.0}));
    m.vel = {0.5, 0.0};
    EXPECT_EQ(m.meeting_point(runner), m.ball);
    m.give(8);
    m.players[8].v = {2.0, 1.0};
    EXPECT_EQ(m.intercept(1, 0.5), (m.ball + Vec2{1.0, 0.5}));
}

TEST(MatchBall, IncomingAndTheSettledDelivery) {
    Match m = open_pitch();
    m.receiver = 6;
    m.active[0] = 6;
    EXPECT_TRUE(m.incoming(0));
    EXPECT_FALSE(m.incoming(1));
    m.active[0] = 7;
    EXPECT_FALSE(m.incoming(0));
    m.active[0] = 6;
    m.owner = 14;
    EXPECT_FALSE(m.incoming(0));
    m.owner = -1;

    m.delivery = DeliveryRecord{0, "pass", false, -5.0};
    m.finish_delivery(true);
    EXPECT_FALSE(m.delivery.has_value());
    EXPECT_EQ(m.receiver, -1);
    m.receiver = 6;
    m.finish_delivery(true);  // nothing pending: nothing happens
    EXPECT_EQ(m.receiver, 6);
}

// The outcome that reaches the kicking side's play record.
TEST(MatchBall, DeliveryRewards) {
    struct Case {
        bool shot;
        bool success;
        double gained;  // metres toward the rival goal since the kick
        double reward;
    };
    const Case cases[] = {{false, true, 10.0, 0.54 + 10.0 / 52.5},
                          {false, true, -20.0, 0.21},
                          {false, true, 40.0, 1.0},
                          {false, false, 10.0, -1.0},
                          {true, true, 0.0, 1.0}};
    for (const Case& c : cases) {
        Match m = open_pitch();
        m.ball = {c.gained, 0.0};
        m.delivery = DeliveryRecord{0, c.shot ? "shoot" : "pass", c.shot, 0.0};
        m.finish_delivery(c.success);
        History expected;
        expected.resolve(c.shot ? "shoot" : "pass", c.reward);
        EXPECT_EQ(m.brains[0].history.risk, expected.risk) << c.gained;
    }
}

}  // namespace
}  // namespace zarvo
