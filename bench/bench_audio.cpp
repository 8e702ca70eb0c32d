// Sound: the audio node's work per frame with the commentary director over a whole
// computer match, a clip loaded on the main thread, and ten players mixed through the
// loopback device; heap allocations per frame in both.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "commentary/sound.h"
#include "engine/audio/audio_device.h"
#include "simulation/match.h"

namespace {
size_t allocations = 0;  // heap allocations made by this program
}  // namespace

void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace zarvo;
using Clock = std::chrono::steady_clock;
constexpr double DT = 1.0 / 60.0;

Files packed() {
    const auto user = std::filesystem::temp_directory_path() / ("zarvo_bench_audio_" + std::to_string(::getpid()));
    return Files(user.string(), ZARVO_BINARY_DIR);
}

// One frame of match audio (the tick's event dispatch and director, then the frame's
// narrator and crowd) over whole computer matches; only the audio calls are timed.
void BM_AudioFrame(benchmark::State& state) {
    auto device = AudioDevice::open_silent();
    TaskPool pool;
    AudioSetup setup(packed());
    setup.device = device.get();
    setup.pool = &pool;
    setup.seed = 3;
    SceneTree tree;
    tree.set_root(std::make_unique<Node>("root"));
    Audio* audio = tree.root()->add_child(std::make_unique<Audio>(setup));
    Match m;
    Squads2 squads;
    uint64_t seed = 1;
    size_t frames = 0, quiet_frames = 0, allocs = 0, quiet_allocs = 0;
    auto restart = [&] {
        m = Match();
        m.setup(11, 180.0, 2, false, 0, false, seed++);
        m.humans = {false, false};
        audio->ambient(true);
        audio->start_game(m.rainy, {"Atlético Río", "Sol Andino"}, &squads, 0);
    };
    restart();
    for (auto _ : state) {
        if (m.finished) restart();
        m.step(DT);
        const int64_t seq = audio->seq;
        const double started = audio->starting_at;
        const size_t before = allocations;
        const auto t0 = Clock::now();
        if (m.interval_left <= 0.0) audio->action(m);
        audio->process(DT);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        const size_t made = allocations - before;
        ++frames;
        allocs += made;
        if (audio->seq == seq && audio->starting_at == started && !audio->next) {
            ++quiet_frames;
            quiet_allocs += made;
        }
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
    state.counters["allocs_per_quiet_frame"] = quiet_frames ? double(quiet_allocs) / double(quiet_frames) : 0.0;
    tree.set_root(nullptr);
}
BENCHMARK(BM_AudioFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A bank clip read and decoded on the main thread, as delivery does without background loading.
void BM_SyncClipLoad(benchmark::State& state) {
    const Files files = packed();
    for (auto _ : state) {
        auto bytes = files.read_packed("audio/a_finish0.ogg");
        benchmark::DoNotOptimize(decode_ogg(*bytes));
    }
}
BENCHMARK(BM_SyncClipLoad)->Unit(benchmark::kMillisecond);

// Ten players sounding at once (looped crowd, roar, narrator line, seven tones looped),
// mixed through the loopback device one 60 Hz frame at a time.
void BM_TenPlayersMixed(benchmark::State& state) {
    auto device = AudioDevice::open_loopback(44100);
    if (!device) {
        state.SkipWithError("no loopback device");
        return;
    }
    const Files files = packed();
    std::vector<std::unique_ptr<AudioPlayer>> players;
    for (const char* path : {"audio/stands.ogg", "audio/roar.ogg", "audio/a_finish0.ogg"}) {
        players.push_back(std::make_unique<AudioPlayer>(*device));
        players.back()->set_clip(decode_ogg(*files.read_packed(path)));
    }
    for (int i = 0; i < 7; ++i) {
        std::vector<int16_t> tone(22050 / 4);
        for (size_t k = 0; k < tone.size(); ++k) tone[k] = int16_t(3000 * std::sin(0.05 * double(k) * (i + 1)));
        players.push_back(std::make_unique<AudioPlayer>(*device));
        players.back()->set_clip(make_pcm_clip(std::move(tone), 22050));
    }
    for (auto& p : players) {
        p->set_looping(true);
        p->set_volume_db(-6.0);
        p->play();
    }
    const int frames = 44100 / 60;
    std::vector<int16_t> out(size_t(frames) * 2);
    size_t allocs = 0, count = 0;
    double busy = 0.0;
    for (auto _ : state) {
        const size_t before = allocations;
        const auto t0 = Clock::now();
        device->render(out.data(), frames);
        for (auto& p : players) benchmark::DoNotOptimize(p->playing());
        busy += std::chrono::duration<double>(Clock::now() - t0).count();
        allocs += allocations - before;
        ++count;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(count);
    // Share of one core: the mixing time of a 60 Hz frame over the frame's 16.7 ms, in %.
    state.counters["core_percent"] = 100.0 * busy / (double(count) * DT);
}
BENCHMARK(BM_TenPlayersMixed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
