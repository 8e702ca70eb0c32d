#pragma once
// A room server and test players over real loopback sockets, in one process. The room's
// clock is moved by hand, one tick (1/60 s) per loop, so a duel with 1-second halves
// runs in a fraction of a second of real time; ENet's own timers stay on the real clock.
#include "online/network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zarvo::testing {

using online::DuelClient;
using online::DuelShell;
using online::Network;

constexpr double DT = 1.0 / 60.0;

// The game shell as far as the duel client sees it.
struct TestShell : DuelShell {
    std::string screen_now = "online";
    std::string status;
    Match mirror;
    int seat = -1;
    int begins = 0;
    std::string screen() const override { return screen_now; }
    void set_status(const std::string& t) override { status = t; }
    void go_online() override { screen_now = "online"; }
    void begin_online(int s) override {
        // A return on the match screen keeps the mirror; a first start sets up a new duel.
        if (!(screen_now == "match" && seat == s)) {
            mirror = Match{};
            mirror.setup(11, 180, 2, false, 0, true, 1234);
            mirror.interval_enabled = true;
        }
        seat = s;
        screen_now = "match";
        ++begins;
    }
    Match& sim() override { return mirror; }
};

// One player: its shell, its client and a simple way of playing.
struct TestPlayer {
    TestShell shell;
    DuelClient client{shell};
    Command cmd;
    int applied = 0;  // state packets applied to the mirror
    int64_t seen = -1;
    bool saw_banner = false;

    explicit TestPlayer(int port) { client.port = port; }
    void tick() {
        client.tick(DT);
        if (client.last_seq >= 0 && client.last_seq != seen) ++applied;
        seen = client.last_seq;
        saw_banner |= shell.mirror.banner == "Reconectando…" && shell.mirror.freeze == 1;
        if (shell.screen_now != "match") return;
        if (shell.mirror.finished && client.retry <= 0) {
            shell.screen_now = "result";
            return;
        }
        if (shell.mirror.interval_left > 0) return;
        client.send_cmd(cmd);
        if (client.frame % 50 == 0)
            client.send_action(client.frame % 100 == 0 ? "shoot" : "pass", 0.8, {1, 0});
    }
};

// A room server on a free loopback port, with its console captured.
struct TestServer {
    std::map<std::string, std::string> env;
    std::ostringstream out, err;
    int64_t ms = 1000000;
    int ticks = 0;
    std::unique_ptr<Network> net;
    int status = 1;
    int port = 0;

    // Result files go to a temporary folder unless the test names one.
    std::filesystem::path own_results;

    TestServer(std::initializer_list<std::pair<const std::string, std::string>> values)
        : TestServer(std::map<std::string, std::string>(values)) {}
    explicit TestServer(std::map<std::string, std::string> values) : env(std::move(values)) {
        if (!env.count("ZARVO_RESULTS")) {
            own_results = std::filesystem::temp_directory_path() /
                          ("zarvo_results_" + std::to_string(::getpid()) + "_" + std::to_string(++made()));
            env["ZARVO_RESULTS"] = own_results.string();
        }
        const int base = 20000 + static_cast<int>(::getpid() * 37 % 30000);
        for (int attempt = 0; attempt < 40 && status != 0; ++attempt) {
            port = base + attempt * 13;
            if (!env.count("ZARVO_PORT_FIXED")) env["ZARVO_PORT"] = std::to_string(port);
            net = std::make_unique<Network>();
            online::ServeOptions o;
            o.loopback_only = true;
            o.env = [this](const char* k) -> const char* {
                auto it = env.find(k);
                return it == env.end() ? nullptr : it->second.c_str();
            };
            o.out = &out;
            o.err = &err;
            o.clock = [this] { return ms; };
            out.str("");
            err.str("");
            status = net->serve(o);
        }
        port = net->port;
    }
    ~TestServer() {
        std::error_code ec;
        if (!own_results.empty()) std::filesystem::remove_all(own_results, ec);
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    static int& made() {
        static int n = 0;
        return n;
    }
    void tick() {
        ++ticks;
        ms = 1000000 + ticks * 1000 / 60;
        net->tick(DT);
    }
    online::Room& room() { return *net->room; }
};

// Runs the server and the players one tick at a time until `done` or `max_ticks`;
// `pace_us` sleeps between ticks, so that real round trips (handshakes above all) fit in
// a few ticks of the hand-moved clock.
template <class Done>
bool run(TestServer& server, const std::vector<TestPlayer*>& players, Done done, int max_ticks,
         int pace_us = 300) {
    for (int i = 0; i < max_ticks; ++i) {
        server.tick();
        for (TestPlayer* p : players) p->tick();
        if (done()) return true;
        if (pace_us > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(pace_us));
        else if (i % 8 == 0)
            std::this_thread::yield();
    }
    return false;
}

// A loopback UDP relay between clients and the server that the test can cut and restore.
class CutProxy {
  public:
    // Listens on `listen` (another loopback address, say) and relays to the server on
    // 127.0.0.1.
    explicit CutProxy(int server_port, const char* listen = "127.0.0.1") {
        server_ = addr(static_cast<uint16_t>(server_port));
        fd_ = open_socket();
        sockaddr_in a = addr(0);
        ::inet_pton(AF_INET, listen, &a.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~CutProxy() {
        for (auto& [k, f] : flows_) ::close(f.up);
        ::close(fd_);
    }
    void pump() {
        uint8_t buf[2048];
        for (int guard = 0; guard < 512; ++guard) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) break;
            if (cut) continue;
            auto it = flows_.find(from.sin_port);
            if (it == flows_.end()) {
                Flow f{open_socket(), from, static_cast<int>(flows_.size())};
                ::connect(f.up, reinterpret_cast<sockaddr*>(&server_), sizeof server_);
                it = flows_.emplace(from.sin_port, f).first;
            }
            ::send(it->second.up, buf, static_cast<size_t>(n), 0);
            ++datagrams_up;
        }
        for (auto& [k, f] : flows_) {
            for (int guard = 0; guard < 512; ++guard) {
                const ssize_t n = ::recv(f.up, buf, sizeof buf, 0);
                if (n < 0) break;
                if (cut) continue;
                ::sendto(fd_, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&f.from), sizeof f.from);
                f.down += static_cast<size_t>(n);
            }
        }
    }
    // The bytes relayed from the server to each client so far, in the order they came.
    std::vector<size_t> bytes_down() const {
        std::vector<std::pair<int, size_t>> order;
        for (const auto& [k, f] : flows_) order.emplace_back(f.order, f.down);
        std::sort(order.begin(), order.end());
        std::vector<size_t> out;
        for (const auto& [o, n] : order) out.push_back(n);
        return out;
    }
    // Set from another thread than the one that pumps, in the process tests.
    std::atomic<bool> cut{false};
    std::atomic<size_t> datagrams_up{0};  // relayed from the clients to the server so far
    int port = 0;

  private:
    struct Flow {
        int up;
        sockaddr_in from;
        int order = 0;
        size_t down = 0;
    };
    static sockaddr_in addr(uint16_t p) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(p);
        return a;
    }
    static int open_socket() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        return fd;
    }
    int fd_ = -1;
    sockaddr_in server_{};
    std::map<uint16_t, Flow> flows_;
};

inline std::filesystem::path temp_folder(const std::string& name) {
    auto p = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    return p;
}

}  // namespace zarvo::testing
