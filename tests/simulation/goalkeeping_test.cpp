// Goalkeeping: the area, launching a save, reading a shot, the glove-plane contact
// (reflexes, catches, parries, beaten saves), the hold and the landing after a dive.
#include "simulation/goalkeeping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double EPS = 1e-9;

// A live first half between two computer sides with nobody on the ball. The keeper of
// side 0 stands at (−51.1, 0) facing +x; side 0 defends the goal at x = −52.5.
Match open_play(int level = 2, int count = 11) {
    Match m;
    m.setup(count, 180, level, false, 0, false, 9);
    m.humans = {false, false};
    m.freeze = 0.0;
    m.banner.clear();
    m.restart_type.clear();
    m.owner = -1;
    m.last = 5;
    m.last_passer = -1;
    m.free_time = 1.0;
    m.rainy = false;
    return m;
}

// Puts the ball on a straight line at the keeper of side 0: it is at `from` now and
// moves with `vel` (height `y` throughout).
void shot_at(Match& m, Vec2 from, Vec2 vel, double y) {
    m.ball = from;
    m.vel = vel;
    m.height = y;
    m.vz = 0.0;
    m.curve = 0.0;
}

// Moves the ball one tick along its velocity and runs the glove-plane test for keeper 0.
bool cross_plane(Match& m, int keeper = 0) {
    const Vec2 prev = m.ball;
    const double old_height = m.height;
    m.ball += m.vel * DT;
    return Keeper::contact(m, keeper, prev, old_height);
}

TEST(Goalkeeping, TheAreaIsMeasuredFromTheGoalHeDefends) {
    struct Case {
        int count;
        int half;
        int player;
        Vec2 at;
        bool inside;
    };
    const Case cases[] = {
        {11, 0, 0, {-40.0, 0.0}, true},    {11, 0, 0, {-36.0, 0.0}, false}, {11, 0, 0, {-45.0, 20.1}, true},
        {11, 0, 0, {-45.0, -20.2}, false}, {11, 0, 0, {40.0, 0.0}, false},  {11, 0, 11, {40.0, 0.0}, true},
        {11, 1, 0, {40.0, 0.0}, true},     {5, 0, 0, {-14.5, 5.9}, true},   {5, 0, 0, {-13.9, 0.0}, false},
        {5, 0, 0, {-16.0, 6.1}, false},    {5, 0, 5, {15.0, 0.0}, true},
    };
    for (const Case& c : cases) {
        Match m = open_play(2, c.count);
        m.half = c.half;
        m.players[static_cast<size_t>(c.player)].p = c.at;
        EXPECT_EQ(Keeper::box(m, c.player), c.inside) << c.count << " a side, half " << c.half << ", player "
                                                      << c.player << " at " << c.at.x << ", " << c.at.y;
    }
    EXPECT_FALSE(Keeper::box(open_play(), 99));
}

