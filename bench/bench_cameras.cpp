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
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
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
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 0);
        setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
        return true;
    }();
    (void)ready;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Window {
    SystemPlatform system;
    FixedPlatform device;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer3D> renderer;
    Node* root = nullptr;
    bool open(int level) {
        EngineConfig c;
        c.window.width = 1280;
        c.window.height = 720;
        c.window.vsync = false;
        engine = std::make_unique<Engine>(system, c);
        if (!engine->ok()) return false;
        renderer = std::make_unique<Renderer3D>(renderer_options(*engine->window(), device.renderer_kind()));
        Graphics::configure(renderer->viewport, level, device);
        root = engine->tree().set_root(std::make_unique<Node>("root"));
        engine->set_scene_pass([this](const ScenePass& p) { renderer->render(engine->root(), p.width, p.height); });
        return true;
    }
    ~Window() {
        if (engine) engine->tree().set_root(std::make_unique<Node>("empty"));
        renderer.reset();
    }
    double frame() {
        const auto t0 = Clock::now();
        engine->step_frame(1.0 / 60);
        glFinish();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
};

enum Effect { GLOW = 0, SSAO = 1, FAR_BLUR = 2 };
constexpr const char* EFFECTS[] = {"glow", "ssao", "far_blur"};

// Args: level (2 HIGH, 3 ULTRA), effect, on (1) or off (0). Everything else stays as the
// level sets it, with far blur on as in the intro's close-up.
void BM_PictureEffect(benchmark::State& state) {
    use_build_assets();
    const int level = int(state.range(0));
    const int effect = int(state.range(1));
    const bool on = state.range(2) != 0;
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
    double t = 0;
    auto shot = [&] {
        f->intro_distance = 5.4 - t;
        f->update(1.0 / 60);
        f->intro(t, 1.0 / 60);
        t = std::min(t + 1.0 / 60, 1.2);
        Environment& e = *f->sky_env;
        if (effect == GLOW) e.glow_enabled = on;
        if (effect == SSAO) e.ssao_enabled = on;
        if (f->lens) f->lens->far_enabled = effect != FAR_BLUR || on;
    };
    for (int i = 0; i < 10; ++i) {
        shot();
        w.frame();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        shot();
        const double s = w.frame();
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    state.counters["median_ms"] = median(ms);
    state.SetLabel(std::string(Graphics::LABELS[size_t(level)]) + " " + EFFECTS[effect] + (on ? " on" : " off"));
}
BENCHMARK(BM_PictureEffect)
    ->ArgsProduct({{2, 3}, {GLOW, SSAO, FAR_BLUR}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f->studio_tick(1.0 / 60);
        w.frame();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    state.counters["median_ms"] = median(ms);
    state.counters["triangles"] = double(w.renderer->stats().triangles);
}
BENCHMARK(BM_StudioFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
