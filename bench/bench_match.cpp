// The match simulation's speed: whole computer matches, the crowded tick where every
// player is near the ball and both brains re-plan, and heap allocations per live step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "simulation/match.h"

namespace {

// Heap allocations made by this program (counted for the allocation benchmark).
size_t allocations = 0;

}  // namespace

void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using namespace zarvo;

constexpr double DT = 1.0 / 60.0;
constexpr int SEEDS = 8;

Match computer_match(int n, uint64_t seed) {
    Match m;
    m.setup(n, 180, 2, false, 0, false, seed);
    m.humans = {false, false};
    return m;
}

// A whole match at the default half of 180 s, computer against computer.
void BM_FullMatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    uint64_t seed = 1;
    int64_t steps = 0;
    for (auto _ : state) {
        Match m = computer_match(n, seed);
        seed = seed % SEEDS + 1;
        while (!m.finished) {
            m.step(DT);
            ++steps;
        }
        benchmark::DoNotOptimize(m.score);
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["steps_per_match"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullMatch)->Arg(11)->Arg(5)->Unit(benchmark::kMillisecond);

// Live ticks of an eleven-a-side match with all 22 players packed within a few metres
// of the ball and both brains forced to re-plan: the heaviest tick there is. Each
// iteration restores one of several such positions and times its one step.
void BM_CrowdedTick(benchmark::State& state) {
    std::vector<Match> crowds;
    Match m = computer_match(11, 3);
    while (crowds.size() < 64) {
        for (int k = 0; k < 97; ++k) m.step(DT);
        if (m.finished) m = computer_match(11, crowds.size() + 4);
        if (m.freeze > 0.0 || m.penalty || m.interval_left > 0.0 || m.finished) continue;
        Match c = m;
        for (size_t i = 0; i < c.players.size(); ++i) {
            const double angle = static_cast<double>(i) * 2.39996;
            const double r = 0.8 + 0.12 * static_cast<double>(i);
            c.players[i].p = c.ball + Vec2{std::cos(angle), std::sin(angle)} * r;
        }
        crowds.push_back(c);
    }
    Match work = crowds[0];
    size_t k = 0;
    for (auto _ : state) {
        work = crowds[k];
        k = (k + 1) % crowds.size();
        for (Tactics& b : work.brains) {
            b.next_scan = 0.0;
            b.previous = -2;
        }
        const auto start = std::chrono::steady_clock::now();
        work.step(DT);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work.ball);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_CrowdedTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Heap allocations per step of live play (the ball in play before and after the step)
// over whole matches: over every live step, and over the quiet ones that raise no match
// event (a kick, a pick-up, a save, a tackle call).
void BM_LiveStepAllocations(benchmark::State& state) {
    int64_t live_steps = 0;
    int64_t quiet_steps = 0;
    size_t live_allocations = 0;
    size_t quiet_allocations = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        Match m = computer_match(11, seed);
        seed = seed % SEEDS + 1;
        while (!m.finished) {
            const bool live_before = m.freeze == 0.0 && !m.penalty && m.interval_left == 0.0;
            const int64_t seq = m.sound_seq;
            const size_t before = allocations;
            m.step(DT);
            const size_t made = allocations - before;
            if (!live_before || m.freeze > 0.0 || m.penalty || m.finished) continue;
            ++live_steps;
            live_allocations += made;
            if (m.sound_seq == seq) {
                ++quiet_steps;
                quiet_allocations += made;
            }
        }
    }
    const auto per = [](size_t a, int64_t n) {
        return n > 0 ? static_cast<double>(a) / static_cast<double>(n) : 0.0;
    };
    state.counters["allocs_per_live_step"] = per(live_allocations, live_steps);
    state.counters["allocs_per_quiet_step"] = per(quiet_allocations, quiet_steps);
    state.counters["live_steps"] = static_cast<double>(live_steps);
}
BENCHMARK(BM_LiveStepAllocations)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