TEST(Goalkeeping, LaunchSetsTheSaveAndTheDive) {
    constexpr double PARTLY = 0.07892902538029442;  // smoothstep(0.35, 1.22, 0.5)
    struct Case {
        double eta, x, y;
        double side, end, prep, hands_y, dive_dir, shift;
    };
    const Case cases[] = {
        {0.2, 1.5, 1.0, 1.0, 1.42, 0.2, 1.0, 1.0, 0.93},
        {0.2, -1.5, 1.0, 1.0, 1.42, 0.2, 1.0, -1.0, -0.93},
        {0.01, 0.0, 3.0, 0.0, 0.93, 0.06, 2.45, 1.0, 0.0},  // upright, hands no higher than 2.45
        {1.0, 0.3, 0.0, 0.0, 0.93, 0.38, 0.12, 1.0, 0.0},   // within 0.35 m: no dive at all
        {0.1, -0.5, 0.5, PARTLY, 0.93 + 0.49 * PARTLY, 0.1, 0.5, -1.0, 0.0},  // a little sideways, no shift
    };
    for (const Case& c : cases) {
        PlayerState p;
        p.v = {3.0, -2.0};
        p.face = {0.0, 1.0};
        Keeper::launch(p, -1.0, c.eta, c.x, c.y);
        ASSERT_TRUE(p.save);
        const SaveRecord& a = *p.save;
        const double side = c.side;
        const double end = c.end;
        EXPECT_NEAR(a.t, -c.eta, EPS);
        EXPECT_NEAR(a.prep, c.prep, EPS);
        EXPECT_NEAR(a.x, c.x, EPS);
        EXPECT_NEAR(a.y, c.hands_y, EPS);
        EXPECT_NEAR(a.side, side, EPS);
        EXPECT_EQ(a.result, 0);
        EXPECT_NEAR(a.end, end, EPS);
        EXPECT_NEAR(p.dive, end + c.eta, EPS);
        EXPECT_EQ(p.dive_dir, c.dive_dir);
        EXPECT_EQ(p.face, (Vec2{-1.0, 0.0}));
        EXPECT_EQ(p.v, (Vec2{}));
        EXPECT_NEAR(Keeper::shift(a), c.shift, EPS);
    }
    // A new launch replaces the running save.
    PlayerState p;
    Keeper::launch(p, 1.0, 0.2, 1.5, 1.0);
    p.save->result = 1;
    Keeper::launch(p, 1.0, 0.1, 0.0, 1.0);
    EXPECT_EQ(p.save->result, 0);
    EXPECT_NEAR(p.save->end, 0.93, EPS);
}

TEST(Goalkeeping, ADiveEndsWithTheLandingShiftTowardTheBall) {
    for (const int s : {0, 1}) {
        Match m = open_play();
        const int k = s * m.n;
        PlayerState& p = m.players[static_cast<size_t>(k)];
        const double d = m.sign_for(s);
        const Vec2 start = p.p;
        Keeper::launch(p, d, 0.0, 1.5, 1.0);  // contact now, ball 1.5 m lateral
        const double ball_y = start.y - d * 1.5;
        int ticks = 0;
        while (p.save && ticks < 200) {
            Keeper::advance(p, DT);
            ++ticks;
            if (p.save) {
                EXPECT_NEAR(p.dive, p.save->end - p.save->t, EPS);
            }
        }
        EXPECT_EQ(ticks, static_cast<int>(std::ceil(1.42 / DT - 1e-6)));  // 1.42 s after contact
        EXPECT_EQ(p.dive, 0.0);
        EXPECT_NEAR(p.p.y, start.y + sign(ball_y - start.y) * 0.93, EPS) << "side " << s;
        EXPECT_EQ(p.p.x, start.x);
    }
    // An upright save, or one within 0.57 m, does not move him.
    PlayerState p;
    Keeper::launch(p, 1.0, 0.0, 0.55, 1.0);
    for (int t = 0; t < 100; ++t) Keeper::advance(p, DT);
    EXPECT_FALSE(p.save);
    EXPECT_EQ(p.p.y, 0.0);
}

