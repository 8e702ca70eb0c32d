// The match HUD and the result panel: one frame recorded from scratch and drawn by the
// canvas, at 1280 x 720 offscreen on the software renderer. The live HUD carries the
// scoreboard, a name card, a narrator caption and the radar with its 23 dots; with
// markers, it also has the two player markers through a stand-in camera and the on-screen
// controls with a held, charging kick button. The half-time frames draw the statistics
// board and the countdown dial.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "commentary/sound.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "gl_test_env.h"
#include "shell/root.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace {

using namespace zarvo;

std::string packed() {
    if (std::filesystem::exists(std::string(ZARVO_BINARY_DIR) + "/assets")) return ZARVO_BINARY_DIR;
    return ZARVO_SOURCE_DIR;
}

// A scene whose figures stand in a row in front of a camera mapping (x, y, z) to
// (400 + 10 x, 300 + z).
struct RowField final : MatchField {
    bool small = false;
    void prepare(const FieldSetup&) override {}
    std::vector<LoadTask> plan(const Match&, int, const std::array<std::string, 2>&) override { return {}; }
    void build(const Match&, int, const std::array<std::string, 2>&) override {}
    bool compact() const override { return small; }
    std::string model_path() const override { return ""; }
    void set_player_scene(std::shared_ptr<void>) override {}
    void set_visible(bool) override {}
    void set_view(int) override {}
    void set_intro_distance(double) override {}
    void update(double) override {}
    void opening(double, double) override {}
    void intro(double, double) override {}
    void training_camera(int) override {}
    void mobile_details() override {}
    int scorer() const override { return -1; }
    int goal_net_active() const override { return 0; }
    void clear_goal_net() override {}
    bool rain_emitting() const override { return false; }
    void replace_actor(int, int64_t, int) override {}
    std::optional<Vec3> figure_root(int i) const override { return Vec3{float(i), 0, 0}; }
    bool behind_camera(Vec3) const override { return false; }
    Vec2f to_canvas(Vec3 p) const override { return {400 + 10 * p.x, 300 + p.z}; }
};

// The half-time show at a fixed stage.
struct ShowReplays final : MatchReplays {
    ReplayView state;
    bool active() const override { return true; }
    bool quick() const override { return false; }
    bool short_hit() const override { return false; }
    void record(double) override {}
    void tick() override {}
    void finish() override {}
    void render(double) override {}
    bool show_quick(double) override { return false; }
    void end_quick() override {}
    void goal_scene() override {}
    void record_pose() override {}
    ReplayView view() const override { return state; }
};

enum class View { LIVE, MARKERS, COMPACT, RESULT, HALF_BOARD, HALF_COUNT };

void match_frame(benchmark::State& state, View view) {
    const bool result = view == View::RESULT;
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
    if (view == View::MARKERS || view == View::COMPACT) {
        auto field = std::make_unique<RowField>();
        field->small = view == View::COMPACT;
        root->flow->field = std::move(field);
        Finger held;
        held.button = 2;
        held.start = platform.ticks_msec();
        root->flow->touch.fingers.push_back({0, held});
        root->match->owner = root->match->active[0];
    }
    if (view == View::HALF_BOARD || view == View::HALF_COUNT) {
        auto show = std::make_unique<ShowReplays>();
        show->state.stage = view == View::HALF_BOARD ? "analysis" : "count";
        show->state.clips = 1;
        show->state.possession = 57;
        show->state.count = 2;
        show->state.progress = 0.4;
        show->state.comment = "ht_tied";
        root->match->interval_left = view == View::HALF_BOARD ? 6.2 : 1.6;
        root->match->score = {1, 1};
        root->flow->interval = std::move(show);
    }
    root->go(result ? "result" : "match");
    engine.step_frame(1.0 / 60);
    const int64_t draws0 = root->ui->hud_draws;
    for (auto _ : state) {
        // The held kick button charges for 0.8 s of the platform's clock, then stays full.
        platform.usec += 16667;
        engine.step_frame(1.0 / 60);
        benchmark::DoNotOptimize(root->ui->hits.size());
    }
    state.counters["hud_draws_per_frame"] =
        benchmark::Counter(double(root->ui->hud_draws - draws0) / double(std::max<int64_t>(1, state.iterations())));
    root->flow->field.reset();
    root->flow->interval.reset();
    root->flow->touch.clear_inputs();
}
void BM_LiveHudFrame(benchmark::State& state) {
    match_frame(state, View::LIVE);
}
void BM_LiveHudWithMarkersAndControlsFrame(benchmark::State& state) {
    match_frame(state, View::MARKERS);
}
// The compact live HUD in open play: its canvas stands while the tracking layer and the
// controls' knob and arcs follow play.
void BM_CompactLiveHudFrame(benchmark::State& state) {
    match_frame(state, View::COMPACT);
}
void BM_ResultPanelFrame(benchmark::State& state) {
    match_frame(state, View::RESULT);
}
void BM_HalfTimeBoardFrame(benchmark::State& state) {
    match_frame(state, View::HALF_BOARD);
}
void BM_HalfTimeCountdownFrame(benchmark::State& state) {
    match_frame(state, View::HALF_COUNT);
}
BENCHMARK(BM_LiveHudFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveHudWithMarkersAndControlsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompactLiveHudFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultPanelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfTimeBoardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfTimeCountdownFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
