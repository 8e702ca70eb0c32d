// The shell's match step and one frame of the loops, with the neighbours replaced by the
// recording doubles of the shell tests (no scene, no sound).
#include <benchmark/benchmark.h>

#include "flow_fixture.h"

namespace {

using zarvo::testing::TestShell;

// One play_tick of eleven a side with the human holding the stick and Run.
void BM_PlayTickElevenHuman(benchmark::State& state) {
    TestShell shell;
    shell.next_seed = 21;
    shell.begin("quick");
    shell.touch.begin_touch(0, {172 + 60, 549 - 20});
    shell.touch.begin_touch(-32, {0, 0}, 3);
    for (auto _ : state) {
        shell.play_tick(1.0 / 60);
        if (shell.sim().finished) {
            state.PauseTiming();
            shell.next_seed = 21;
            shell.begin("quick");
            shell.touch.begin_touch(0, {172 + 60, 549 - 20});
            shell.touch.begin_touch(-32, {0, 0}, 3);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(shell.sim().ball);
    }
}
BENCHMARK(BM_PlayTickElevenHuman);

// One frame of the loops on the match screen without a scene.
void BM_FrameNoScene(benchmark::State& state) {
    TestShell shell;
    shell.begin("quick");
    for (auto _ : state) {
        shell.frame(1.0 / 60);
        benchmark::DoNotOptimize(shell.opening_ad);
    }
}
BENCHMARK(BM_FrameNoScene);

}  // namespace

BENCHMARK_MAIN();