TEST(Goalkeeping, TheBallInHisHandsFollowsTheTuckTheHoldAndThePutDown) {
    Match m = open_play();
    PlayerState& p = m.players[0];
    Keeper::launch(p, 1.0, 0.2, 1.5, 1.4);
    SaveRecord a = *p.save;
    // Before and at contact: the glove-plane point.
    for (const double t : {-0.2, 0.0}) {
        a.t = t;
        const Vec3 v = Keeper::local_ball(a);
        EXPECT_NEAR(v.x, 1.5, EPS);
        EXPECT_NEAR(v.y, 1.4, EPS);
        EXPECT_NEAR(v.z, Keeper::GLOVES, EPS);
    }
    // Pulled in and tucked, low after a full dive.
    a.t = 0.345;
    Vec3 v = Keeper::local_ball(a);
    EXPECT_NEAR(v.x, 1.33, EPS);
    EXPECT_NEAR(v.y, 0.24, EPS);
    EXPECT_NEAR(v.z, 0.39, EPS);
    // Held standing, 0.93 m over.
    a.t = a.end - 0.24;
    v = Keeper::local_ball(a);
    EXPECT_NEAR(v.x, 0.93, EPS);
    EXPECT_NEAR(v.y, 1.17, EPS);
    EXPECT_NEAR(v.z, 0.34, EPS);
    // Put down on the grass in front of him.
    a.t = a.end;
    v = Keeper::local_ball(a);
    EXPECT_NEAR(v.x, 1.005, EPS);
    EXPECT_NEAR(v.y, 0.11, EPS);
    EXPECT_NEAR(v.z, 0.55, EPS);

    // carry puts that point on the pitch through the keeper frame of each side.
    for (const int s : {0, 1}) {
        Match g = open_play();
        const int k = s * g.n;
        PlayerState& q = g.players[static_cast<size_t>(k)];
        const double d = g.sign_for(s);
        Keeper::launch(q, d, 0.0, 1.5, 1.4);
        q.save->t = q.save->end - 0.24;
        Keeper::carry(g, k);
        EXPECT_NEAR(g.ball.x, q.p.x + d * 0.34, EPS);
        EXPECT_NEAR(g.ball.y, q.p.y - d * 0.93, EPS);
        EXPECT_NEAR(g.height, 1.17, EPS);
    }
    // A parried save's shorter clock keeps the blend finite.
    a.end = 0.93 - 0.21;
    a.side = 0.0;
    for (double t = 0.0; t <= a.end; t += 0.01) {
        a.t = t;
        const Vec3 w = Keeper::local_ball(a);
        EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
    }
}

TEST(Goalkeeping, ACatchRaisesItsHeightEventAndGivesHimTheBall) {
    struct Case {
        double y;
        const char* event;
    };
    for (const Case c : {Case{0.6, "low"}, Case{1.8, "high"}, Case{1.2, "catch"}, Case{0.05, "low"}}) {
        Match m = open_play();
        m.active[0] = 4;
        m.buffered = BufferedKick{3, "pass", 0.5, {1.0, 0.0}, 1000};
        PlayerState& p = m.players[0];
        Keeper::launch(p, 1.0, 0.09, 0.3, c.y);
        const int64_t seq = m.sound_seq;
        Keeper::collect(m, 0, 0.3, c.y);
        EXPECT_EQ(m.sound_event, c.event);
        EXPECT_EQ(m.sound_seq, seq + 1);
        EXPECT_EQ(m.owner, 0);
        EXPECT_EQ(m.active[0], 0);
        EXPECT_FALSE(m.buffered);
        EXPECT_FALSE(m.windup);  // the dropped kick did not start
        ASSERT_TRUE(p.save);
        EXPECT_EQ(p.save->result, 1);
        EXPECT_EQ(p.save->t, 0.0);
        EXPECT_NEAR(p.save->y, std::max(0.12, c.y), EPS);
        // The ball is in his hands at the glove plane.
        EXPECT_NEAR(m.ball.x, p.p.x + Keeper::GLOVES, EPS);
        EXPECT_NEAR(m.ball.y, p.p.y - 0.3, EPS);
        EXPECT_NEAR(m.height, p.save->y, EPS);
    }
    // Without a save in progress nothing happens.
    Match m = open_play();
    const Match before = m;
    Keeper::collect(m, 0, 0.3, 1.0);
    EXPECT_EQ(m, before);
}

