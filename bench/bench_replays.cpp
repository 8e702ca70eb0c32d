// The replays: the recorder's tick and the pose recorder's frame for eleven a side, the
// seek plus the blended pose of all 23 figures, and one drawn frame of a goal replay at
// 1280 × 720 (offscreen, on whatever GL the machine has: Mesa's software renderer here).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"
#include "figures/figure_builder.h"
#include "figures/figure_materials.h"
#include "scene/field.h"
#include "scene/interval.h"
#include "simulation/match.h"

using namespace zarvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double DT = 1.0 / 60;

void use_build_assets() {
    static const bool ready = [] {
        FigureBuilder::set_asset_root(ZARVO_BINARY_DIR);
        FigureMaterials::set_folder(std::string(ZARVO_BINARY_DIR) + "/assets/shaders");
        return true;
    }();
    (void)ready;
}

Match live_match() {
    Match m;
    m.setup(11, 180, 2, false, 0, false, 11);
    m.interval_enabled = true;
    m.humans = {false, false};
    for (int i = 0; i < 600; ++i) m.step(DT);
    return m;
}

// Scripted open play: the ball rolls and every player runs, so nothing stops the window.
void roll(Match& m) {
    m.freeze = 0;
    m.banner.clear();
    m.ball = m.ball + Vec2{2.0 * DT, 0.3 * DT};
    if (std::fabs(m.ball.x) > 40) m.ball.x = -m.ball.x * 0.99;  // far more than 12 m: a fresh window
    for (PlayerState& p : m.players) {
        p.v = {2.1, 0.4};
        p.p = p.p + p.v * DT;
        p.gait = std::fmod(p.gait + 1.4 * DT, 1.0);
    }
}

// The recorder's tick, every 1/60 s tick: a frame at most every 1/30 s.
void BM_RecordTick(benchmark::State& state) {
    Match m = live_match();
    Interval iv;
    ReplayGame g;
    g.sim = &m;
    for (int i = 0; i < 300; ++i) {
        roll(m);
        iv.record(g, DT);
    }
    for (auto _ : state) {
        state.PauseTiming();
        roll(m);
        state.ResumeTiming();
        iv.record(g, DT);
    }
    state.counters["frames"] = double(iv.history.size());
    state.counters["window_KiB"] = double(iv.window_bytes()) / 1024;
}
BENCHMARK(BM_RecordTick)->Unit(benchmark::kMicrosecond);

struct Scene {
    FixedPlatform device;
    Match m = live_match();
    Field f{device, ZARVO_BINARY_DIR};
    Interval iv;
    ReplayGame g;
    Scene() {
        use_build_assets();
        f.log = [](const std::string&) {};
        f.build(m, 2, {"d01c1f", "1f4fd0"});
        g.sim = &m;
        g.field = &f;
    }
};

// One pose frame of the 23 figures (a frame is taken at every call: the clock moves a step).
void BM_RecordPose(benchmark::State& state) {
    Scene s;
    for (int i = 0; i < 30; ++i) s.f.update(DT);
    double t = 0;
    for (int i = 0; i < 200; ++i) s.iv.motion.record(s.f, t += Interval::STEP, Interval::WINDOW);
    for (auto _ : state) s.iv.motion.record(s.f, t += Interval::STEP, Interval::WINDOW);
    state.counters["frames"] = double(s.iv.motion.frames.size());
    state.counters["window_KiB"] = double(s.iv.motion.bytes()) / 1024;
}
BENCHMARK(BM_RecordPose)->Unit(benchmark::kMicrosecond);

// The seek of a replay frame and the blended pose put on all 23 figures.
void BM_SeekAndApply(benchmark::State& state) {
    Scene s;
    double t = 0;
    for (int i = 0; i < 125; ++i) {
        roll(s.m);
        s.f.update(Interval::STEP);
        s.iv.motion.record(s.f, t += Interval::STEP, Interval::WINDOW);
    }
    double at = s.iv.motion.frames.front().time;
    const double end = s.iv.motion.frames.back().time;
    for (auto _ : state) {
        at += 0.0137;
        if (at > end) at = s.iv.motion.frames.front().time;
        benchmark::DoNotOptimize(s.iv.motion.seek(at));
        for (size_t i = 0; i < s.f.athletes.size(); ++i) s.iv.motion.apply_actor(s.f.athletes[i], int(i));
        if (s.f.referee) s.iv.motion.apply_actor(*s.f.referee, int(s.f.athletes.size()));
    }
}
BENCHMARK(BM_SeekAndApply)->Unit(benchmark::kMicrosecond);

// One frame of a half-time replay slot drawn at 1280 × 720, the clip sampled and posed.
void BM_ReplayFrame(benchmark::State& state) {
    use_build_assets();
    zarvo_test::OffscreenView view;
    zarvo_test::ViewOptions o;
    o.keep_pixels = false;
    if (!view.open(o)) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine* engine = view.engine.get();
    const SystemPlatform& system = view.platform;
    Node* root = view.root;
    Match m = live_match();
    auto owned = std::make_unique<Field>(system, ZARVO_BINARY_DIR);
    owned->log = [](const std::string&) {};
    Field* f = root->add_child(std::move(owned));
    f->build(m, 2, {"d01c1f", "1f4fd0"});
    Interval iv;
    ReplayGame g;
    g.sim = &m;
    g.field = f;
    m.ball = {20, 0};
    for (int i = 0; i < 250; ++i) {
        roll(m);
        iv.record(g, DT);
        f->update(DT);
        iv.record_pose(g);
    }
    m.ball = {m.w * m.sign_for(0) + 0.4, 1};
    m.last = 9;
    m.score[0] = 1;
    m.goal_pause(0);
    iv.record(g, DT);
    m.freeze = 0;
    m.interval_left = m.interval_length() - Match::HALF_OPEN - 0.01;
    iv.tick(g);
    double clock = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        clock = std::fmod(clock + DT, Match::HIGHLIGHT_TIME - 0.02);
        m.interval_left = m.interval_length() - Match::HALF_OPEN - 0.01 - clock;
        iv.tick(g);
        iv.render(g, DT);
        engine->step_frame(DT);
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.SetLabel(iv.angle);
}
BENCHMARK(BM_ReplayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
