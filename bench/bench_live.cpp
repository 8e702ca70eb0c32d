// Live play in the real game, offscreen on the machine's GL (the software renderer here) at
// 1280 x 720 and level LOW, run through the real loop (`Engine::iterate`, the real clock):
//
// - BM_FriendlyFrames: "INICIAR PARTIDO" on the friendly menu to the result panel of a
//   computer-against-computer friendly of two 45 s halves, the intro, the half-time show
//   and the goal replays played out as a player sees them. Frame times are the gaps between
//   the starts of successive loop iterations, so a frame counts everything that held it.
// - BM_DuelClientFrames: the same figures for a duel client: the real game joined to a real
//   room server process (45 s halves) against a scripted second player.
// - BM_MatchMemory/1 and /10: resident memory on the home cover before, the peak during, and
//   on the home cover after one friendly, and after ten in a row (a process of its own each);
//   the same after 20 s more on the cover before the first match and after the last one.
// - BM_PacedLoad/0 and /1: a paced match load, desktop profile and a phone's compact profile,
//   each build task timed on its own against the loader's 5.2 ms budget.
// - BM_CoverMemory: resident memory over two minutes on the home cover alone.
//
// Each figure comes from a child process (`--run=<what>`), so one run's memory and caches
// never reach the next.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "gl_test_env.h"
#include "server_process.h"
#include "shell/graphics.h"
#include "shell/match_loader.h"
#include "shell/root.h"
#include "shell/root_flow.h"
#include "shell_fixture.h"

namespace {

using namespace zarvo;
using zarvo::testing::enter_root;
using zarvo::testing::offscreen_config;
using zarvo::testing::TempDir;
using SteadyClock = std::chrono::steady_clock;

std::string packed() {
    if (std::filesystem::exists(std::string(ZARVO_BINARY_DIR) + "/assets")) return ZARVO_BINARY_DIR;
    return ZARVO_SOURCE_DIR;
}

double now_ms() {
    return std::chrono::duration<double, std::milli>(SteadyClock::now().time_since_epoch()).count();
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Resident and peak resident memory of this process, MiB.
double status_mib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return 0;
}
double resident_mib() { return status_mib("VmRSS:"); }
// Heap bytes in use (allocated and not freed), MiB.
double heap_mib() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}
double peak_mib() { return status_mib("VmHWM:"); }

// The real game with the real clock in a 1280 x 720 hidden window, on a per-user folder of
// its own ("--test": no career is read or written).
struct Game {
    std::unique_ptr<Platform> platform;
    FixedPlatform* phone = nullptr;  // an Android phone's answers, on the real clock
    TempDir folder;
    std::unique_ptr<Engine> engine;
    Main* root = nullptr;
    double last_start = 0;

    explicit Game(std::vector<std::string> extra = {}, bool android = false) {
        std::vector<const char*> argv = {"zarvo", "--test"};
        for (const std::string& a : extra) argv.push_back(a.c_str());
        if (android) {
            auto p = std::make_unique<FixedPlatform>(FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY));
            p->args = {"--test"};
            p->usec = int64_t(now_ms() * 1000);
            phone = p.get();
            platform = std::move(p);
        } else {
            platform = std::make_unique<SystemPlatform>(int(argv.size()), argv.data());
        }
        engine = std::make_unique<Engine>(*platform, offscreen_config(packed()));
        if (!engine->ok()) return;
        root = enter_root(*engine, folder.path.string(), packed(), nullptr);
    }
    ~Game() {
        if (engine) engine->tree().set_root(nullptr);
        engine.reset();
    }
    bool ok() const { return engine && engine->ok() && root; }
    const std::string& screen() const { return root->current_screen(); }

    // One iteration of the real loop; the gap since the previous one's start, ms.
    double frame() {
        const double start = now_ms();
        const double gap = last_start > 0 ? start - last_start : 0;
        last_start = start;
        if (phone) phone->usec = int64_t(start * 1000);
        engine->iterate();
        return gap;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void level_low() {
        root->d->graphics = Graphics::LOW;
        root->apply_settings();
    }
};

