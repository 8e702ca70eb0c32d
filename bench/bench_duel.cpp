// Cost of one room on the server: a whole duel (two 180 s halves and the half-time show)
// with both players sending input 30 times a second, and the state stream it sends;
// plus the pieces: building a state packet and applying one on a client.
#include "online/room.h"
#include "online/snapshot.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace zarvo;
using namespace zarvo::online;

// Stands in for the network: it delivers nothing and only adds up what the room sends. Peers 2 and
// 3 map to slots 0 and 1; the check on the id keeps `peer - 2` within the arrays.
struct CountingLink : RoomLink {
    size_t bytes[2] = {0, 0};
    size_t packets[2] = {0, 0};
    void send(uint32_t peer, uint8_t, const Bytes& m) override {
        if (peer == 2 || peer == 3) {
            bytes[peer - 2] += m.size();
            ++packets[peer - 2];
        }
    }
    void disconnect(uint32_t) override {}
};

void BM_RoomFullDuel(benchmark::State& state) {
    double ticks = 0, bytes = 0, packets = 0;
    int counter = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CountingLink link;
        RoomSetup s;
        s.secret = "banco-1";
        // Repeatable in place of random: 2n - 1 zeros and a last letter that cycles through a to
        // f. With n = 2 the first call gives "000b" and the second "000c"; values repeat after six
        // calls. n must be at least 1, or the length wraps round.
        s.random_hex = [&counter](size_t n) {
            return std::string(2 * n - 1, '0') + char('a' + (++counter % 6));
        };
        Room room(link, std::move(s));
        int64_t now = 0;
        // Both players join and identify with the room's own secret before the clock starts
        // moving.
        for (uint32_t id : {2u, 3u}) {
            room.peer_added(id, now);
            const Bytes b = encode_identify({"banco-1", ""});
            room.receive(id, 0, b.data(), b.size(), now);
        }
        Direction d;
        d.move = {0.7, 0.2};
        const Bytes input = encode_direction(d);
        int64_t t = 0;
        while (!room.completed) {
            ++t;
            // Simulated milliseconds, worked out from the tick count so that rounding never builds
            // up: ticks 1, 2, 3 give 16, 33, 50, and tick 60 gives exactly 1000. Nothing sleeps,
            // so the duel runs as fast as the machine allows.
            now = t * 1000 / 60;
            // Every second tick of 60 a second makes 30 inputs a second, handed over before the
            // tick that follows them.
            if (t % 2 == 0)
                for (uint32_t id : {2u, 3u}) room.receive(id, 1, input.data(), input.size(), now);
            room.tick(now, 1.0 / 60);
        }
        ticks += static_cast<double>(t);
        // Only the first client's traffic is summed, which makes the rates below per client.
        bytes += static_cast<double>(link.bytes[0]);
        packets += static_cast<double>(link.packets[0]);
    }
    // Simulated seconds over all iterations together, so the rates divide totals by totals.
    const double duel_seconds = ticks / 60.0;
    state.counters["ticks_per_duel"] = ticks / static_cast<double>(state.iterations());
    state.counters["bytes_per_s_per_client"] = bytes / duel_seconds;
    state.counters["packets_per_s_per_client"] = packets / duel_seconds;
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Share of one core that a room keeps busy while its duel runs in real time.
    state.counters["server_cpu_percent"] = 100.0 * spent / duel_seconds;
}
BENCHMARK(BM_RoomFullDuel)->Unit(benchmark::kMillisecond);

// Ten seconds of play (600 steps of 1/60 s) with one side's stick held, so the packets describe a
// match under way and not a kick-off.
Match playing_match() {
    Match m;
    m.setup(11, 180, 2, false, 0, true, 3);
    m.commands[0].move = {1, 0};
    for (int i = 0; i < 600; ++i) m.step(1.0 / 60);
    return m;
}

void BM_SnapshotEncode(benchmark::State& state) {
    const Match m = playing_match();
    size_t size = 0;
    for (auto _ : state) {
        // Taking the snapshot is timed along with encoding it.
        const Bytes b = encode_state(CallId::SYNC_STATE, 40, snapshot(m));
        size = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["packet_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SnapshotEncode);

void BM_DecodeApply(benchmark::State& state) {
    const Bytes b = encode_state(CallId::SYNC_STATE, 40, snapshot(playing_match()));
    Match mirror;
    // Set up like the source match but for the last argument. It is not reset between iterations,
    // so from the second one on the same state is applied over itself.
    mirror.setup(11, 180, 2, false, 0, true, 4);
    for (auto _ : state) {
        const Message m = decode(b);
        benchmark::DoNotOptimize(apply_state(m.state, mirror));
    }
}
BENCHMARK(BM_DecodeApply);

}  // namespace

BENCHMARK_MAIN();
