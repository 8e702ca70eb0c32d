// Frame time of the 3D pass at 1280 × 720: about 100k triangles in 50 draws, with the
// full lighting path (two shadow splits, fog, ACES), the same without shadows, and the
// same triangles drawn bare (unshaded, no lights). Runs offscreen on whatever GL the machine has (Mesa's
// software renderer here); each iteration ends with glFinish so the GPU work counts.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"

using namespace zarvo;

namespace {

struct Bench {
    SystemPlatform platform;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer3D> renderer;
    SceneTree* tree = nullptr;

    Bench() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 0);
        setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
        EngineConfig c;
        c.window.width = 1280;
        c.window.height = 720;
        c.window.vsync = false;
        engine = std::make_unique<Engine>(platform, c);
        if (!engine->ok()) return;
        renderer =
            std::make_unique<Renderer3D>(renderer_options(*engine->window(), platform.renderer_kind()));
    }

    // 50 spheres of 2000 triangles each, 5 × 10 over a 40 × 20 m patch.
    enum Kind { BARE, LIT, SHADOWED };
    void build(Kind kind) {
        const bool full = kind != BARE;
        Node* root = engine->tree().set_root(std::make_unique<Node>("root"));
        auto* cam = root->add_child(std::make_unique<Camera3D>());
        cam->position = {0, 14, 26};
        cam->look_at({0, 0, 0});
        cam->make_current();
        cam->environment = std::make_shared<Environment>();
        auto sphere = make_mesh(sphere_surface(1.6f, 40, 26));
        auto mat = std::make_shared<StandardMaterial>();
        mat->albedo = {0.6f, 0.7f, 0.5f, 1};
        mat->roughness = 0.6f;
        mat->unshaded = !full;
        for (int i = 0; i < 50; ++i) {
            auto n = std::make_unique<MeshInstance3D>();
            n->mesh = sphere;
            n->material_override = mat;
            n->position = {float(i % 10) * 4.0f - 18.0f, 1.6f, float(i / 10) * 4.0f - 8.0f};
            root->add_child(std::move(n));
        }
        if (full) {
            auto* sun = root->add_child(std::make_unique<DirectionalLight3D>());
            sun->look_at({-0.4f, -1, -0.3f});
            sun->shadow_enabled = kind == SHADOWED;
            sun->shadow_splits = 2;
            sun->shadow_max_distance = 80;
            cam->environment->ambient = {0.3f, 0.35f, 0.4f, 1};
            cam->environment->fog_enabled = true;
            cam->environment->fog_density = 0.004f;
            cam->environment->tonemap = ToneMap::ACES;
        }
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void frame(benchmark::State& state, Bench::Kind kind) {
    Bench& b = bench();
    if (!b.renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    b.build(kind);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    b.renderer->render(b.engine->root(), 1280, 720);  // warm-up: programs and uploads
    glFinish();
    for (auto _ : state) {
        b.renderer->render(b.engine->root(), 1280, 720);
        glFinish();
    }
    const RenderStats& s = b.renderer->stats();
    state.counters["draws"] = s.draw_calls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["shadow_draws"] = s.shadow_draw_calls;
}

void BM_FrameShadowsFogAces(benchmark::State& state) {
    frame(state, Bench::SHADOWED);
}
void BM_FrameLitFogAces(benchmark::State& state) {
    frame(state, Bench::LIT);
}
void BM_FrameBare(benchmark::State& state) {
    frame(state, Bench::BARE);
}

}  // namespace

BENCHMARK(BM_FrameShadowsFogAces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameLitFogAces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