// Frame figures of one match; `start` holds the frames of its first second, `live` the rest.
struct FrameLog {
    std::vector<double> start, live;
    void add(double ms, double since_start_ms) { (since_start_ms <= 1000 ? start : live).push_back(ms); }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void print_frames(const FrameLog& log, const char* extra = "") {
    const std::vector<double>& v = log.live;
    const double over = double(std::count_if(v.begin(), v.end(), [](double ms) { return ms > 100; }));
    std::printf("median_ms=%.2f p99_ms=%.2f max_after_first_s_ms=%.1f frames_over_100ms=%.0f start_max_ms=%.1f "
                "frames=%zu %s\n",
                percentile(v, 0.5), percentile(v, 0.99), v.empty() ? 0 : *std::max_element(v.begin(), v.end()), over,
                log.start.empty() ? 0 : *std::max_element(log.start.begin(), log.start.end()), v.size() + log.start.size(),
                extra);
}

// A computer-against-computer friendly at LOW from the friendly menu to its result panel,
// halves of `half_s` seconds. Each frame's gap goes to `log` when given; `start_max` (when
// given) takes the longest frame of the match's first second. False when the match did not
// reach its result.
bool play_friendly(Game& game, double half_s, FrameLog* log, int seed, double* start_max = nullptr) {
    game.root->tap("quick");
    game.root->format = 1;
    game.root->watch = true;
    game.root->flow->next_seed = uint64_t(seed);
    // A player takes a few seconds over the menu; the game reads the match's files meanwhile.
    game.frames(90);
    // The tap lands inside a frame of the real loop: the frame that starts the match holds it.
    const double t0 = now_ms();
    game.root->tap("start");
    game.root->sim().duration = half_s;
    const double tap_ms = now_ms() - t0;
    double first = -1;
    for (int i = 0; i < 200000; ++i) {
        double ms = game.frame();
        if (first < 0) {
            first = game.last_start;
            ms = tap_ms + (now_ms() - first);  // the tap and the whole of the frame that follows it
        }
        if (log) log->add(ms, game.last_start - first);
        if (start_max && game.last_start - first <= 1000) *start_max = std::max(*start_max, ms);
        const std::string& s = game.screen();
        if (s == "result") return true;
        // Unmeasured runs skip the half-time show once it has been built and shown a while.
        if (!log && game.root->sim().interval_left > Match::COUNTDOWN && game.root->sim().interval_left < 25)
            game.root->tap("second_half");
        if (s != "match" && s != "loading") return false;
    }
    return false;
}

int run_friendly() {
    Game game;
    if (!game.ok()) return 1;
    game.level_low();
    game.frames(60);
    const double before = resident_mib();
    FrameLog log;
    if (!play_friendly(game, 45, &log, 6)) return 2;
    const double peak = peak_mib();
    game.root->tap("leave");
    game.frames(60);
    char extra[160];
    std::snprintf(extra, sizeof extra, "home_before_MiB=%.1f peak_MiB=%.1f home_after_MiB=%.1f score=%d-%d", before,
                  peak, resident_mib(), game.root->sim().score[0], game.root->sim().score[1]);
    print_frames(log, extra);
    return 0;
}

// 20 s more on the home cover: the resident size at their end and the heap's range over them.
struct Settled {
    double resident = 0, heap_low = 1e9, heap_high = 0;
};
Settled settle(Game& game) {
    Settled s;
    const double start = now_ms();
    while (now_ms() - start < 20000) {
        game.frame();
        const double h = heap_mib();
        s.heap_low = std::min(s.heap_low, h);
        s.heap_high = std::max(s.heap_high, h);
    }
    s.resident = resident_mib();
    return s;
}

// `count` friendlies in a row (halves of 12 s, the half-time show cut short), back to the home cover after each.
int run_memory(int count) {
    Game game;
    if (!game.ok()) return 1;
    game.level_low();
    game.frames(60);
    const double before = resident_mib(), heap_before = heap_mib();
    // The cover's own memory swings by 25 to 30 MiB for a while (BM_CoverMemory): the same
    // 20 s on it before the first match and after the last one compare like with like.
    const Settled settled_before = settle(game);
    std::string after;
    // The matches after the first start with what the first one's end let go of built again.
    double next_start = 0;
    for (int m = 0; m < count; ++m) {
        if (!play_friendly(game, 12, nullptr, 11 + m, m ? &next_start : nullptr)) return 2;
        game.root->tap("leave");
        game.frames(60);
        char one[32];
        std::snprintf(one, sizeof one, "%s%.0f", m ? "," : "", resident_mib());
        after += one;
    }
    const double home_after = resident_mib(), heap_after = heap_mib(), peak = peak_mib();
    const Settled settled_after = settle(game);
    std::printf("home_before_MiB=%.1f peak_MiB=%.1f home_after_MiB=%.1f heap_before_MiB=%.1f heap_after_MiB=%.1f "
                "next_start_max_ms=%.1f settled_before_MiB=%.1f settled_after_MiB=%.1f settled_heap_before_MiB=%.0f-%.0f "
                "settled_heap_after_MiB=%.0f-%.0f after_each=%s\n",
                before, peak, home_after, heap_before, heap_after, next_start, settled_before.resident,
                settled_after.resident, settled_before.heap_low, settled_before.heap_high, settled_after.heap_low,
                settled_after.heap_high, after.c_str());
    return 0;
}

// The home cover alone for `seconds` of real time, the resident and heap sizes every 10 s.
int run_cover(int seconds) {
    Game game;
    if (!game.ok()) return 1;
    game.level_low();
    const double start = now_ms();
    std::string marks;
    double next = 0;
    const double first = resident_mib(), first_heap = heap_mib();
    while (now_ms() - start < seconds * 1000.0) {
        game.frame();
        if (now_ms() - start >= next) {
            char one[32];
            std::snprintf(one, sizeof one, "%s%.0f/%.0f", marks.empty() ? "" : ",", resident_mib(), heap_mib());
            marks += one;
            next += 10000;
        }
    }
    std::printf("cover_start_MiB=%.1f cover_end_MiB=%.1f heap_start_MiB=%.1f heap_end_MiB=%.1f every_10s=%s\n", first,
                resident_mib(), first_heap, heap_mib(), marks.c_str());
    return 0;
}

// The real game as a duel client of a real room server, against a scripted second player.
int run_duel() {
    using namespace zarvo::testing;
    const auto results = temp_folder("zarvo_bench_live");
    int port = 0;
    auto server = start_server({{"ZARVO_CODE", "banco-vivo"}, {"ZARVO_TEST_SECONDS", "45"},
                                {"ZARVO_RESULTS", results.string()}},
                               port);
    if (!server) return 3;
    ::setenv("ZARVO_CODE", "banco-vivo", 1);
    ::setenv("ZARVO_PORT", std::to_string(port).c_str(), 1);
    Game game({"--client-test"});
    if (!game.ok()) return 1;
    game.level_low();
    TestPlayer other(port);
    other.cmd.move = {-1, 0};
    other.client.join("127.0.0.1", "banco-vivo");
    FrameLog log;
    double first = -1;
    const double t0 = now_ms();
    // The second player ticks at 60 Hz on this thread between the game's frames.
    double other_clock = now_ms();
    while (now_ms() - t0 < 400000) {
        while (now_ms() - other_clock >= 1000.0 / 60) {
            other.tick();
            other_clock += 1000.0 / 60;
        }
        const bool on_match = game.screen() == "match";
        const double ms = game.frame();
        if (game.engine->quitting()) break;
        if (on_match && first < 0) first = game.last_start;
        if (first >= 0 && game.screen() == "match") log.add(ms, game.last_start - first);
        if (first >= 0 && game.screen() == "result") break;  // the result panel ends the match
    }
    if (first < 0) return 2;
    print_frames(log);
    return 0;
}

// A paced match load through the real root, the desktop profile with the paced loader on or
// an Android phone's compact profile: every build task timed on its own.
int run_paced(bool compact) {
    Game game({}, compact);
    if (!game.ok()) return 1;
    game.level_low();
    game.root->paced_loading = true;
    game.frames(30);
    game.root->tap("quick");
    game.root->format = 1;
    game.frames(3);
    game.root->tap("start");
    if (game.screen() != "loading") return 2;
    // Wall time, and this thread's CPU time: on a busy machine a task's wall time also holds
    // the moments the scheduler gave its core to another process.
    double longest = 0, longest_cpu = 0, stands = 0;
    std::string longest_name;
    for (LoadTask& task : game.root->loading->jobs) {
        auto run = std::move(task.run);
        task.run = [&, run, name = task.name] {
            const double t0 = now_ms(), c0 = thread_cpu_ms();
            if (run) run();
            const double ms = now_ms() - t0;
            longest_cpu = std::max(longest_cpu, thread_cpu_ms() - c0);
            if (ms > longest) {
                longest = ms;
                longest_name = name;
            }
            if (name == "stand") stands = std::max(stands, ms);
        };
    }
    const double t0 = now_ms();
    int frames = 0;
    while (game.screen() == "loading" && frames < 5000) {
        game.frame();
        ++frames;
    }
    if (game.screen() != "match") return 3;
    std::printf("longest_task_ms=%.2f longest_task_cpu_ms=%.2f longest_stand_ms=%.2f load_ms=%.0f frames=%d "
                "longest_task=%s compact=%d\n",
                longest, longest_cpu, stands, now_ms() - t0, frames, longest_name.c_str(),
                int(game.root->flow->field->compact()));
    return 0;
}

// Runs this program with `--run=<what>` and reads its line of figures into the counters.
bool child(benchmark::State& state, const std::string& what) {
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --run=" + what;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return false;
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    const int status = ::pclose(p);
    if (status != 0 || out.empty()) {
        state.SkipWithError(("the run '" + what + "' failed: " + out).c_str());
        return false;
    }
    std::istringstream words(out);
    std::string word, label;
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        char* end = nullptr;
        const double value = std::strtod(word.c_str() + eq + 1, &end);
        if (end && *end == '\0') {
            state.counters[word.substr(0, eq)] = value;
        } else {
            label += (label.empty() ? "" : " ") + word;
        }
    }
    state.SetLabel(label);
    return true;
}

