// The real game, offscreen on the machine's GL (the software renderer here) at 1280 x 720:
// the cold start to the home cover, the paced match load on the desktop profile, the frame
// time of an eleven-a-side friendly at each graphics level, the CPU time of one tick of the
// whole game, and the peak resident memory of a match at each level (each level in a
// process of its own, since the peak never comes down).
//
// Run with `--peak-level=N` the program plays one match at level N and prints its peak;
// with `--frame-png=DIR` it writes one match frame of each level, on a fixed clock (the
// same picture from run to run), as DIR/match_frame_<level>.png.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "gl_test_env.h"
#include "shell/graphics.h"
#include "shell/root.h"
#include "shell/root_flow.h"
#include "shell_fixture.h"

namespace {

using namespace zarvo;
using zarvo::testing::enter_root;
using zarvo::testing::offscreen_config;
using zarvo::testing::TempDir;

std::string packed() {
    if (std::filesystem::exists(std::string(ZARVO_BINARY_DIR) + "/assets")) return ZARVO_BINARY_DIR;
    return ZARVO_SOURCE_DIR;
}

int64_t now_usec() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double process_cpu_usec() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double thread_cpu_usec() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The game on a clock that follows the wall clock, in a 1280 x 720 hidden window, on a
// per-user folder of its own ("--test": no career is read or written).
struct Game {
    FixedPlatform platform;
    TempDir folder;
    std::unique_ptr<Engine> engine;
    Main* root = nullptr;
    bool fixed_clock = false;  // the platform's clock moves a frame's time a frame

    Game() {
        platform.args = {"--test"};
        platform.usec = now_usec();
        engine = std::make_unique<Engine>(platform, offscreen_config(packed()));
        if (!engine->ok()) return;
        root = enter_root(*engine, folder.path.string(), packed(), nullptr);
    }
    ~Game() {
        if (engine) engine->tree().set_root(nullptr);
        engine.reset();
    }
    bool ok() const { return engine && engine->ok() && root; }

