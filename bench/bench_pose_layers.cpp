// CPU of the pose layers over bare skeletons (no model, no window), one core: a goal
// celebration frame (22 common layers and the hugs) and a frame with a keeper's dive, a
// slide tackle and two falls, each with the arm solver. Every iteration first puts the
// skeletons back to rest (the locomotion pose's place), which is counted too.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "figure_fixture.h"
#include "figures/arm_solver.h"
#include "figures/celebration.h"
#include "figures/contact_pose.h"
#include "simulation/match.h"
#include "simulation/referee.h"

using namespace zarvo;

namespace {

void BM_CelebrationFrame(benchmark::State& state) {
    TestHost host;
    host.match.setup(11, 120, 2, false, 0, false, 3);
    Match& g = host.match;
    for (int i = 0; i < 22; ++i) g.players[size_t(i)].p = {-20.0 + 2.0 * (i % 11), i < 11 ? -10.0 : 10.0};
    g.players[9].p = {0, -3};
    g.players[5].p = {1.5, -1.5};
    g.players[6].p = {-1.5, -4.5};
    g.goal_team = 0;
    g.last = 9;
    g.freeze = g.goal_duration();
    g.banner = "¡GOL!   1  –  0";
    Celebration c;
    c.advance(g, 0.016);
    std::vector<std::unique_ptr<PosedFigure>> figs;
    for (int i = 0; i < 22; ++i) figs.push_back(std::make_unique<PosedFigure>(host));
    for (auto& f : figs) host.players.push_back(f->a);
    c.time = 3.0f;  // both buddies hugging, the others cheering or hanging their heads
    for (auto _ : state) {
        for (auto& a : host.players) a.sk->skeleton.reset_pose();
        for (int i = 0; i < 22; ++i) c.perform(host.players[size_t(i)], i, g.side(i));
        c.embrace(host.players);
        benchmark::DoNotOptimize(host.players[9].sk->skeleton.pose_rotation(5));
    }
}
BENCHMARK(BM_CelebrationFrame);

void BM_ContactFrame(benchmark::State& state) {
    TestHost host;
    std::vector<std::unique_ptr<PosedFigure>> figs;
    for (int i = 0; i < 4; ++i) figs.push_back(std::make_unique<PosedFigure>(host));
    PlayerState keeper;
    keeper.dive_dir = 1;
    SaveRecord r;
    r.t = 0.2, r.prep = 0.3, r.x = 1.4, r.y = 0.9, r.side = 1, r.end = 1.3, r.result = 1;
    keeper.save = r;
    PlayerState trip, roll;
    trip.fall = Rules::TRIP, trip.down = 0.7;
    roll.fall = Rules::ROLL, roll.down = 0.9;
    for (auto _ : state) {
        for (auto& f : figs) f->a.sk->skeleton.reset_pose();
        ContactPose::keeper(figs[0]->a, keeper, &arm);
        ContactPose::slide(figs[1]->a, 0.3f, &arm);
        ContactPose::fall(figs[2]->a, trip, &arm);
        ContactPose::fall(figs[3]->a, roll, &arm);
        benchmark::DoNotOptimize(figs[0]->a.sk->skeleton.pose_position(0));
    }
}
BENCHMARK(BM_ContactFrame);

}  // namespace

BENCHMARK_MAIN();
