// The career is written after almost every tap and the standings are recounted on every
// call: both must stay cheap with the largest championship.
#include <benchmark/benchmark.h>

#include "club/championship.h"
#include "club/club.h"
#include "club/save_file.h"

namespace {

using namespace zarvo;

// The largest league (30 teams, 58 days) with every day resolved but the last.
Career largest_career() {
    Club club({}, false);
    club.enter(5, Club::entrants(5)[0]);
    while (club.data.event->day + 1 < static_cast<int>(club.data.event->rounds.size())) club.resolve_day();
    for (int64_t id = 0; id < 200; ++id) club.data.appearances[id] = {1, 2, 3, 4};
    return club.data;
}

void BM_EncodeCareer(benchmark::State& state) {
    const Career career = largest_career();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = SaveFile::encode(career.to_value());
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeCareer);

void BM_LoadCareer(benchmark::State& state) {
    const std::string file = SaveFile::encode(largest_career().to_value());
    for (auto _ : state) {
        const Career c = Career::merged(*SaveFile::decode(file));
        benchmark::DoNotOptimize(c.balance);
    }
}
BENCHMARK(BM_LoadCareer);

void BM_LeagueTable(benchmark::State& state) {
    const Career career = largest_career();
    for (auto _ : state) {
        const std::vector<StandingRow> rows = Championship::table(*career.event);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_LeagueTable);

}  // namespace

BENCHMARK_MAIN();
