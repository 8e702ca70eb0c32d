// The match scene: frame time of a full eleven-a-side broadcast view (22 players and the
// referee) at 1280 × 720 at each graphics level and in the compact profile, with draw
// calls and triangles; the CPU time of the frame update; and the slowest task of the
// build plan and the stand tasks of the heaviest venue against the paced loader's 5.2 ms
// frame budget. Runs offscreen on whatever GL the machine has (Mesa's software renderer
// here); each frame ends with glFinish.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"
#include "figures/figure_builder.h"
#include "figures/figure_materials.h"
#include "scene/field.h"
#include "shell/graphics.h"
#include "simulation/match.h"

using namespace zarvo;
using Clock = std::chrono::steady_clock;

namespace {

void use_build_assets() {
    static const bool ready = [] {
        FigureBuilder::set_asset_root(ZARVO_BINARY_DIR);
        FigureMaterials::set_folder(std::string(ZARVO_BINARY_DIR) + "/assets/shaders");
        return true;
    }();
    (void)ready;
}

Match kickoff_match() {
    Match m;
    m.setup(11, 180, 2, false, 0, false, 11);
    return m;
}

// Runs a few ticks of open play so the players stand spread over the pitch as in a match.
void play_a_little(Match& m, int ticks) {
    for (int i = 0; i < ticks; ++i) m.step(1.0 / 60);
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

void BM_BroadcastFrame(benchmark::State& state) {
    use_build_assets();
    const int level = int(state.range(0));
    const bool compact = state.range(1) != 0;
    FixedPlatform device = compact ? FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY) : FixedPlatform{};
    zarvo_test::OffscreenView view;
    zarvo_test::ViewOptions o;
    o.kind = device.renderer_kind();
    o.keep_pixels = false;
    if (!view.open(o)) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine* engine = view.engine.get();
    const std::unique_ptr<Renderer3D>& renderer = view.renderer;
    Graphics::configure(renderer->viewport, level, device);
    Node* root = view.root;
    Match m = kickoff_match();
    play_a_little(m, 600);
    auto owned = std::make_unique<Field>(device, ZARVO_BINARY_DIR);
    owned->quality = level;
    owned->mobile_match = compact;
    owned->log = [](const std::string&) {};
    Field* f = root->add_child(std::move(owned));
    f->build(m, 2, {"d01c1f", "1f4fd0"});
    for (int i = 0; i < 30; ++i) {
        m.step(1.0 / 60);
        f->update(1.0 / 60);
        engine->step_frame(1.0 / 60);
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        m.step(1.0 / 60);
        f->update(1.0 / 60);
        if (compact) f->mobile_details();
        engine->step_frame(1.0 / 60);
        glFinish();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["draw_calls"] = renderer->stats().draw_calls;
    state.counters["triangles"] = double(renderer->stats().triangles);
    state.counters["figures"] = double(f->athletes.size() + (f->referee ? 1 : 0));
    state.SetLabel(compact ? "compact" : Graphics::LABELS[size_t(level)].data());
}
BENCHMARK(BM_BroadcastFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// The frame update alone (figures, sky, ball, camera), no drawing.
void BM_FieldUpdate(benchmark::State& state) {
    use_build_assets();
    const bool compact = state.range(0) != 0;
    FixedPlatform device = compact ? FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY) : FixedPlatform{};
    Match m = kickoff_match();
    play_a_little(m, 600);
    Field f(device, ZARVO_BINARY_DIR);
    f.quality = compact ? Field::LOW : Field::HIGH;
    f.mobile_match = compact;
    f.log = [](const std::string&) {};
    f.build(m, 2, {"d01c1f", "1f4fd0"});
    for (auto _ : state) {
        state.PauseTiming();
        m.step(1.0 / 60);
        state.ResumeTiming();
        f.update(1.0 / 60);
    }
    state.SetLabel(compact ? "compact" : "HIGH");
}
BENCHMARK(BM_FieldUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each task of the build plan timed on its own; the slowest is reported (its name as the label).
void BM_SlowestPlanTask(benchmark::State& state) {
    use_build_assets();
    const bool compact = state.range(0) != 0;
    FixedPlatform device = compact ? FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY) : FixedPlatform{};
    double worst = 0, total = 0;
    std::string worst_name;
    // What the paced loader has loaded before the first task: the lawn picture (and the
    // player model, which the figure builder keeps once loaded).
    RetainedScenes kept;
    kept.put("assets/grass.png", Texture::load(std::string(ZARVO_BINARY_DIR) + "/assets/grass.png"));
    for (auto _ : state) {
        Match m = kickoff_match();
        Field f(device, ZARVO_BINARY_DIR);
        f.retained = &kept;
        worst = 0;
        f.quality = Field::LOW;
        f.mobile_match = compact;
        f.log = [](const std::string&) {};
        total = 0;
        for (LoadTask& t : f.plan(m, 12, {"d01c1f", "1f4fd0"})) {
            const auto t0 = Clock::now();
            t.run();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            total += ms;
            if (ms > worst) {
                worst = ms;
                worst_name = t.name;
            }
        }
    }
    state.counters["slowest_ms"] = worst;
    state.counters["all_tasks_ms"] = total;
    state.SetLabel((compact ? "compact, " : "desktop LOW, ") + worst_name);
}
BENCHMARK(BM_SlowestPlanTask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stand tasks of the heaviest venue (23 rows under an arched roof): crowd planes and
// seat lights, sponsor boards, nameplate, balcony band, big screen and roof, each stand
// timed on its own against the paced loader's 5.2 ms. The first stand also reads the
// crowd and board pictures unless they were loaded before (range 2: 1 preloaded).
void BM_StandTask(benchmark::State& state) {
    use_build_assets();
    const int level = int(state.range(0));
    const bool compact = state.range(1) != 0;
    const bool preloaded = state.range(2) != 0;
    FixedPlatform device = compact ? FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY) : FixedPlatform{};
    RetainedScenes kept;
    for (const char* p : {"assets/grass.png", "assets/tribuna.png", "assets/teluvia-boards.png",
                          "assets/teluvia-screen.png"})
        if (preloaded || std::string_view(p) == "assets/grass.png")
            kept.put(p, Texture::load(std::string(ZARVO_BINARY_DIR) + "/" + p));
    double first = 0, heaviest = 0, stands = 0;
    int runs = 0;
    for (auto _ : state) {
        Match m = kickoff_match();
        Field f(device, ZARVO_BINARY_DIR);
        f.retained = &kept;
        f.quality = level;
        f.mobile_match = compact;
        f.log = [](const std::string&) {};
        int stand = 0;
        for (LoadTask& t : f.plan(m, 15, {"d01c1f", "1f4fd0"})) {
            if (t.name == "add_player") break;
            const auto t0 = Clock::now();
            t.run();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (t.name != "stand") continue;
            if (stand++ == 0) {
                first += ms;
            } else {
                heaviest = std::max(heaviest, ms);
            }
            stands += ms;
        }
        ++runs;
    }
    state.counters["first_stand_ms"] = first / std::max(1, runs);
    state.counters["later_stand_max_ms"] = heaviest;
    state.counters["four_stands_ms"] = stands / std::max(1, runs);
    state.SetLabel(std::string(compact ? "compact" : (level == Field::LOW ? "desktop LOW" : "desktop HIGH")) +
                   (preloaded ? ", pictures preloaded" : ", pictures read by the first stand"));
}
BENCHMARK(BM_StandTask)
    ->Args({Field::HIGH, 0, 0})
    ->Args({Field::HIGH, 0, 1})
    ->Args({Field::LOW, 0, 1})
    ->Args({Field::LOW, 1, 0})
    ->Args({Field::LOW, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
