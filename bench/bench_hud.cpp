// The match HUD and the result panel: one frame recorded from scratch and drawn by the
// canvas, at 1280 x 720 offscreen on the software renderer. The live HUD carries the
// scoreboard, a name card, a narrator caption and the radar with its 23 dots.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "commentary/sound.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "gl_test_env.h"
#include "shell/root.h"
#include "shell/ui.h"

namespace {

using namespace zarvo;

std::string packed() {
    if (std::filesystem::exists(std::string(ZARVO_BINARY_DIR) + "/assets")) return ZARVO_BINARY_DIR;
    return ZARVO_SOURCE_DIR;
}

void match_frame(benchmark::State& state, bool result) {
    FixedPlatform platform;
    platform.args = {"--test"};
    EngineConfig config;
    config.window.hidden = true;
    config.window.vsync = false;
    config.packed_dir = packed();
    Engine engine(platform, config);
    if (!engine.ok()) {
        state.SkipWithError("no window");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / "zarvo_bench_hud";
    std::filesystem::create_directories(dir);
    auto* root = static_cast<Main*>(engine.tree().set_root(std::make_unique<Main>(engine, Files(dir.string(), packed()))));
    root->match = std::make_unique<Match>();
    root->match->setup(11, 180, 2, false, 0, false, 3);
    root->match->freeze = 0;
    root->match->paused = true;  // the picture holds still: only the interface works
    root->match->finished = result;
    root->names = {"Atlético Norte", "Deportivo Sur"};
    root->colors = {"2f6fd6", "d63a2f"};
    root->squad.assign(20, PlayerRecord{});
    root->visitors.assign(20, PlayerRecord{});
    for (auto& r : root->squad) {
        r.name = "Jugador";
        r.shirt = 7;
    }
    (*root->cfg)[8] = 0;
    root->intro_left = 0;
    root->audio_node->caption = "Gran pase al espacio";
    root->audio_node->until = root->audio_node->speak_clock + 1e9;
    root->go(result ? "result" : "match");
    engine.step_frame(1.0 / 60);
    for (auto _ : state) {
        engine.step_frame(1.0 / 60);
        benchmark::DoNotOptimize(root->ui->hits.size());
    }
}
void BM_LiveHudFrame(benchmark::State& state) {
    match_frame(state, false);
}
void BM_ResultPanelFrame(benchmark::State& state) {
    match_frame(state, true);
}
BENCHMARK(BM_LiveHudFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultPanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
