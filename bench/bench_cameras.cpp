// The picture effects and the player studio: the frame time at 1280 × 720 of the intro's
// close-up view (22 players, the referee and the stands behind) with glow, ambient
// occlusion and far blur each switched on and off from the level's own settings, at HIGH
// and ULTRA; and one studio frame. Runs offscreen on whatever GL the machine has (Mesa's
// software renderer here); each frame ends with glFinish.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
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

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Window : zarvo_test::OffscreenView {
    FixedPlatform device;
    bool open(int level) {
        zarvo_test::ViewOptions o;
        o.kind = device.renderer_kind();
        o.keep_pixels = false;
        if (!OffscreenView::open(o)) return false;
        Graphics::configure(renderer->viewport, level, device);
        return true;
    }
    // Wall seconds of one drawn frame; `cpu` gets the process's CPU seconds for it (every
    // thread, the software renderer's included), which a loaded machine disturbs far less.
    double frame(double* cpu = nullptr) {
        const double c0 = process_cpu();
        const auto t0 = Clock::now();
        engine->step_frame(1.0 / 60);
        glFinish();
        if (cpu) *cpu = process_cpu() - c0;
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
    static double process_cpu() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
};

enum Effect { NONE = -1, GLOW = 0, SSAO = 1, FAR_BLUR = 2 };
constexpr const char* EFFECTS[] = {"glow", "ssao", "far_blur"};

// One scene per level (arg 2 HIGH, 3 ULTRA): frames of the intro's close-up with everything
// the level sets and far blur on, then with each of glow, ambient occlusion and far blur
// switched off in turn, interleaved frame by frame so that load on the machine falls on
// every variant alike. Counters: the median frame with all on, and for each effect its
// median off and the difference (its cost).
void BM_PictureEffects(benchmark::State& state) {
    use_build_assets();
    const int level = int(state.range(0));
    Window w;
    if (!w.open(level)) {
        state.SkipWithError("no GL context");
        return;
    }
    Match m;
    m.setup(11, 180, 2, false, 0, false, 11);
    m.players[10].p = {-0.6, 0};
    auto owned = std::make_unique<Field>(w.device, ZARVO_BINARY_DIR);
    owned->quality = level;
    owned->log = [](const std::string&) {};
    Field* f = w.root->add_child(std::move(owned));
    f->build(m, 2, {"d01c1f", "1f4fd0"});
    // The close-up at 1.2 s, held still so that every frame draws the same picture.
    for (double t = 0; t < 1.2; t += 1.0 / 30) {
        f->intro_distance = 5.4 - t;
        f->update(1.0 / 30);
        f->intro(t, 1.0 / 30);
    }
    Environment& e = *f->sky_env;
    const bool glow = e.glow_enabled, ssao = e.ssao_enabled;
    auto variant = [&](int off) {
        e.glow_enabled = glow && off != GLOW;
        e.ssao_enabled = ssao && off != SSAO;
        if (f->lens) f->lens->far_enabled = off != FAR_BLUR;
    };
    for (int off = NONE; off <= FAR_BLUR; ++off) {
        variant(off);
        w.frame();
    }
    constexpr int ROUNDS = 8;
    std::vector<double> ms[4], cpu[4];
    for (auto _ : state) {
        for (int r = 0; r < ROUNDS; ++r)
            for (int off = NONE; off <= FAR_BLUR; ++off) {
                variant(off);
                double c = 0;
                const double s = w.frame(&c);
                ms[off + 1].push_back(s * 1000);
                cpu[off + 1].push_back(c * 1000);
            }
        state.SetIterationTime(median(ms[0]) / 1000);
    }
    const double all = median(ms[0]), all_cpu = median(cpu[0]);
    state.counters["all_on_ms"] = all;
    state.counters["all_on_cpu_ms"] = all_cpu;
    for (int k = 0; k < 3; ++k) {
        state.counters[std::string(EFFECTS[k]) + "_cost_ms"] = all - median(ms[k + 1]);
        state.counters[std::string(EFFECTS[k]) + "_cost_cpu_ms"] = all_cpu - median(cpu[k + 1]);
    }
    state.SetLabel(std::string(Graphics::LABELS[size_t(level)]) + (f->lens ? "" : " (no lens)"));
}
BENCHMARK(BM_PictureEffects)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of the player studio (tick and draw) at HIGH.
void BM_StudioFrame(benchmark::State& state) {
    use_build_assets();
    Window w;
    if (!w.open(Field::HIGH)) {
        state.SkipWithError("no GL context");
        return;
    }
    Match m;
    m.setup(11, 180, 2, false, 0, false, 11);
    auto owned = std::make_unique<Field>(w.device, ZARVO_BINARY_DIR);
    owned->quality = Field::HIGH;
    owned->log = [](const std::string&) {};
    Field* f = w.root->add_child(std::move(owned));
    if (!f->studio(m, "d01c1f", 4321, 10)) {
        state.SkipWithError("no studio figure");
        return;
    }
    for (int i = 0; i < 10; ++i) {
        f->studio_tick(1.0 / 60);
        w.frame();
    }
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        const double c0 = Window::process_cpu();
        const auto t0 = Clock::now();
        f->studio_tick(1.0 / 60);
        w.frame();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        ms.push_back(s * 1000);
        cpu.push_back((Window::process_cpu() - c0) * 1000);
        state.SetIterationTime(s);
    }
    state.counters["median_ms"] = median(ms);
    state.counters["median_cpu_ms"] = median(cpu);
    state.counters["triangles"] = double(w.renderer->stats().triangles);
}
BENCHMARK(BM_StudioFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