    // One frame of the real loop: the time since the last one, all of it drawn.
    void frame(double dt = 1.0 / 60.0) {
        platform.usec = fixed_clock ? platform.usec + std::llround(dt * 1e6) : now_usec();
        engine->step_frame(dt);
        glFinish();
    }
    // An eleven-a-side friendly at a graphics level, past its intro.
    bool start_match(int level) {
        root->d->graphics = level;
        root->apply_settings();
        root->tap("quick");
        root->format = 1;
        root->flow->next_seed = 7;
        root->tap("start");
        if (root->current_screen() != "match") return false;
        root->tap("skip");
        for (int i = 0; i < 30; ++i) frame();
        return root->current_screen() == "match" && root->sim().n == 11;
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// From nothing to the first drawn frame of the home cover: window, context, the root's whole
// start-up.
void BM_ColdStartToHome(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        if (!game.ok()) {
            state.SkipWithError("no window");
            return;
        }
        game.frame(0);
        if (game.root->current_screen() != "home") state.SkipWithError("no home cover");
    }
}
BENCHMARK(BM_ColdStartToHome)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// "INICIAR PARTIDO" to the match on screen, loaded step by step as a phone loads it, frame
// by frame on the real clock (the desktop profile with the paced loader on).
void BM_PacedMatchLoadDesktop(benchmark::State& state) {
    Game game;
    if (!game.ok()) {
        state.SkipWithError("no window");
        return;
    }
    game.frame();
    int frames = 0;
    for (auto _ : state) {
        game.root->home();
        game.frame();
        game.root->paced_loading = true;
        game.root->tap("quick");
        game.root->format = 1;
        game.root->tap("start");
        frames = 0;
        while (game.root->current_screen() == "loading" && frames < 2000) {
            game.frame();
            ++frames;
        }
        if (game.root->current_screen() != "match") {
            state.SkipWithError(("the load ended on " + game.root->current_screen()).c_str());
            return;
        }
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_PacedMatchLoadDesktop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Drawn frames of an eleven-a-side friendly in play, at a graphics level: median and 95th
// percentile of the wall time of a whole frame (ticks, scene, HUD, GL finished); the median
// CPU time of the game's own thread in it (`cpu_ms`, `cpu_p95_ms`: what the driver does on
// that thread counts, its raster threads don't), and of the whole process (`all_cpu_ms`,
// the software rasteriser's threads included).
void BM_MatchFrame(benchmark::State& state) {
    const int level = int(state.range(0));
    Game game;
    if (!game.ok() || !game.start_match(level)) {
        state.SkipWithError("no match");
        return;
    }
    std::vector<double> ms, cpu_ms, all_ms;
    for (auto _ : state) {
        if (game.root->current_screen() != "match") {
            state.PauseTiming();
            game.root->tap(game.root->current_screen() == "pause" ? "resume" : "second_half");
            state.ResumeTiming();
        }
        const int64_t t0 = now_usec();
        const double c0 = thread_cpu_usec(), a0 = process_cpu_usec();
        game.frame();
        cpu_ms.push_back((thread_cpu_usec() - c0) / 1000.0);
        all_ms.push_back((process_cpu_usec() - a0) / 1000.0);
        ms.push_back(double(now_usec() - t0) / 1000.0);
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["cpu_ms"] = percentile(cpu_ms, 0.5);
    state.counters["cpu_p95_ms"] = percentile(cpu_ms, 0.95);
    state.counters["all_cpu_ms"] = percentile(all_ms, 0.5);
    state.counters["level"] = game.root->quality;
    state.SetLabel(std::string(Graphics::LABELS[size_t(std::clamp(level, 0, Graphics::LEVELS - 1))]));
}
BENCHMARK(BM_MatchFrame)->DenseRange(0, Graphics::LEVELS - 1)->Unit(benchmark::kMillisecond)->Iterations(180)->UseRealTime();

// One fixed tick of the whole game in an eleven-a-side match: simulation, brains, figures,
// commentary and every other node's tick, in CPU time of the game's thread.
void BM_GameTick(benchmark::State& state) {
    Game game;
    if (!game.ok() || !game.start_match(Graphics::LOW)) {
        state.SkipWithError("no match");
        return;
    }
    const double dt = game.engine->clock().tick_seconds();
    double cpu = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (game.root->current_screen() != "match") {
            state.SkipWithError("the match left the screen");
            return;
        }
        const double c0 = thread_cpu_usec();
        game.engine->tree().tick(dt);
        cpu += thread_cpu_usec() - c0;
        ++n;
        // The frame's own part (figures follow the simulation there too) once in a while,
        // outside the measure, so that the scene keeps up with the ticks.
        if (n % 60 == 0) {
            state.PauseTiming();
            game.frame(0);
            state.ResumeTiming();
        }
    }
    state.counters["cpu_us"] = n ? cpu / double(n) : 0;
}
BENCHMARK(BM_GameTick)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The peak resident memory of the process, in MiB.
double peak_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A match of 600 drawn frames at a level in this process; prints its peak.
int peak_run(int level) {
    Game game;
    if (!game.ok() || !game.start_match(level)) return 1;
    for (int i = 0; i < 600 && game.root->current_screen() == "match"; ++i) game.frame();
    std::printf("%.1f\n", peak_mib());
    return 0;
}

// One frame of a match at each level, 120 frames after the kick-off, as PNG.
int frame_pngs(const std::string& dir) {
    for (int level = 0; level < Graphics::LEVELS; ++level) {
        Game game;
        game.fixed_clock = true;
        if (!game.ok() || !game.start_match(level)) return 1;
        for (int i = 0; i < 120; ++i) game.frame();
        const std::string path = dir + "/match_frame_" + std::to_string(level) + ".png";
        game.engine->capture_next_frame(path);
        game.frame();
        if (!game.engine->last_capture_ok()) return 1;
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

// The peak resident memory of a fresh process that plays a match at a level.
void BM_PeakMemoryInMatch(benchmark::State& state) {
    const int level = int(state.range(0));
    double mib = 0;
    for (auto _ : state) {
        const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --peak-level=" +
                                    std::to_string(level);
        FILE* child = ::popen(command.c_str(), "r");
        char buffer[64] = {};
        if (!child || !std::fgets(buffer, sizeof buffer, child)) {
            if (child) ::pclose(child);
            state.SkipWithError("the match process gave no figure");
            return;
        }
        if (::pclose(child) != 0) {
            state.SkipWithError("the match process failed");
            return;
        }
        mib = std::atof(buffer);
    }
    state.counters["peak_MiB"] = mib;
    state.SetLabel(std::string(Graphics::LABELS[size_t(std::clamp(level, 0, Graphics::LEVELS - 1))]));
}
BENCHMARK(BM_PeakMemoryInMatch)->DenseRange(0, Graphics::LEVELS - 1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The machine: its renderer and how busy it is.
void describe_machine() {
    FixedPlatform platform;
    EngineConfig config;
    config.window.hidden = true;
    config.window.width = 64;
    config.window.height = 64;
    config.packed_dir = packed();
    Engine engine(platform, config);
    if (engine.ok()) {
        std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n", engine.window()->gl_renderer().c_str(),
                    engine.window()->gl_version().c_str());
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--peak-level=", 13) == 0) return peak_run(std::atoi(argv[i] + 13));
        if (std::strncmp(argv[i], "--frame-png=", 12) == 0) return frame_pngs(argv[i] + 12);
    }
    describe_machine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