void BM_FriendlyFrames(benchmark::State& state) {
    for (auto _ : state) child(state, "friendly");
}
BENCHMARK(BM_FriendlyFrames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_DuelClientFrames(benchmark::State& state) {
    for (auto _ : state) child(state, "duel");
}
BENCHMARK(BM_DuelClientFrames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_MatchMemory(benchmark::State& state) {
    for (auto _ : state) child(state, "memory" + std::to_string(state.range(0)));
}
BENCHMARK(BM_MatchMemory)->Arg(1)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_PacedLoad(benchmark::State& state) {
    const bool compact = state.range(0) != 0;
    for (auto _ : state) child(state, compact ? "paced-compact" : "paced-desktop");
}
BENCHMARK(BM_PacedLoad)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_CoverMemory(benchmark::State& state) {
    for (auto _ : state) child(state, "cover");
}
BENCHMARK(BM_CoverMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--run=friendly") return run_friendly();
        if (a == "--run=duel") return run_duel();
        if (a == "--run=cover") return run_cover(120);
        if (a == "--run=paced-desktop") return run_paced(false);
        if (a == "--run=paced-compact") return run_paced(true);
        if (a.rfind("--run=memory", 0) == 0) return run_memory(std::atoi(a.c_str() + 12));
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (getloadavg(load, 3) == 3) std::printf("load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
