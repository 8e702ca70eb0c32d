// The room server as a process: its share of one core over a whole real duel (sockets,
// both players scripted at 60 ticks a second, plain and DTLS), while it stands empty,
// and while one address floods it with connections that come back whenever dropped;
// eight rooms at once (eight processes on eight ports); and one room with two real game
// clients (`zarvo --client-test`, offscreen and silent).
// CPU is the server processes' own run time as the scheduler counts it, so the figures
// hold on a loaded machine; `load1` is the one-minute load average as each run began.
// Real time: each run takes about a minute.
#include "net_test_certs.h"
#include "server_process.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>

#include <atomic>

namespace {

using namespace zarvo;
using namespace zarvo::testing;
using Clock = std::chrono::steady_clock;

constexpr const char* CODE = "banco-sala";
constexpr double TICK_S = 1.0 / 60.0;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double load_average() {
    double one = 0;
    std::ifstream("/proc/loadavg") >> one;
    return one;
}

// Seconds the process's threads have run: the first field of each thread's schedstat
// (nanoseconds), far finer than the clock ticks of its stat line.
double cpu_seconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return 0;
    double ns = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        double run = 0;
        std::ifstream(tasks + "/" + e->d_name + "/schedstat") >> run;
        ns += run;
    }
    ::closedir(dir);
    return ns * 1e-9;
}

double cpu_seconds(const std::vector<std::unique_ptr<Process>>& servers) {
    double s = 0;
    for (const auto& p : servers) s += cpu_seconds(p->pid());
    return s;
}

// CPU share (percent of one core) of `servers` together while `work` runs; `seconds`
// gets its wall time.
template <class Work>
double share(const std::vector<std::unique_ptr<Process>>& servers, Work work, double* seconds = nullptr) {
    const double cpu0 = cpu_seconds(servers);
    const auto t0 = Clock::now();
    work();
    const double wall = since(t0);
    if (seconds) *seconds = wall;
    return 100.0 * (cpu_seconds(servers) - cpu0) / wall;
}

// Runs `step` once every 1/60 s of real time until it says stop or `limit_s` passes.
template <class Step>
void every_tick(double limit_s, Step step) {
    const auto t0 = Clock::now();
    auto next = t0;
    while (since(t0) < limit_s && step()) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
}

struct Rooms {
    TestCerts certs;
    std::filesystem::path results = temp_folder("zarvo_bench_server");
    std::vector<std::unique_ptr<Process>> servers;
    std::vector<int> ports;
    std::vector<std::unique_ptr<TestPlayer>> players;
    bool dtls = false;

    Rooms(size_t count, bool with_dtls) : dtls(with_dtls) {
        std::map<std::string, std::string> env = {
            {"ZARVO_CODE", CODE}, {"ZARVO_TEST_SECONDS", "20"}, {"ZARVO_RESULTS", results.string()}};
        if (dtls) {
            env["ZARVO_TLS_CERT"] = certs.server_cert;
            env["ZARVO_TLS_KEY"] = certs.server_key;
        }
        for (size_t i = 0; i < count; ++i) {
            int port = 0;
            auto server = start_server(env, port);
            if (!server) break;
            servers.push_back(std::move(server));
            ports.push_back(port);
        }
    }
    ~Rooms() {
        players.clear();
        for (auto& s : servers) s->stop();
        std::filesystem::remove_all(results);
    }
    bool ok(size_t count) const { return servers.size() == count; }

    // Two scripted players in every room, the one running right, the other left.
    void join() {
        for (int port : ports) {
            for (double dir : {1.0, -1.0}) {
                auto p = std::make_unique<TestPlayer>(port);
                p->client.dtls_on_private = dtls;
                if (dtls) p->client.trusted_ca = TestCerts::read(certs.ca_cert);
                p->cmd.move = {dir, 0};
                p->client.join("127.0.0.1", CODE);
                players.push_back(std::move(p));
            }
        }
    }
    // Every duel played to its result (at most two minutes); its wall time.
    double play() {
        double seconds = 0;
        const auto t0 = Clock::now();
        every_tick(120, [&] {
            bool all_done = true;
            for (auto& p : players) {
                p->tick();
                all_done &= p->shell.screen_now == "result";
            }
            return !all_done;
        });
        seconds = since(t0);
        return seconds;
    }
};

