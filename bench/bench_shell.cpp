// The game client's shell: a cold start to the first drawn cover, a paced load of the
// packaged resources with test tasks (desktop profile), and one recorded and drawn frame of
// the cover and of the club screen. Offscreen, on the software renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "gl_test_env.h"
#include "shell/match_loader.h"
#include "shell/root.h"
#include "club/championship.h"
#include "shell/ui.h"

namespace {

using namespace zarvo;

std::string packed() {
    if (std::filesystem::exists(std::string(ZARVO_BINARY_DIR) + "/assets")) return ZARVO_BINARY_DIR;
    return ZARVO_SOURCE_DIR;
}

std::string user_dir() {
    const auto dir = std::filesystem::temp_directory_path() / "zarvo_bench_shell";
    std::filesystem::create_directories(dir);
    return dir.string();
}

EngineConfig window_config() {
    EngineConfig config;
    config.window.hidden = true;
    config.window.vsync = false;
    config.packed_dir = packed();
    return config;
}

// From nothing to the first frame of the cover on screen: the window and its context, the
// root's whole start-up and one drawn frame.
void BM_ColdStartToCover(benchmark::State& state) {
    FixedPlatform platform;
    platform.args = {"--test"};
    for (auto _ : state) {
        Engine engine(platform, window_config());
        if (!engine.ok()) {
            state.SkipWithError("no window");
            return;
        }
        engine.tree().set_root(std::make_unique<Main>(engine, Files(user_dir(), packed())));
        engine.step_frame(1.0 / 60);
        benchmark::DoNotOptimize(engine.frames_drawn());
    }
}
BENCHMARK(BM_ColdStartToCover)->Unit(benchmark::kMillisecond)->Iterations(5);

// A desktop-profile paced load of the packaged model and textures, then 36 quick test tasks,
// frame by frame at 60 frames a second on the real clock.
void BM_PacedLoadDesktop(benchmark::State& state) {
    SystemPlatform platform;
    const Files files(user_dir(), packed());
    for (auto _ : state) {
        MatchLoader loader(
            packed_source(files), [&] { return platform.ticks_usec(); }, nullptr);
        std::vector<LoadTask> tasks;
        for (int i = 0; i < 36; ++i) tasks.push_back({i >= 11 && i < 33 ? "add_player" : "scene", [] {}});
        loader.start({false, "assets/footballer.glb", nullptr, {}, {}}, std::move(tasks));
        int outcome = MatchLoader::WORKING;
        int64_t next = platform.ticks_usec();
        while (outcome == MatchLoader::WORKING) {
            outcome = loader.tick();
            // The next frame 1/60 s after this one began, as the loading screen runs.
            next += 16667;
            const int64_t wait = next - platform.ticks_usec();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
        }
        if (outcome != MatchLoader::READY) {
            state.SkipWithError(("load failed at: " + loader.title() + " " + loader.paths[loader.cache.size()])
                                    .c_str());
            return;
        }
        state.counters["frames"] = loader.frames;
    }
}
BENCHMARK(BM_PacedLoadDesktop)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of a screen: the interface records it from scratch and the canvas draws it.
void screen_frame(benchmark::State& state, const char* screen) {
    FixedPlatform platform;
    platform.args = {"--test"};
    Engine engine(platform, window_config());
    if (!engine.ok()) {
        state.SkipWithError("no window");
        return;
    }
    auto* root = static_cast<Main*>(engine.tree().set_root(std::make_unique<Main>(engine, Files(user_dir(), packed()))));
    if (std::string(screen) != "home") root->go(screen);
    engine.step_frame(1.0 / 60);
    for (auto _ : state) {
        engine.step_frame(1.0 / 60);
        benchmark::DoNotOptimize(root->ui->hits.size());
    }
}
void BM_CoverFrame(benchmark::State& state) {
    screen_frame(state, "home");
}
void BM_ClubFrame(benchmark::State& state) {
    screen_frame(state, "club");
}
BENCHMARK(BM_CoverFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClubFrame)->Unit(benchmark::kMicrosecond);

// Every menu screen at 1280 x 720: the interface records it from scratch and the canvas draws
// it, one frame an iteration. The hub runs a 16-game knockout day (its busiest form).
void BM_MenuScreen(benchmark::State& state, const char* screen, int event_kind) {
    FixedPlatform platform;
    platform.args = {"--test"};
    EngineConfig config = window_config();
    config.window.width = 1280;
    config.window.height = 720;
    Engine engine(platform, config);
    if (!engine.ok()) {
        state.SkipWithError("no window");
        return;
    }
    auto* root = static_cast<Main*>(engine.tree().set_root(std::make_unique<Main>(engine, Files(user_dir(), packed()))));
    if (event_kind >= 0) root->d->event = Championship::custom(event_kind, 7);
    if (std::string(screen) == "picker") {
        root->tap("quick");
        root->tap("next_club1");
    } else if (std::string(screen) == "sheet") {
        root->tap("quick");
        root->tap("sheet_away");
    } else {
        root->go(screen);
    }
    engine.step_frame(1.0 / 60);
    for (auto _ : state) {
        root->ui->request_redraw();
        engine.step_frame(1.0 / 60);
        benchmark::DoNotOptimize(root->ui->hits.size());
    }
}
BENCHMARK_CAPTURE(BM_MenuScreen, quick, "quick", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, picker, "picker", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, regions, "regions", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, competitions, "competitions", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, sheet, "sheet", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, loading, "loading", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, practice, "practice", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, club, "club", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, events_idle, "events", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, events_league, "events", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, events_groups, "events", 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, events_cup, "events", 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, confirm, "confirm", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, settings, "settings", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, credits, "credits", -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuScreen, help, "help", -1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
