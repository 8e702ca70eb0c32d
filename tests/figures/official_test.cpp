// The referee figure on hand-built match states: the booking's timeline, the walk-in, the
// close-up side and the gesture priorities.
#include "figures/official.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh.h"
#include "figure_fixture.h"
#include "figures/figure_host.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {
namespace {

class Referee : public ::testing::Test {
  protected:
    void SetUp() override {
        host.match.setup(11, 120, 2, false, 0, false, 3);
        PosedFigure fig(host);
        host.official = fig.a;
        ref().root->position = {0, 0, 0};
        official.build(host);
        for (auto& p : host.match.players) p.p = {40, 30};  // out of the way
    }
    ActorRecord& ref() { return *host.official; }
    Match& g() { return host.match; }
    // A booking of player 5 standing 3 m in front of the referee, `elapsed` seconds in.
    void book(int mode, int gesture, double draw, double span, double length, double at) {
        BookingRecord b;
        b.id = 5;
        b.mode = mode;
        b.gesture = gesture;
        b.draw = draw;
        b.span = span;
        b.length = length;
        g().booking = b;
        g().freeze = length - at;
        g().players[5].p = {0, 3};
    }
    // Frames from `from` to `to` seconds of the booking; calls `probe` after each.
    template <class F>
    void run(double from, double to, F probe, double dt = 1 / 120.0) {
        for (double t = from; t < to; t += dt) {
            g().freeze = g().booking->length - t;
            official.follow(host, dt);
            probe(t);
        }
    }
    // The first and last booking time at which `on` held.
    template <class F>
    std::pair<double, double> span_of(double length, F on) {
        double first = -1, last = -1;
        run(0, length, [&](double t) {
            if (on()) {
                if (first < 0) first = t;
                last = t;
            }
        });
        return {first, last};
    }
    TestHost host;
    Official official;
};

TEST_F(Referee, ACautionsTimeline) {
    book(Rules::CAUTION, Rules::CHEST, 0.83, 2.48, 3.5, 0);
    const double step = 2 / 120.0;
    const auto close = span_of(3.5, [&] { return official.close_up; });
    EXPECT_NEAR(close.first, 0.59, step);
    EXPECT_NEAR(close.second, 3.33, step);
    official.cycle = -1;
    const auto card = span_of(3.5, [&] { return official.card->visible; });
    EXPECT_NEAR(card.first, 1.222, step);
    EXPECT_NEAR(card.second, 3.117, step);
    official.cycle = -1;
    const auto raised = span_of(3.5, [&] { return official.raised > 0.9999f; });
    EXPECT_NEAR(raised.first, 1.983, 0.02);
    EXPECT_NEAR(raised.second, 2.516, 0.02);
    official.cycle = -1;
    run(0, 3.5, [&](double) {
        EXPECT_EQ(official.stage, 1);
        if (official.card->visible) {
            EXPECT_EQ(official.card->material_override, official.yellow);
        }
    });
    // Between bookings the clock keeps its last value.
    const double kept = official.elapsed;
    g().freeze = 0;
    official.follow(host, 1 / 60.0);
    EXPECT_EQ(official.elapsed, kept);
    EXPECT_EQ(official.stage, 0);
    EXPECT_FALSE(official.card->visible);
    EXPECT_FALSE(official.close_up);
}

TEST_F(Referee, ASecondYellowsRedPhase) {
    book(Rules::SECOND_YELLOW, Rules::CHEST, 0.83, 2.48, 5.88, 0);
    const double step = 2 / 120.0;
    double red_from = -1;
    run(0, 5.88, [&](double t) {
        if (official.card->visible && official.card->material_override == official.red && red_from < 0) red_from = t;
    });
    EXPECT_NEAR(red_from, 3.686, step);
    official.cycle = -1;
    const auto yellow = span_of(3.31, [&] { return official.card->visible; });
    EXPECT_NEAR(yellow.first, 1.222, step);
    EXPECT_NEAR(yellow.second, 3.117, step);
    official.cycle = -1;
    double stage2 = -1;
    run(0, 5.88, [&](double t) {
        if (official.stage == 2 && stage2 < 0) stage2 = t;
    });
    EXPECT_NEAR(stage2, 3.31, step);
    // The free hand points from 4.476 s to 5.683 s, fully from 4.976 s to 5.274 s.
    official.cycle = -1;
    const auto pointing = span_of(5.88, [&] { return official.point > 0 && official.stage == 2; });
    EXPECT_NEAR(pointing.first, 4.476, step);
    EXPECT_NEAR(pointing.second, 5.683, step);
    official.cycle = -1;
    const auto full = span_of(5.88, [&] { return official.point > 0.9999f && official.stage == 2; });
    EXPECT_NEAR(full.first, 4.976, 0.02);
    EXPECT_NEAR(full.second, 5.274, 0.02);
}

TEST_F(Referee, TheWalkInStopsShortOfTheOffender) {
    book(Rules::CAUTION, Rules::HIP, 0.83, 2.48, 3.5, 0);
    g().players[5].p = {6, 8};
    float nearest = 100;
    run(0, 3.5, [&](double) {
        nearest = std::min(nearest, std::hypot(ref().root->position.x - 6, ref().root->position.z - 8));
    });
    EXPECT_GE(nearest, 2.05f - 1e-4f);
    EXPECT_LT(nearest, 9.0f);  // he did walk
    // Within 2.05 m he only turns to face the offender.
    official.cycle = -1;
    ref().root->position = {5, 0, 7};
    run(0, 1, [&](double) {
        EXPECT_EQ(ref().root->position, (Vec3{5, 0, 7}));
        EXPECT_EQ(ref().pace, 0);
    });
    const Vec3 f = ref().root->rotation.rotate({0, 0, 1});
    EXPECT_GT(dot(f, normalized(Vec3{1, 0, 1})), 0.99f);
}

TEST_F(Referee, TheCloseUpSideAvoidsACrowd) {
    struct Case {
        int gesture;
        int crowd;  // players put in the probe of side +1 (1) or −1 (−1), none (0)
        float side;
    } cases[] = {{Rules::CHEST, 0, 1}, {Rules::HIP, 0, 1}, {Rules::EXPLAIN, 0, -1}, {Rules::DIVE, 0, -1},
                 {Rules::CHEST, 1, -1}, {Rules::EXPLAIN, -1, 1}};
    for (const Case& k : cases) {
        for (auto& p : g().players) p.p = {40, 30};
        book(Rules::CAUTION, k.gesture, 0.83, 2.48, 3.5, 0.1);
        // Facing the offender at (0, 3), the referee's left is +x.
        if (k.crowd != 0) g().players[7].p = {0.47 * 1.5 * k.crowd, 1.5};
        official.cycle = -1;
        official.follow(host, 1 / 60.0);
        EXPECT_EQ(official.side, k.side) << k.gesture << " " << k.crowd;
    }
    // On the offender's own spot the referee's facing gives the probe; nothing breaks.
    g().players[5].p = {0, 0};
    EXPECT_GE(Official::obstruction(g(), ref(), 1, {0, 0}), 1);
}

TEST_F(Referee, BookingBeforePlayOnBeforeFoulCall) {
    // Which wrists sit on the gesture's targets (chest frame).
    auto arms = [&](Vec3 left, Vec3 right) {
        const Skeleton& sk = ref().sk->skeleton;
        auto at = [&](int side, Vec3 w) {
            const Vec3 p = sk.global_pose(bones::CHEST).inverse().xform(sk.global_pose(bones::ARMS[size_t(side)] + 2).origin);
            return distance(p, w) < 1e-3f;
        };
        return std::pair{at(0, left), at(1, right)};
    };
    const Vec3 call{0.54f, 0.13f, 0.39f}, wide{0.59f, -0.041f, 0.23f}, wide_r{-0.59f, -0.041f, 0.23f};
    g().booking.reset();
    g().freeze = 0.8;
    g().banner = "Tiro libre";
    official.follow(host, 1 / 60.0);
    EXPECT_EQ(arms(call, wide_r), std::make_pair(true, false));  // the foul call: left arm only
    g().play_on = 0.6;
    official.follow(host, 1 / 60.0);
    EXPECT_EQ(arms(wide, wide_r), std::make_pair(true, true));  // advantage: both arms
    EXPECT_EQ(official.stage, 0);
    book(Rules::CAUTION, Rules::CHEST, 0.83, 2.48, 3.5, 2.2);
    g().banner = "Tiro libre";
    official.follow(host, 1 / 60.0);
    EXPECT_EQ(official.stage, 1);  // the card gesture
    EXPECT_TRUE(official.card->visible);
    // A booking of nobody in the match is not shown; a zero span shows no card.
    g().booking->id = 40;
    official.follow(host, 1 / 60.0);
    EXPECT_EQ(official.stage, 0);
    book(Rules::CAUTION, Rules::CHEST, 0.0, 0.0, 0.3, 0.1);
    official.follow(host, 1 / 60.0);
    EXPECT_EQ(official.stage, 1);
    EXPECT_FALSE(official.card->visible);
    EXPECT_TRUE(std::isfinite(ref().sk->skeleton.pose_rotation(bones::ARMS[1]).w));
}

}  // namespace
}  // namespace zarvo