void idle_for(double s) {
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

void duel(benchmark::State& state, bool dtls) {
    const std::string tag = dtls ? "_dtls" : "";
    for (auto _ : state) {
        state.counters["load1"] = load_average();
        Rooms rooms(1, dtls);
        if (!rooms.ok(1)) {
            state.SkipWithError("the server did not start");
            return;
        }
        const double idle = share(rooms.servers, [] { idle_for(5); });
        rooms.join();
        double seconds = 0;
        const double playing = share(rooms.servers, [&] { rooms.play(); }, &seconds);
        // A flood of twelve connections from another address that come back whenever
        // they are dropped.
        const int port = rooms.ports[0];
        const net::TlsTrust trust{"127.0.0.1", dtls ? TestCerts::read(rooms.certs.ca_cert) : ""};
        std::vector<std::unique_ptr<net::Client>> flood(12);
        const double flooded = share(rooms.servers, [&] {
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
        state.counters["idle" + tag + "_pct"] = idle;
        state.counters["duel" + tag + "_pct"] = playing;
        state.counters["duel_s"] = seconds;
        // Server CPU per tick of the duel, in µs.
        state.counters["us_per_tick"] = playing / 100.0 * TICK_S * 1e6;
        state.counters["flood" + tag + "_pct"] = flooded;
    }
}

void BM_ServerProcessPlain(benchmark::State& state) {
    duel(state, false);
}
void BM_ServerProcessDtls(benchmark::State& state) {
    duel(state, true);
}

// Eight rooms on one machine, each its own process on its own port, sixteen players in
// all: what they cost together, idle and through their duels, and per room.
void BM_EightRooms(benchmark::State& state) {
    const bool dtls = state.range(0) != 0;
    constexpr size_t ROOMS = 8;
    for (auto _ : state) {
        state.counters["load1"] = load_average();
        Rooms rooms(ROOMS, dtls);
        if (!rooms.ok(ROOMS)) {
            state.SkipWithError("the servers did not start");
            return;
        }
        const double idle = share(rooms.servers, [] { idle_for(5); });
        rooms.join();
        double seconds = 0;
        const double playing = share(rooms.servers, [&] { rooms.play(); }, &seconds);
        size_t finished = 0;
        for (const auto& p : rooms.players) finished += p->shell.screen_now == "result";
        state.counters["eight_idle_pct"] = idle;
        state.counters["eight_duel_pct"] = playing;
        state.counters["per_room_pct"] = playing / ROOMS;
        state.counters["duel_s"] = seconds;
        state.counters["players_done"] = static_cast<double>(finished);
    }
}

// One room and two real game clients (`zarvo --client-test`, offscreen and silent):
// the server's share while they play the duel to its result.
void BM_ServerWithGameClients(benchmark::State& state) {
    for (auto _ : state) {
        state.counters["load1"] = load_average();
        Rooms rooms(1, false);
        if (!rooms.ok(1)) {
            state.SkipWithError("the server did not start");
            return;
        }
        std::vector<std::unique_ptr<Process>> clients;
        int status[2] = {-1, -1};
        double seconds = 0;
        const double playing = share(
            rooms.servers,
            [&] {
                for (int i = 0; i < 2; ++i) {
                    const auto home = rooms.results / ("client" + std::to_string(i));
                    std::filesystem::create_directories(home);
                    clients.push_back(std::make_unique<Process>(
                        std::vector<std::string>{"--client-test", "--test"},
                        std::map<std::string, std::string>{{"ZARVO_CODE", CODE},
                                                           {"ZARVO_PORT", std::to_string(rooms.ports[0])},
                                                           {"XDG_DATA_HOME", home.string()},
                                                           {"SDL_VIDEODRIVER", "offscreen"},
                                                           {"SDL_AUDIODRIVER", "dummy"},
                                                           {"ALSOFT_DRIVERS", "null"},
                                                           {"MESA_GL_VERSION_OVERRIDE", "3.3"},
                                                           {"MESA_GLSL_VERSION_OVERRIDE", "330"}}));
                }
                const auto t0 = Clock::now();
                while (since(t0) < 240 && (status[0] < 0 || status[1] < 0))
                    for (int i = 0; i < 2; ++i)
                        if (status[i] < 0) status[i] = clients[i]->wait_exit(50);
            },
            &seconds);
        if (status[0] != 0 || status[1] != 0) {
            state.SkipWithError("a game client did not finish its duel");
            return;
        }
        state.counters["game_duel_pct"] = playing;
        state.counters["duel_s"] = seconds;
    }
}

// What any 60 Hz UDP server costs on this machine, for comparison: a thread that sleeps
// to each tick (one absolute sleep), reads its socket until it is empty and sends what a
// duel's room sends (two 600-byte states every fourth tick, and eight small datagrams a
// second), while another thread sends it one 40-byte datagram a tick. `floor_sleep_pct`
// is the sleep alone; `floor_pct` the sleep with that traffic; `floor_wake_pct` the same
// traffic with a sleep that also ends when a datagram arrives (a poll until the tick, the
// datagram read at once, then back to sleep). Its own thread's CPU time.
void BM_TickFloor(benchmark::State& state) {
    auto udp = [] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return std::make_pair(fd, a);
    };
    auto thread_cpu = [] {
        rusage u{};
        ::getrusage(RUSAGE_THREAD, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    for (auto _ : state) {
        state.counters["load1"] = load_average();
        const auto [server, server_at] = udp();
        const auto [client, client_at] = udp();
        uint8_t out[600] = {}, in[2048];
        // Ten seconds of ticks; the share of one core this thread took.
        auto ticks = [&](bool traffic, bool wake_on_datagram = false) {
            std::atomic<bool> running{true};
            std::thread peer([&, client = client, server_at = server_at] {
                uint8_t buf[2048] = {};
                // Half a tick out of step with the server, as a client's clock is.
                std::this_thread::sleep_for(std::chrono::microseconds(8333));
                every_tick(1e9, [&] {
                    if (traffic) ::sendto(client, buf, 40, 0, reinterpret_cast<const sockaddr*>(&server_at), sizeof server_at);
                    while (::recv(client, buf, sizeof buf, 0) > 0) {
                    }
                    return running.load();
                });
            });
            const double cpu0 = thread_cpu();
            const auto t0 = Clock::now();
            auto next = t0;
            for (int tick = 1; since(t0) < 10; ++tick) {
                next += std::chrono::microseconds(16667);
                // With `wake_on_datagram` a datagram that comes first ends the sleep; it is
                // read at once and the sleep goes on to the tick.
                for (auto now = Clock::now(); wake_on_datagram && now < next; now = Clock::now()) {
                    pollfd p{server, POLLIN, 0};
                    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count();
                    const timespec wait{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
                    if (::ppoll(&p, 1, &wait, nullptr) <= 0) break;
                    while (::recv(server, in, sizeof in, 0) > 0) {
                    }
                }
                std::this_thread::sleep_until(next);
                if (!traffic) continue;
                while (::recv(server, in, sizeof in, 0) > 0) {
                }
                auto send = [&](size_t n) {
                    ::sendto(server, out, n, 0, reinterpret_cast<const sockaddr*>(&client_at), sizeof client_at);
                };
                if (tick % 4 == 0) send(600), send(600);
                if (tick % 15 == 0) send(40), send(40);
            }
            const double pct = 100.0 * (thread_cpu() - cpu0) / since(t0);
            running = false;
            peer.join();
            return pct;
        };
        state.counters["floor_sleep_pct"] = ticks(false);
        state.counters["floor_pct"] = ticks(true);
        state.counters["floor_wake_pct"] = ticks(true, true);
        ::close(server);
        ::close(client);
    }
}

BENCHMARK(BM_TickFloor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServerProcessPlain)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServerProcessDtls)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_EightRooms)->ArgName("dtls")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServerWithGameClients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
