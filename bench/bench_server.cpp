// The room server as a process: its share of one core over a whole real duel (sockets,
// both players scripted at 60 ticks a second, plain and DTLS), while it stands empty,
// and while one address floods it with connections that come back whenever dropped.
// Real time: each run takes a few tens of seconds.
#include "net_test_certs.h"
#include "server_process.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zarvo;
using namespace zarvo::testing;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// CPU share (percent of one core) of the server while `work` runs for its own length.
template <class Work>
double share(Process& server, Work work) {
    const double cpu0 = server.cpu_seconds();
    const auto t0 = Clock::now();
    work();
    return 100.0 * (server.cpu_seconds() - cpu0) / since(t0);
}

void duel(benchmark::State& state, bool dtls) {
    TestCerts certs;
    const auto results = temp_folder("zarvo_bench_server");
    std::map<std::string, std::string> env = {
        {"ZARVO_CODE", "banco-sala"}, {"ZARVO_TEST_SECONDS", "20"}, {"ZARVO_RESULTS", results.string()}};
    if (dtls) {
        env["ZARVO_TLS_CERT"] = certs.server_cert;
        env["ZARVO_TLS_KEY"] = certs.server_key;
    }
    for (auto _ : state) {
        int port = 0;
        auto server = start_server(env, port);
        if (!server) {
            state.SkipWithError("the server did not start");
            return;
        }
        const double idle = share(*server, [] { std::this_thread::sleep_for(std::chrono::seconds(5)); });
        TestPlayer a(port), b(port);
        for (TestPlayer* p : {&a, &b}) {
            p->client.dtls_on_private = dtls;
            if (dtls) p->client.trusted_ca = TestCerts::read(certs.ca_cert);
            p->client.join("127.0.0.1", "banco-sala");
        }
        a.cmd.move = {1, 0};
        b.cmd.move = {-1, 0};
        double seconds = 0;
        const double playing = share(*server, [&] {
            const auto t0 = Clock::now();
            while (since(t0) < 120 && !(a.shell.screen_now == "result" && b.shell.screen_now == "result")) {
                a.tick();
                b.tick();
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
            }
            seconds = since(t0);
        });
        // A flood of twelve connections from another address that come back whenever
        // they are dropped.
        const net::TlsTrust trust{"127.0.0.1", dtls ? TestCerts::read(certs.ca_cert) : ""};
        std::vector<std::unique_ptr<net::Client>> flood(12);
        const double flooded = share(*server, [&] {
            const auto t0 = Clock::now();
            while (since(t0) < 10) {
                for (auto& link : flood) {
                    net::Event e;
                    bool dropped = !link;
                    while (link && link->poll(e)) dropped |= e.kind == net::EventKind::DISCONNECTED;
                    if (dropped) {
                        net::OpenError err;
                        link = net::connect_client("127.0.0.1", static_cast<uint16_t>(port), online::PROTOCOL_VERSION,
                                                   dtls ? &trust : nullptr, err, "127.0.0.2");
                    }
                    if (link) link->flush();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        state.counters["idle_pct"] = idle;
        state.counters["duel_pct"] = playing;
        state.counters["duel_s"] = seconds;
        state.counters["flood_pct"] = flooded;
        server->stop();
    }
    std::filesystem::remove_all(results);
}

void BM_ServerProcessPlain(benchmark::State& state) {
    duel(state, false);
}
void BM_ServerProcessDtls(benchmark::State& state) {
    duel(state, true);
}
BENCHMARK(BM_ServerProcessPlain)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServerProcessDtls)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