TEST(Goalkeeping, AReflexSaveMeetsAnUnreadBallAtHisBody) {
    // 25 m/s at x 0.4, y 1.0, dry: stress 26.2, caught at every level; 28 m/s: 29.2,
    // parried at level 2 (limit 28.42), caught at level 4 (limit 29.84).
    struct Case {
        double speed;
        int level;
        bool rainy;
        int result;
    };
    const Case cases[] = {
        {25.0, 0, false, 1}, {25.0, 2, false, 1}, {28.0, 2, false, 2},
        {28.0, 4, false, 1}, {25.0, 0, true, 2},  {25.0, 4, true, 1},  // wet: 1.7 more
    };
    for (const Case& c : cases) {
        Match m = open_play(c.level);
        m.rainy = c.rainy;
        const PlayerState& k = m.players[0];
        shot_at(m, {k.p.x + 0.52, k.p.y - 0.4}, {-c.speed, 0.0}, 1.0);
        const int64_t seq = m.sound_seq;
        EXPECT_TRUE(cross_plane(m));
        ASSERT_TRUE(k.save);
        EXPECT_EQ(k.save->result, c.result) << c.speed << " m/s at level " << c.level;
        EXPECT_EQ(k.save->t, 0.0);
        EXPECT_EQ(m.sound_seq, seq + 1);
        EXPECT_EQ(m.sound_event, c.result == 1 ? "catch" : "parry");
        EXPECT_EQ(m.owner, c.result == 1 ? 0 : -1);
    }
    // The crossing point is found within the tick: a dropping, angled ball crossing the
    // plane halfway through it is met at its position and height at that moment.
    Match m = open_play();
    const PlayerState& k = m.players[0];
    m.ball = {k.p.x + 0.19, k.p.y - 0.6};
    m.height = 0.6;
    m.vel = {-36.0, -24.0};
    ASSERT_TRUE(Keeper::contact(m, 0, {k.p.x + 0.79, k.p.y - 0.2}, 1.4));
    ASSERT_TRUE(k.save);
    EXPECT_NEAR(k.save->x, 0.4, EPS);
    EXPECT_NEAR(k.save->y, 1.0, EPS);
}

TEST(Goalkeeping, AParrySendsTheBallSidewaysAndKeepsHimOffIt) {
    Match m = open_play();
    m.delivery = DeliveryRecord{1, "shoot", true, -30.0};
    m.receiver = 15;
    m.indirect = 17;
    m.last_passer = 18;
    m.offside = {19};
    m.buffered = BufferedKick{0, "pass", 0.5, {}, 1000};
    const PlayerState& k = m.players[0];
    shot_at(m, {k.p.x + 0.52, k.p.y - 0.4}, {-28.0, 0.0}, 1.0);
    History failed = m.brains[1].history;  // the shot counts as failed for its side
    failed.resolve("shoot", -1.0);
    ASSERT_TRUE(cross_plane(m));
    EXPECT_EQ(m.brains[1].history, failed);
    ASSERT_TRUE(k.save);
    const SaveRecord& a = *k.save;
    EXPECT_EQ(a.result, 2);
    const double side = smoothstep(0.35, 1.22, 0.4);
    EXPECT_NEAR(a.end, 0.93 + 0.49 * side - 0.21, EPS);
    EXPECT_NEAR(a.x, 0.4, EPS);
    EXPECT_NEAR(k.cool, a.end, EPS);
    EXPECT_EQ(m.owner, -1);
    EXPECT_EQ(m.last, 0);
    EXPECT_EQ(m.last_passer, -1);
    EXPECT_EQ(m.indirect, -1);
    EXPECT_FALSE(m.delivery);
    EXPECT_EQ(m.receiver, -1);
    EXPECT_TRUE(m.offside.empty());
    EXPECT_FALSE(m.buffered);
    EXPECT_NEAR(m.ball.x, k.p.x + 0.49, EPS);
    EXPECT_NEAR(m.ball.y, k.p.y - 0.4, EPS);
    EXPECT_NEAR(m.height, 1.0, EPS);
    EXPECT_NEAR(m.vel.x, 0.31 * 28.0, EPS);  // forward, out of the goal
    EXPECT_NEAR(m.vel.y, -8.4, EPS);         // toward the side the ball came in on
    EXPECT_NEAR(m.vz, 2.35, EPS);
    EXPECT_EQ(m.curve, 0.0);
    // The forward speed is limited to 2.2..10 m/s and a central ball leaves on his dive side.
    for (const double speed : {5.0, 40.0}) {
        Match g = open_play();
        PlayerState& q = g.players[0];
        Keeper::launch(q, 1.0, 0.05, -1.9, 1.0);  // a full dive to his −x side
        shot_at(g, {q.p.x + 0.52, q.p.y + 1.9}, {-speed, 0.0},
                1.0);  // the ball at x = −1.9: extent over 1.73
        ASSERT_TRUE(cross_plane(g)) << speed;
        EXPECT_EQ(q.save->result, 2);
        EXPECT_NEAR(g.vel.x, clamp(0.31 * speed, 2.2, 10.0), EPS);
        EXPECT_NEAR(g.vel.y, 8.4, EPS);
    }
    Match g = open_play();
    PlayerState& q = g.players[0];
    Keeper::launch(q, 1.0, 0.05, -0.3, 1.0);
    q.save->x = 0.05;
    shot_at(g, {q.p.x + 0.52, q.p.y - 0.05}, {-30.0, 0.0}, 1.0);
    ASSERT_TRUE(cross_plane(g));
    EXPECT_EQ(q.save->result, 2);
    EXPECT_NEAR(g.vel.y, 8.4, EPS);  // |x| ≤ 0.08: along his dive, to his −x side
}

