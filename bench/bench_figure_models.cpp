// The packaged footballer models: load time of each through the game's loader (file read,
// glTF parse, joints put in skeleton order and checked), and the frame time at 1280 x 720
// of 23 skinned full-model figures (22 players and the referee) running, with a sun and
// ACES, offscreen on whatever GL the machine has (Mesa's software renderer here).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"
#include "engine/render/skinned_model.h"
#include "figures/bone_layout.h"
#include "figures/capture.h"

using namespace zarvo;

namespace {

const std::string ASSETS = ZARVO_ASSETS_DIR;

void load(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        FigureModel m = load_figure_model(ASSETS + "/" + name);
        if (!m.model) {
            state.SkipWithError(m.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(m.model.get());
    }
}
void BM_LoadFootballer(benchmark::State& state) { load(state, "footballer.glb"); }
void BM_LoadMobile(benchmark::State& state) { load(state, "player_mobile.glb"); }
void BM_LoadWide(benchmark::State& state) { load(state, "player_wide"); }

void BM_Frame23Figures(benchmark::State& state) {
    zarvo_test::OffscreenView view;
    zarvo_test::ViewOptions o;
    o.keep_pixels = false;
    const bool opened = view.open(o);
    FigureModel m = load_figure_model(ASSETS + "/footballer.glb");
    if (!opened || !m.model) {
        state.SkipWithError("no GL context or no model");
        return;
    }
    Engine& engine = *view.engine;
    Renderer3D& renderer = *view.renderer;
    Node* root = view.root;
    auto* cam = root->add_child(std::make_unique<Camera3D>());
    cam->position = {0, 9, 22};
    cam->look_at({0, 0, 0});
    cam->make_current();
    cam->environment = std::make_shared<Environment>();
    cam->environment->ambient = {0.3f, 0.35f, 0.4f, 1};
    cam->environment->tonemap = ToneMap::ACES;
    auto* sun = root->add_child(std::make_unique<DirectionalLight3D>());
    sun->look_at({-0.4f, -1, -0.3f});
    const ModelScene scene(m.model);
    std::vector<Skeleton3D*> skeletons;
    for (int i = 0; i < 23; ++i) {
        Node3D* f = root->add_child(scene.instantiate("Figure"));
        f->position = {float(i % 6) * 3.0f - 7.5f, 0, float(i / 6) * 3.0f - 4.5f};
        if (auto* b = dynamic_cast<MeshInstance3D*>(f->get_node("Armature/Broadcast"))) b->visible = false;
        // Every figure wears one cut, as the builder leaves it.
        for (const char* cut : {"Sweep", "Crest", "short04", "Braids", "Crop", "Knot", "short01", "Twists", "afro01",
                                "Waves", "Edges", "Teeth", "Scalp", "high_poly"})
            if (auto* n = dynamic_cast<Node3D*>(f->get_node(std::string("Armature/") + cut))) n->visible = false;
        skeletons.push_back(dynamic_cast<Skeleton3D*>(f->get_node("Armature/Skeleton")));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.render(engine.root(), 1280, 720);
    glFinish();
    int frame = 0;
    for (auto _ : state) {
        // A new run frame for every figure, as locomotion poses them each frame.
        for (size_t i = 0; i < skeletons.size(); ++i) {
            const auto& f = Capture::RUN[(frame + i * 7) % 88];
            for (int j = 0; j < 17; ++j)
                skeletons[i]->skeleton.set_pose_rotation(bones::BODY[j], Quat{f[1 + 4 * j], f[2 + 4 * j], f[3 + 4 * j], f[4 + 4 * j]});
        }
        ++frame;
        renderer.render(engine.root(), 1280, 720);
        glFinish();
    }
    state.counters["draws"] = renderer.stats().draw_calls;
    state.counters["triangles"] = static_cast<double>(renderer.stats().triangles);
}

}  // namespace

BENCHMARK(BM_LoadFootballer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMobile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame23Figures)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
