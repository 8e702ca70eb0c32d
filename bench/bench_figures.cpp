// The figures of a match: 22 players (both keepers) and the referee on the packaged full
// model. CPU per frame of locomotion for all 23, with fingers and facial animation for the
// 4 near the camera; the build of all 23; and the 3D frame at 1280 x 720 of the 23 at LOW
// with its draw calls and triangles (compare bench_render's 100k-triangle frame).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"
#include "figure_fixture.h"
#include "figures/figure_builder.h"
#include "figures/figure_materials.h"
#include "figures/locomotion.h"
#include "figures/rig.h"
#include "figures/strips.h"

using namespace zarvo;

namespace {

const std::string BUILD = ZARVO_BINARY_DIR;

void setup_assets() {
    FigureMaterials::set_folder(BUILD + "/assets/shaders");
    FigureBuilder::set_asset_root(BUILD);
    Strips::set_asset_root(BUILD);
}

// Builds the 23 figures into `host`, spread over half a pitch; the first four stand
// within 3 m of the camera at (0, 1.7, 0).
bool build_match(TestHost& host, int level) {
    host.level = level;
    host.path = BUILD + "/assets/footballer.glb";
    host.match.setup(11, 120, 2, false, 0, false, 5);
    for (int i = 0; i < 22; ++i) {
        const Color kit = Color::hex(i % 11 == 0 ? "ffcd1b" : i < 11 ? "d515d6" : "6359ac");
        if (!FigureBuilder::actor(host, kit, i, i % 11 + 1, 50000 + (i < 11 ? 100 : 103) * 32 + i % 11)) return false;
    }
    if (!FigureBuilder::actor(host, Color::hex("fff124"), 99, 0, 50000)) return false;
    for (int i = 0; i < 23; ++i) {
        ActorRecord& a = i < 22 ? host.players[size_t(i)] : *host.official;
        if (i < 4) a.root->position = {-1.5f + float(i), 0, -2.5f};
        else a.root->position = {float((i * 7) % 30) - 15.0f, 0, -8.0f - float((i * 5) % 25)};
    }
    host.cam->position = {0, 1.7f, 0};
    host.cam->look_at({0, 1.0f, -10});
    return true;
}

void BM_PoseHandsFace23(benchmark::State& state) {
    setup_assets();
    TestHost host;
    if (!build_match(host, 0)) {
        state.SkipWithError("the packaged model is not built");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        host.time += 1 / 60.0;
        ++frame;
        for (int i = 0; i < 23; ++i) {
            ActorRecord& a = i < 22 ? host.players[size_t(i)] : *host.official;
            const double speed = 3.0 + 3.0 * std::sin(0.01 * frame + i);
            const double kick = (frame + i * 13) % 120 < 32 ? 0.5367 - ((frame + i * 13) % 120) / 60.0 : 0;
            Locomotion::pose(a, host, std::max(0.0, speed), 1 / 60.0, std::max(0.0, kick), 0);
            if (i < 4) Rig::hands(a, host.time);
        }
    }
    state.counters["figures"] = 23;
    state.counters["near"] = 4;
}
BENCHMARK(BM_PoseHandsFace23)->Unit(benchmark::kMicrosecond);

void BM_Build23(benchmark::State& state) {
    setup_assets();
    for (auto _ : state) {
        TestHost host;
        if (!build_match(host, 0)) {
            state.SkipWithError("the packaged model is not built");
            return;
        }
    }
}
BENCHMARK(BM_Build23)->Unit(benchmark::kMillisecond);

void BM_Frame23Low(benchmark::State& state) {
    setup_assets();
    zarvo_test::OffscreenView view;
    zarvo_test::ViewOptions o;
    o.keep_pixels = false;
    if (!view.open(o)) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine& engine = *view.engine;
    Renderer3D& renderer = *view.renderer;
    Node* root = view.root;
    auto* stage = root->add_child(std::make_unique<Node3D>("Stage"));
    auto* cam = root->add_child(std::make_unique<Camera3D>());
    cam->environment = std::make_shared<Environment>();
    cam->environment->ambient = {0.35f, 0.35f, 0.4f, 1};
    cam->make_current();
    auto* sun = root->add_child(std::make_unique<DirectionalLight3D>());
    sun->look_at({-0.4f, -1, -0.3f});
    TestHost host;
    host.joint_node = stage;
    if (!build_match(host, 0)) {
        state.SkipWithError("the packaged model is not built");
        return;
    }
    // A broadcast view: everyone between 6 and 35 m from the camera.
    for (int i = 0; i < 23; ++i) {
        ActorRecord& a = i < 22 ? host.players[size_t(i)] : *host.official;
        a.root->position = {float((i * 7) % 34) - 17.0f, 0, -6.0f - float((i * 11) % 24)};
        Locomotion::pose(a, host, 3, 1 / 60.0, 0, 0);
    }
    cam->position = {0, 8, 8};
    cam->look_at({0, 0, -16});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.render(engine.root(), 1280, 720);
    glFinish();
    for (auto _ : state) {
        renderer.render(engine.root(), 1280, 720);
        glFinish();
    }
    const RenderStats& s = renderer.stats();
    state.counters["draws"] = s.draw_calls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
}
BENCHMARK(BM_Frame23Low)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