TEST(Goalkeeping, BallsHeCannotReachPassHimOrBeatHim) {
    struct Case {
        const char* what;
        bool launched;  // a dive to (dive_x, dive_y) was launched before
        double dive_x, dive_y;
        double x, y;  // where the ball crosses the glove plane
        bool contact;
        int result;  // the save's result afterwards (−9: no save)
    };
    const Case cases[] = {
        {"unread and wide", false, 0, 0, 0.6, 1.0, false, -9},
        {"unread and high", false, 0, 0, 0.2, 1.8, false, -9},
        {"above the hands' reach", true, 0.0, 2.45, 0.0, 2.5, false, -1},
        {"hands too far from the ball", true, 1.0, 1.0, 0.0, 1.0, false, -1},
        {"high into the far corner", true, 1.5, 2.0, 1.5, 2.0, false, -1},
        {"high but not far enough", true, 1.4, 2.0, 1.4, 2.0, true, 2},
        {"too far from his body to hold", true, 1.8, 0.5, 1.8, 0.5, true, 2},
        {"beyond his body's extent", true, 2.25, 0.5, 2.25, 0.5, false, -1},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        PlayerState& k = m.players[0];
        if (c.launched) Keeper::launch(k, 1.0, 0.05, c.dive_x, c.dive_y);
        shot_at(m, {k.p.x + 0.52, k.p.y - c.x}, {-8.0, 0.0}, c.y);
        EXPECT_EQ(cross_plane(m), c.contact) << c.what;
        if (c.result == -9) {
            EXPECT_FALSE(k.save) << c.what;
        } else {
            ASSERT_TRUE(k.save) << c.what;
            EXPECT_EQ(k.save->result, c.result) << c.what;
        }
        if (!c.contact) {
            EXPECT_EQ(m.vel, (Vec2{-8.0, 0.0})) << c.what;  // the ball goes on
        }
    }
    // A resolved save meets nothing more, and a ball that does not cross the plane is no contact.
    Match m = open_play();
    PlayerState& k = m.players[0];
    Keeper::launch(k, 1.0, 0.05, 0.0, 1.0);
    k.save->result = -1;
    shot_at(m, {k.p.x + 0.52, k.p.y}, {-8.0, 0.0}, 1.0);
    EXPECT_FALSE(cross_plane(m));
    EXPECT_EQ(k.save->result, -1);
    Match g = open_play();
    shot_at(g, {g.players[0].p.x + 3.0, 0.0}, {-8.0, 0.0}, 1.0);
    EXPECT_FALSE(cross_plane(g));
    shot_at(g, {g.players[0].p.x + 0.3, 0.0}, {-8.0, 0.0}, 1.0);  // already past the plane
    EXPECT_FALSE(cross_plane(g));
    EXPECT_FALSE(g.players[0].save);
}

