// Frame time of the 3D pass at 1280 × 720: about 100k triangles in 50 draws, with the
// full lighting path (two shadow splits, fog, ACES), the same without shadows, and the
// same triangles drawn bare (unshaded, no lights); the shadowed scene again with each
// graphics level's viewport and picture settings; 4,600 rain particles simulated and
// uploaded per frame. Runs offscreen on whatever GL the machine has (Mesa's software
// renderer here); each iteration ends with glFinish so the GPU work counts. Heap
// allocations per frame are counted through the global operator new.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include "engine/core/engine.h"
#include "engine/render/particles.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"

namespace {
std::atomic<size_t> allocations{0};
}  // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

using namespace zarvo;

namespace {

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

struct Bench : zarvo_test::OffscreenView {
    Bench() {
        zarvo_test::ViewOptions o;
        o.keep_pixels = false;
        open(o);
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
    // Counted inside each frame: the benchmark's own loop allocates when it starts.
    size_t frames = 0, allocated = 0;
    for (auto _ : state) {
        const size_t at = allocations.load();
        b.renderer->render(b.engine->root(), 1280, 720);
        glFinish();
        allocated += allocations.load() - at;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocated) / double(std::max<size_t>(frames, 1));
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

// The shadowed scene with a graphics level's viewport and picture settings, as the game
// applies them on the desktop's forward renderer (-1: none, the renderer's defaults).
void level_frame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    const int level = int(state.range(0));
    b.build(Bench::SHADOWED);
    Camera3D* cam = nullptr;
    for (size_t i = 0; i < b.engine->root()->child_count() && !cam; ++i)
        cam = dynamic_cast<Camera3D*>(b.engine->root()->child(i));
    Environment& env = *cam->environment;
    env.exposure = 1.06f;
    ViewportSettings v;
    if (level >= 0) {
        const float scale[] = {0.69f, 0.84f, 1.0f, 1.0f};
        const int msaa[] = {1, 2, 2, 4};
        const bool fxaa[] = {true, false, true, false};
        const int atlas[] = {512, 1024, 2048, 4096};
        const float lod[] = {3.2f, 2.0f, 1.0f, 0.7f};
        v.render_scale = scale[level];
        v.msaa = msaa[level];
        v.fxaa = fxaa[level];
        v.shadow_atlas_size = atlas[level];
        v.shadow_16_bits = level < 2;
        v.mesh_lod_threshold = lod[level];
        if (level >= 2) {
            const bool ultra = level == 3;
            env.adjustment_enabled = true;
            env.saturation = 0.96f;
            env.contrast = 1.035f;
            env.glow_enabled = true;
            env.glow_intensity = ultra ? 0.21f : 0.15f;
            env.ssao_enabled = true;
            env.ssao_radius = 0.36f;
            env.ssao_intensity = 1.5f;
            env.ssao_detail = ultra ? 0.68f : 0.41f;
            env.ssao_light_affect = 0.16f;
            cam->lens = std::make_shared<CameraLens>();
            cam->lens->far_enabled = true;  // the costlier case: switched on
            cam->lens->far_distance = 3.9f;
            cam->lens->far_transition = 8.0f;
            cam->lens->amount = ultra ? 0.032f : 0.022f;
        }
    }
    b.renderer->viewport = v;
    frame(state, Bench::SHADOWED);
    b.renderer->viewport = ViewportSettings{};
}

// 4,600 rain particles (the top level's rain): one frame of simulation and the upload of
// their instances, with the camera turned away so that drawing adds nothing.
void BM_Rain4600SimulateAndUpload(benchmark::State& state) {
    Bench& b = bench();
    if (!b.renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    Node* root = b.engine->tree().set_root(std::make_unique<Node>("root"));
    auto* cam = root->add_child(std::make_unique<Camera3D>());
    cam->position = {0, 30, 0};
    cam->look_at({0, 60, 1});  // up at the sky, away from the rain below
    cam->make_current();
    cam->environment = std::make_shared<Environment>();
    auto* rain = root->add_child(std::make_unique<CpuParticles3D>("rain"));
    rain->amount = 4600;
    rain->lifetime = 0.82f;
    rain->preprocess = 0.85f;
    rain->emission_box_extents = {26, 0.25f, 20};
    rain->direction = {-0.17f, -1, 0.02f};
    rain->spread = 3.5f;
    rain->initial_velocity_min = 15;
    rain->initial_velocity_max = 19;
    rain->gravity = {0, -5, 0};
    rain->position = {0, 11, 0};
    rain->mesh = make_mesh(box_surface({0.006f, 0.23f, 0.006f}));
    rain->material_override = std::make_shared<StandardMaterial>();
    rain->advance(1.0f / 60);
    b.renderer->render(root, 1280, 720);
    glFinish();
    // CPU time of this thread: the upload is render() up to glFinish, with nothing in view.
    double simulate_us = 0, upload_us = 0;
    size_t allocated = 0;
    size_t frames = 0;
    size_t in_simulation = 0;
    for (auto _ : state) {
        const size_t at = allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        rain->advance(1.0f / 60);
        simulate_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        in_simulation += allocations.load() - at;
        const double t1 = thread_cpu_us();
        b.renderer->render(root, 1280, 720);
        upload_us += thread_cpu_us() - t1;
        glFinish();
        allocated += allocations.load() - at;
        ++frames;
    }
    const double n = double(std::max<size_t>(frames, 1));
    // The same render() without the rain: the rest is the particles' share (`upload_us`).
    rain->visible = false;
    double empty_us = 0;
    for (int i = 0; i < 100; ++i) {
        const double t1 = thread_cpu_us();
        b.renderer->render(root, 1280, 720);
        empty_us += thread_cpu_us() - t1;
        glFinish();
    }
    state.counters["simulate_us"] = simulate_us / n;
    state.counters["render_us"] = upload_us / n;
    state.counters["upload_us"] = upload_us / n - empty_us / 100;
    state.counters["alive"] = rain->alive_count();
    state.counters["allocs_per_frame"] = double(allocated) / n;
    state.counters["allocs_in_simulation"] = double(in_simulation) / n;
}

}  // namespace

BENCHMARK(level_frame)->Name("BM_FrameLevel")->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Rain4600SimulateAndUpload)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FrameShadowsFogAces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameLitFogAces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
