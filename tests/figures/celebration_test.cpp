// The goal celebration's choreography on hand-built match states, without a window.
#include "figures/celebration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "figure_fixture.h"
#include "figures/locomotion.h"
#include "figures/skeleton_table.h"
#include "simulation/match.h"

namespace zarvo {
namespace {

using C = Celebration;

// A match in its goal pause, every player of both sides parked far from the scorer.
Match goal_state(int n = 11, int scorer = 9) {
    Match g;
    g.setup(n, 120, 2, false, 0, false, 3);
    for (int i = 0; i < 2 * n; ++i) {
        PlayerState& p = g.players[size_t(i)];
        p.p = {-float(g.w) + 2 + 1.5 * (i % n), float(g.h) - 2};  // along the far touch line
        p.v = {0, 0};
        p.face = {1, 0};
        p.cards = 0;
        p.down = 0;
    }
    g.players[size_t(scorer)].p = {0, -20};
    g.goal_team = 0;
    g.last = scorer;
    g.goal_ordinal = 1;
    g.freeze = g.goal_duration();
    g.banner = "¡GOL!   1  –  0";
    return g;
}

Vec2f final_of(const Celebration& c, const Match& g) {
    const CelebrationPath& p = c.trajectories[size_t(c.scorer)];
    const Vec2 at = g.players[size_t(c.scorer)].p;
    return {float(at.x) + p.drift.x + p.run.x, float(at.y) + p.drift.y + p.run.y};
}

TEST(Choreography, TheStyleOfPersonClubAndGoal) {
    struct Case {
        int64_t person;
        int club, ordinal;
        int style, ending;
        float strong, tempo;
    } cases[] = {
        {10, 0, 1, C::SKY, C::SWAY, -1, 1.039f},   {10, 0, 2, C::DANCE, C::SWAY, -1, 1.039f},
        {10, 0, 3, C::LEAP, C::SWAY, -1, 1.039f},  {10, 0, 9, C::SKY, C::SWAY, -1, 1.039f},
        {0, 0, 1, C::DANCE, C::SWAY, -1, 0.947f},  {0, 0, 2, C::FISTS, C::SWAY, -1, 0.947f},
        {25, 7, 1, C::CROWD, C::HEART, 1, 1.039f},
    };
    for (const Case& k : cases) {
        Celebration c;
        c.select_style(k.person, k.club, k.ordinal);
        EXPECT_EQ(c.style, k.style) << k.person << " " << k.ordinal;
        EXPECT_EQ(c.ending, k.ending) << k.person;
        EXPECT_EQ(c.strong, k.strong) << k.person;
        EXPECT_NEAR(c.tempo, k.tempo, 1e-5) << k.person;
    }
    // Team 100 uses row 4; every repertoire holds all eight styles.
    Celebration c;
    c.select_style(3, 100, 1);
    EXPECT_EQ(c.ending, C::SALUTE);
    for (int64_t person : {0, 7, 123456, -5}) {
        int seen = 0;
        for (int o = 1; o <= 8; ++o) {
            c.select_style(person, 100, o);
            seen |= 1 << c.style;
        }
        EXPECT_EQ(seen, 255) << person;
    }
}

TEST(Choreography, BuddiesArriveAndTheHuddleForms) {
    Match g = goal_state();
    g.players[5].p = {1.5, -18.5};
    g.players[6].p = {-1.2, -21.5};
    Celebration c;
    c.advance(g, 0.016);
    ASSERT_EQ(c.scorer, 9);
    EXPECT_EQ(c.team, 0);
    ASSERT_EQ(c.buddies.size(), 2u);
    EXPECT_NEAR(c.trajectories[size_t(c.buddies[0])].arrival, 2.32f, 1e-5);
    EXPECT_NEAR(c.trajectories[size_t(c.buddies[1])].arrival, 2.84f, 1e-5);
    EXPECT_NEAR(c.huddle_at, 2.84f, 1e-5);
    c.time = 3.61f;
    EXPECT_NEAR(c.group_time(), 0, 1e-5);
    EXPECT_NEAR(c.camera_yaw, c.goal_yaw - 0.28f, 1e-6);
    // The two buddies end at opposite sides.
    EXPECT_EQ(c.trajectories[size_t(c.buddies[0])].side, -c.trajectories[size_t(c.buddies[1])].side);

    // A second buddy who only arrives at 6.4 s of a 6.65 s pause leaves the huddle at the first's arrival.
    Match late = goal_state();
    late.players[5].p = {1.5, -18.5};
    late.players[6].p = {-40.86, -20};
    Celebration d;
    d.advance(late, 0.016);
    ASSERT_EQ(d.buddies.size(), 2u);
    EXPECT_NEAR(d.trajectories[6].arrival, 6.4f, 0.02f);
    EXPECT_GT(d.trajectories[6].arrival, 6.3f);
    EXPECT_NEAR(d.huddle_at, d.trajectories[5].arrival, 1e-6);
}

TEST(Choreography, TheEndPointMovesTowardFarBuddies) {
    struct Case {
        float away, moved;
    } cases[] = {{20, 4}, {9, 0}, {13, 2}};
    for (const Case& k : cases) {
        Match g = goal_state();
        const Vec2f base{0.34f, -20};  // facing +x: the end point 0.34 m ahead
        g.players[5].p = {base.x + k.away, base.y};
        g.players[6].p = {base.x + k.away + 0.5, base.y + 1};
        Celebration c;
        c.advance(g, 0.016);
        const Vec2f f = final_of(c, g);
        EXPECT_NEAR(std::hypot(f.x - base.x, f.y - base.y), k.moved, 1e-3) << k.away;
    }
}

TEST(Choreography, OwnGoalsShootOutsAndMissingScorers) {
    // An own goal: the scoring side's outfield player nearest the ball, first goal's style.
    Match g = goal_state();
    g.last = 15;
    g.goal_ordinal = 0;
    g.ball = {10, 10};
    g.players[3].p = {9, 9};
    Celebration c;
    c.advance(g, 0.016);
    EXPECT_EQ(c.scorer, 3);
    Celebration first;
    first.select_style(g.players[3].identity.value_or(3), g.club_ids[0], 1);
    EXPECT_EQ(c.style, first.style);
    // A shoot-out goal, and the end of the pause.
    Match pen = goal_state();
    pen.banner = "¡Gol de penal!";
    Celebration d;
    d.advance(pen, 0.016);
    EXPECT_EQ(d.scorer, -1);
    c.advance(pen, 0.016);
    EXPECT_EQ(c.scorer, -1);
    // A goal banner without a side or a toucher (a mirror showing it): nothing starts.
    Match none = goal_state();
    none.goal_team = -1;
    none.last = -1;
    Celebration e;
    e.advance(none, 0.016);
    EXPECT_EQ(e.scorer, -1);
    EXPECT_TRUE(e.trajectories.empty());
}

TEST(Choreography, FiveASideWithTwoSentOff) {
    Match g = goal_state(5, 2);
    g.players[1].cards = 2;
    g.players[3].cards = 2;
    g.players[4].p = {6, -20};  // straight ahead
    Celebration c;
    c.advance(g, 0.016);
    ASSERT_EQ(c.buddies.size(), 1u);
    EXPECT_EQ(c.buddies[0], 4);
    EXPECT_EQ(c.trajectories[4].side, 1);  // comes to his left
    const float start_yaw = std::atan2(1.0f, 0.0f);
    EXPECT_NEAR(std::fabs(c.goal_yaw - start_yaw), 1.16f, 1e-4);
}

TEST(Choreography, TheClockJumpsOrEases) {
    Match g = goal_state();
    Celebration c;
    c.advance(g, 0.016);
    EXPECT_NEAR(c.time, 0.52f * 0.016f, 1e-6);  // started at 0, then one eased frame
    g.freeze -= 0.2;  // 0.2 s of lag: jump
    c.advance(g, 0.016);
    EXPECT_NEAR(c.time, 0.2f, 1e-5);
    g.freeze -= 0.1;  // 0.1 s: ease
    c.advance(g, 0.016);
    EXPECT_NEAR(c.time, 0.52f * (0.2f + 0.016f) + 0.48f * 0.3f, 1e-5);
    EXPECT_LT(c.time, 0.3f);
    // Never backward while close.
    const float before = c.time;
    c.advance(g, 0);
    EXPECT_GE(c.time, before);
}

TEST(Choreography, PulseAndHop) {
    EXPECT_EQ(C::pulse(0.1f, 0.2f, 0.5f, 1), 0);
    EXPECT_EQ(C::pulse(0.5f, 0.2f, 0.5f, 1), 1);
    EXPECT_EQ(C::pulse(1.2f, 0.2f, 0.5f, 1), 0);
    EXPECT_EQ(C::pulse(0.3f, 0.3f, 0.3f, 0.3f), 0);  // edges that meet: a step, no NaN
    Celebration c;
    c.style = C::LEAP;
    struct Case {
        float t, h;
    } cases[] = {{0, 0}, {0.69f, 0}, {0.94f, 0.3066f}, {1.19f, 0}, {2, 0}};
    for (const Case& k : cases) {
        c.time = k.t;
        EXPECT_NEAR(c.jump_height(), k.h, 1e-4) << k.t;
    }
    c.style = C::SKY;
    c.time = 0.94f;
    EXPECT_EQ(c.jump_height(), 0);
}

TEST(Choreography, PlacementAlongThePaths) {
    Match g = goal_state();
    g.players[9].v = {4, 3};
    g.players[5].p = {1.5, -18.5};
    g.players[6].p = {-1.2, -21.5};
    Celebration c;
    c.advance(g, 0.016);
    TestHost host;
    PosedFigure fig(host);
    // The buddy reaches his slot beside the scorer at his arrival and stops there.
    const int b = c.buddies[0];
    c.time = c.trajectories[size_t(b)].arrival;
    const float speed = c.move_actor(fig.a, g.players[size_t(b)], b, 0.016);
    EXPECT_NEAR(speed, 0, 1e-4);
    const Vec2f f = final_of(c, g);
    const Vec3 at = fig.a.root->position;
    EXPECT_NEAR(std::hypot(at.x - f.x, at.z - f.y), std::hypot(0.424f, 0.074f), 1e-3);
    // The scorer coasts from his velocity: 5 m/s at the start, 0 from 0.58 s.
    c.time = 0;
    EXPECT_NEAR(c.move_actor(fig.a, g.players[9], 9, 0.016), 5.0f, 1e-3);
    // A player without a path is left to the match.
    EXPECT_NEAR(c.move_actor(fig.a, g.players[8], 99, 0.016), 0, 1e-6);
    EXPECT_EQ(c.gaze(99).x, 0);
    // Equal distances go to the lower index.
    Match tie = goal_state();
    tie.players[4].p = {0.34, -18};
    tie.players[7].p = {0.34, -22};
    tie.players[2].p = {0.34, -22};
    Celebration t;
    t.advance(tie, 0.016);
    ASSERT_EQ(t.buddies.size(), 2u);
    EXPECT_EQ(t.buddies[0], 2);
    EXPECT_EQ(t.buddies[1], 4);
}

float wrapped(float a) {
    return std::remainder(a, 6.2831853f);
}

float yaw_of_root(const Node3D& n) {
    return n.rotation.to_euler().y;
}

// The y angle of the rotation `from`⁻¹ × `to`: how much further `to` turns about the vertical.
float extra_yaw(Quat from, Quat to) {
    return (from.conjugate() * to).normalized().to_euler().y;
}

TEST(Choreography, RunInsBankIntoTheirTurnsAndTurnTheNeck) {
    // Two team-mates come from behind the scorer (at (0, −20), running toward +x, whose left
    // is −y) and bow out to his sides while he turns to them; a third stands off and stays
    // facing the match's way.
    struct Case {
        const char* who;
        Vec2 from;
        bool turns;  // his path curves (or he turns on the spot toward the scorer)
    } cases[] = {
        {"buddy from behind on the right", {-5, -17}, true},
        {"buddy from behind on the left", {-9, -21.5}, true},
        {"the scorer turning to his buddies", {0, -20}, true},
        {"a team-mate standing off", {-12, -8}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.who);
        Match g = goal_state();
        g.players[9].v = {3, 0};
        g.players[5].p = {-5, -17};
        g.players[6].p = {-9, -21.5};
        g.players[4].p = {-12, -8};
        Celebration c;
        c.advance(g, 0.016);
        ASSERT_EQ(c.buddies.size(), 2u);
        int i = 4;
        for (int j : {5, 6, 9})
            if (g.players[size_t(j)].p.x == k.from.x && g.players[size_t(j)].p.y == k.from.y) i = j;
        const PlayerState& p = g.players[size_t(i)];
        TestHost host;
        PosedFigure fig(host), flat(host);  // `flat` sees no turn, as if its yaw were always overwritten
        const float start = std::atan2(float(p.face.x), float(p.face.y));
        for (PosedFigure* f : {&fig, &flat}) {
            f->a.root->rotation = Quat::axis_angle({0, 1, 0}, start);
            f->a.yaw = start;
        }
        const double dt = 1.0 / 60;
        float bank = 0, before = start, most_turn = 0, most_stride = 0, most_neck = 0;
        for (int frame = 1; frame <= 200; ++frame) {
            c.time = float(frame * dt);
            const float speed = c.move_actor(fig.a, p, i, dt);
            c.move_actor(flat.a, p, i, dt);
            flat.a.yaw = yaw_of_root(*flat.a.root);
            for (PosedFigure* f : {&fig, &flat}) {
                f->a.sk->skeleton.reset_pose();  // as the packaged clips, which key every bone
                Locomotion::pose(f->a, host, speed, dt, 0, 0);
            }
            // The turn rate as seen from the root, and the bank it leads to (as in play).
            const float now = yaw_of_root(*fig.a.root);
            const float turn = std::clamp(wrapped(now - before) / float(dt), -6.0f, 6.0f);
            before = now;
            bank += (-0.043f * turn * std::min(speed / 5, 1.0f) - bank) * std::min(1.0f, float(8 * dt));
            ASSERT_NEAR(fig.a.stride, bank, 1e-3) << "frame " << frame;
            ASSERT_NEAR(flat.a.stride, 0, 1e-6);
            // The neck turns 0.041 rad per rad/s of turn further than without the turn.
            const float neck = extra_yaw(flat.a.sk->skeleton.pose_rotation(bones::NECK),
                                         fig.a.sk->skeleton.pose_rotation(bones::NECK));
            EXPECT_NEAR(neck, 0.041f * turn, 0.004f + 0.15f * std::fabs(0.041f * turn)) << "frame " << frame;
            if (std::fabs(turn) > std::fabs(most_turn)) most_turn = turn;
            most_stride = std::max(most_stride, float(std::fabs(fig.a.stride)));
            most_neck = std::max(most_neck, std::fabs(neck));
        }
        std::printf("%s: turn up to %.2f rad/s, bank %.3f rad, neck %.3f rad\n", k.who, most_turn, most_stride,
                    most_neck);
        if (k.turns) {
            EXPECT_GT(std::fabs(most_turn), 0.3f);
            EXPECT_GT(most_stride, 0.005f);
            EXPECT_GT(most_neck, 0.01f);
        } else {
            EXPECT_LT(most_stride, 1e-4f);
            EXPECT_LT(most_neck, 1e-4f);
        }
    }
}

}  // namespace
}  // namespace zarvo