TEST(Goalkeeping, HeReadsAShotWithinHisWindowAndReachesAsFarAsTimeAllows) {
    // A shot 0.35 s from his glove plane: too early at level 0 (window 0.3 s), taken at
    // level 3 (0.366 s). Aimed 2.5 m wide, he reaches 0.49 + eta·reach speed.
    for (const int level : {0, 3}) {
        Match m = open_play(level);
        const PlayerState& k = m.players[0];
        const double eta = 0.35;
        shot_at(m, {k.p.x + Keeper::GLOVES + 20.0 * eta, k.p.y - 2.5}, {-20.0, 0.0}, 1.0);
        Keeper::anticipate(m, 0);
        if (level == 0) {
            EXPECT_FALSE(k.save);
            continue;
        }
        ASSERT_TRUE(k.save);
        EXPECT_NEAR(k.save->t, -eta, 1e-9);
        EXPECT_NEAR(k.save->x, 0.49 + eta * (4.08 + 0.22 * 3), 1e-9);
        EXPECT_NEAR(k.save->y, 1.0 - eta * 4.905 * eta, 1e-9);
    }
    // A rising ball's hands are capped at 1.71 + 2.2·eta, and one that would land short of
    // him is met at its rebound height (or on the grass when it is already low).
    struct Case {
        double height, vz, hands_y;
    };
    const double eta = 0.25;
    for (const Case c :
         {Case{1.0, 8.0, 2.26}, Case{0.5, -4.0, 0.11 + 0.28 * 0.9165625}, Case{0.2, -4.0, 0.12}}) {
        Match m = open_play(2);
        const PlayerState& k = m.players[0];
        shot_at(m, {k.p.x + Keeper::GLOVES + 20.0 * eta, k.p.y}, {-20.0, 0.0}, c.height);
        m.vz = c.vz;
        Keeper::anticipate(m, 0);
        ASSERT_TRUE(k.save) << c.height << " " << c.vz;
        EXPECT_NEAR(k.save->y, c.hands_y, 1e-9);
    }
    // A swerving ball is read with about half of its swerve still to come.
    for (const double curve : {2.0, -2.0}) {
        Match m = open_play(2);
        const PlayerState& k = m.players[0];
        shot_at(m, {k.p.x + Keeper::GLOVES + 20.0 * eta, k.p.y}, {-20.0, 0.0}, 1.0);
        m.curve = curve;
        Keeper::anticipate(m, 0);
        ASSERT_TRUE(k.save) << curve;
        // The velocity turned through curve·eta·0.51 rad moves the crossing to pitch
        // y = −20·sin(angle)·eta, which is lateral x = 20·sin(angle)·eta for side 0.
        EXPECT_NEAR(k.save->x, 20.0 * std::sin(curve * eta * 0.51) * eta, 1e-9) << curve;
    }
}

TEST(Goalkeeping, SomeBallsAreNeverRead) {
    struct Case {
        const char* what;
        void (*change)(Match&);
    };
    const Case cases[] = {
        {"a team-mate's back pass", [](Match& m) { m.last_passer = 4; }},
        {"before his reaction time", [](Match& m) { m.free_time = 0.1; }},
        {"an owned ball", [](Match& m) { m.owner = 15; }},
        {"a slow ball",
         [](Match& m) {
             m.vel = {-3.9, 0.0};
         }},
        {"during his cool-down", [](Match& m) { m.players[0].cool = 0.2; }},
        {"out of his area", [](Match& m) { m.players[0].p.x = -30.0; }},
        {"wider than 3.1 m", [](Match& m) { m.ball.y = m.players[0].p.y - 3.2; }},
        {"higher than 2.92 m", [](Match& m) { m.height = 3.5; }},
        {"moving away",
         [](Match& m) {
             m.vel = {20.0, 0.0};
         }},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        const PlayerState& k = m.players[0];
        shot_at(m, {k.p.x + 4.0, k.p.y}, {-20.0, 0.0}, 1.0);
        c.change(m);
        Keeper::anticipate(m, 0);
        EXPECT_FALSE(k.save) << c.what;
    }
    // A rival's pass is read.
    Match m = open_play();
    shot_at(m, {m.players[0].p.x + 4.0, 0.0}, {-20.0, 0.0}, 1.0);
    m.last_passer = 14;
    Keeper::anticipate(m, 0);
    EXPECT_TRUE(m.players[0].save);
}

}  // namespace
}  // namespace zarvo
