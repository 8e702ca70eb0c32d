// The real `zarvo --server --test` with two real game clients (`zarvo --client-test`,
// offscreen and silent) playing a duel to its end; the same with one client's link blacked
// out three times, and with the server killed and started again mid-duel; and a DTLS room
// reached through a non-private loopback address by players that trust its test
// authority, one that doesn't and one that speaks no DTLS.
#include "net_test_certs.h"
#include "server_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <iostream>
#include <regex>
#include <thread>

namespace {

using namespace zarvo;
using namespace zarvo::testing;

constexpr const char* NO_LINK = "Sin conexión. Verifica la dirección y el puerto UDP.";
constexpr const char* NEEDS_DTLS = "El servidor requiere DTLS con certificado válido.";

struct Score {
    int a = -1, b = -1;
    bool operator==(const Score& o) const { return a == o.a && b == o.b; }
};

std::optional<Score> score_after(const std::string& out, const std::string& tag) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(tag + "\\[(\\d+), (\\d+)\\]\n"))) return std::nullopt;
    return Score{std::stoi(m[1]), std::stoi(m[2])};
}

// One game client, offscreen and silent, with a data folder of its own, its frames timed by
// the swap probe, joining the room with `code` on `port`.
std::unique_ptr<Process> game_client(const std::filesystem::path& mine, const std::string& code, int port) {
    std::filesystem::create_directories(mine);
    std::map<std::string, std::string> env = {{"ZARVO_CODE", code},
                                              {"ZARVO_PORT", std::to_string(port)},
                                              {"XDG_DATA_HOME", mine.string()},
                                              {"SDL_VIDEODRIVER", "offscreen"},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"ALSOFT_DRIVERS", "no_such_driver"},  // no sound device at all
                                              {"MESA_GL_VERSION_OVERRIDE", "3.3"},
                                              {"MESA_GLSL_VERSION_OVERRIDE", "330"},
                                              {"ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"},
                                              {"SWAP_PROBE_OUT", (mine / "frames").string()},
                                              {"LD_PRELOAD", SWAP_PROBE}};
    return std::make_unique<Process>(std::vector<std::string>{"--client-test", "--test"}, env);
}

// The seats of every "ZARVO_CONNECTED " line, in order: one a start or a return.
std::vector<std::string> seats_of(const std::string& out) {
    std::vector<std::string> seats;
    const std::regex line("ZARVO_CONNECTED ([01])\n");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        seats.push_back((*it)[1]);
    return seats;
}

// Two game processes join a room through a relay that counts what each receives. Each
// client shows its countdown before the second half, prints the server's final score and
// ends by itself; the test gives up (and kills them all) after four minutes.
TEST(DuelProcesses, TwoGameClientsPlayADuelToItsEndOffscreenAndSilent) {
    const auto home = temp_folder("zarvo_e2e_game");
    const std::string code = "duelo-de-prueba";
    int port = 0;
    auto server = start_server({{"ZARVO_CODE", code},
                                {"ZARVO_TEST_SECONDS", "4"},
                                {"ZARVO_RESULTS", (home / "results").string()}},
                               port);
    ASSERT_TRUE(server);
    CutProxy relay(port);
    std::atomic<bool> relaying{true};
    std::thread pump([&] {
        while (relaying) {
            relay.pump();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<Process>> clients;
    for (int i = 0; i < 2; ++i)
        clients.push_back(game_client(home / ("client" + std::to_string(i)), code, relay.port));
    int status[2] = {-1, -1};
    const auto deadline = started + std::chrono::minutes(4);
    while (std::chrono::steady_clock::now() < deadline && (status[0] < 0 || status[1] < 0)) {
        for (int i = 0; i < 2; ++i)
            if (status[i] < 0) status[i] = clients[i]->wait_exit(50);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    relaying = false;
    pump.join();
    const auto outputs = [&] {
        std::string all = "server:\n" + server->out();
        for (int i = 0; i < 2; ++i)
            all += "\nclient " + std::to_string(i) + ":\n" + clients[i]->out() + clients[i]->err();
        return all;
    };
    ASSERT_TRUE(status[0] == 0 && status[1] == 0) << status[0] << " " << status[1] << "\n" << outputs();
    ASSERT_TRUE(server->wait_for("ZARVO_FINAL "));
    const std::string served = server->out();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(served, m, std::regex("ZARVO_FINAL ([0-9a-f]{24}) \\[(\\d+), (\\d+)\\]\n")));
    const Score final_score{std::stoi(m[2]), std::stoi(m[3])};
    std::vector<std::string> seats;
    for (int i = 0; i < 2; ++i) {
        const std::string out = clients[i]->out();
        std::smatch seat;
        ASSERT_TRUE(std::regex_search(out, seat, std::regex("ZARVO_CONNECTED ([01])\n"))) << out;
        seats.push_back(seat[1]);
        // The three digits of the countdown before the second half, in order.
        EXPECT_NE(out.find("ZARVO_INTERVAL 3\nZARVO_INTERVAL 2\nZARVO_INTERVAL 1\n"), std::string::npos) << out;
        EXPECT_EQ(score_after(out, "ZARVO_RESULT "), final_score) << out;
        std::cout << "client " << i << ": " << slurp(home / ("client" + std::to_string(i)) / "frames");
    }
    // The relay knows links, not processes: one a client, unless a client joined again.
    const auto received = relay.bytes_down();
    for (size_t k = 0; k < received.size(); ++k)
        std::cout << "link " << k << " received " << received[k] << " bytes, " << received[k] / wall << " bytes/s\n";
    std::cout << "wall time of the duel: " << wall << " s" << std::endl;
    std::sort(seats.begin(), seats.end());
    EXPECT_EQ(seats, (std::vector<std::string>{"0", "1"}));
    // The result file: its id the final line's, the score and the statistics rows of the
    // two sides as numbers.
    const auto j = nlohmann::json::parse(slurp(home / "results" / (std::string(m[1]) + ".json")));
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 3u);
    ASSERT_TRUE(j["id"].is_string());
    EXPECT_EQ(j["id"], std::string(m[1]));
    ASSERT_TRUE(j["score"].is_array());
    ASSERT_EQ(j["score"].size(), 2u);
    EXPECT_TRUE(j["score"][0].is_number_integer() && j["score"][1].is_number_integer());
    EXPECT_EQ((Score{j["score"][0], j["score"][1]}), final_score);
    ASSERT_TRUE(j["stats"].is_array());
    ASSERT_EQ(j["stats"].size(), 2u);
    for (const auto& row : j["stats"]) {
        ASSERT_TRUE(row.is_array());
        EXPECT_EQ(row.size(), 5u);
        for (const auto& v : row) EXPECT_TRUE(v.is_number());
    }
    EXPECT_EQ(server->stop(), 0);
    std::filesystem::remove_all(home);
}

// A duel of two game processes, each through a relay of its own so that the test can
// black one out; the relays are pumped on a thread of their own.
struct RelayedDuel {
    std::filesystem::path home;
    std::string code;
    std::map<std::string, std::string> server_env;
    int port = 0;
    std::unique_ptr<Process> server;
    std::vector<std::unique_ptr<CutProxy>> relays;
    std::vector<std::unique_ptr<Process>> clients;
    std::atomic<bool> relaying{true};
    std::thread pump;
    // Everything the test waits for gives up by then: a hang guard sized for the
    // sanitizer build on a loaded machine, under CTest's own limit.
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(280);

    RelayedDuel(const std::string& name, std::string room, const std::string& half_seconds)
        : home(temp_folder(name)), code(std::move(room)) {
        server_env = {{"ZARVO_CODE", code},
                      {"ZARVO_TEST_SECONDS", half_seconds},
                      {"ZARVO_RESULTS", (home / "results").string()}};
        server = start_server(server_env, port);
        if (!server) return;
        server_env["ZARVO_PORT"] = std::to_string(port);
        for (int i = 0; i < 2; ++i) relays.push_back(std::make_unique<CutProxy>(port));
        pump = std::thread([this] {
            while (relaying) {
                for (auto& r : relays) r->pump();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        for (int i = 0; i < 2; ++i)
            clients.push_back(game_client(home / ("client" + std::to_string(i)), code, relays[i]->port));
    }
    ~RelayedDuel() {
        relaying = false;
        if (pump.joinable()) pump.join();
        clients.clear();
        std::filesystem::remove_all(home);
    }
    bool before_deadline() const { return std::chrono::steady_clock::now() < deadline; }
    // Waits until `done`, or the deadline, or client `i` ending; whether `done` came.
    template <class Done>
    bool wait(int i, Done done) {
        while (before_deadline()) {
            if (done()) return true;
            if (clients[i]->wait_exit(100) >= 0) return done();
        }
        return false;
    }
    // Client `i` plays: its input reaches the server, 30 messages a second (still 8 at
    // 2 frames a second, with 8 ticks a frame at most) against the 4 or so pings and
    // acknowledgements of a client that is loading, frozen or reconnecting.
    bool live(int i) {
        return wait(i, [&] {
            const size_t before = relays[i]->datagrams_up;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return relays[i]->datagrams_up - before >= 16;
        });
    }
    // The exit status of both clients once they have ended by themselves (−1 for one
    // still running at the deadline).
    std::array<int, 2> ends() {
        std::array<int, 2> status{-1, -1};
        while (before_deadline() && (status[0] < 0 || status[1] < 0))
            for (int i = 0; i < 2; ++i)
                if (status[i] < 0) status[i] = clients[i]->wait_exit(50);
        return status;
    }
    std::string outputs() const {
        std::string all = "server:\n" + (server ? server->out() : "");
        for (size_t i = 0; i < clients.size(); ++i)
            all += "\nclient " + std::to_string(i) + ":\n" + clients[i]->out() + clients[i]->err();
        return all;
    }
};

// One client's link goes dark for 5 s; then for 25 s, and inside that the other client's
// for 20 s, so that for a while nobody is there (the room keeps a seat 30 s, a client
// tries for 27 s). Each time the client comes back on its own seat, and the duel plays to
// its end with one result everywhere.
TEST(DuelProcesses, BlackoutsOf5And20And25SecondsKeepTheSeatAndTheResultAgrees) {
    RelayedDuel d("zarvo_e2e_blackouts", "apagon-de-prueba", "40");
    ASSERT_TRUE(d.server);
    const auto returned = [&](int i, size_t before) {
        return d.wait(i, [&] { return seats_of(d.clients[i]->out()).size() > before; });
    };
    const auto pause = [](int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); };
    ASSERT_TRUE(d.live(0)) << d.outputs();
    d.relays[0]->cut = true;
    pause(5);
    d.relays[0]->cut = false;
    ASSERT_TRUE(returned(0, 1)) << "no return after 5 s\n" << d.outputs();

    ASSERT_TRUE(d.live(0) && d.live(1)) << d.outputs();
    d.relays[0]->cut = true;
    pause(2);
    d.relays[1]->cut = true;
    pause(20);
    d.relays[1]->cut = false;
    pause(3);
    d.relays[0]->cut = false;
    ASSERT_TRUE(returned(1, 1)) << "no return after 20 s\n" << d.outputs();
    ASSERT_TRUE(returned(0, 2)) << "no return after 25 s\n" << d.outputs();
    const size_t returns[2] = {2, 1};

    const auto status = d.ends();
    ASSERT_TRUE(status[0] == 0 && status[1] == 0) << status[0] << " " << status[1] << "\n" << d.outputs();
    ASSERT_TRUE(d.server->wait_for("ZARVO_FINAL "));
    const auto final_score = score_after(d.server->out(), "ZARVO_FINAL [0-9a-f]{24} ");
    ASSERT_TRUE(final_score);
    std::vector<std::string> first_seats;
    for (int i = 0; i < 2; ++i) {
        const std::string out = d.clients[i]->out();
        const auto seats = seats_of(out);
        // The start and one return a blackout, every one on the same seat.
        ASSERT_EQ(seats.size(), 1u + returns[i]) << out;
        EXPECT_EQ(std::count(seats.begin(), seats.end(), seats[0]), static_cast<long>(seats.size())) << out;
        first_seats.push_back(seats[0]);
        EXPECT_EQ(score_after(out, "ZARVO_RESULT "), final_score) << out;
    }
    std::sort(first_seats.begin(), first_seats.end());
    EXPECT_EQ(first_seats, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(d.server->stop(), 0);
}

// The room server is killed mid-duel and started again on the same port with the same
// code. Its new room never held the duel, so the clients' returns are refused: each one
// ends on the online screen saying the duel was lost (the client test then ends with an
// error), never in a new duel from kick-off taken for the old one.
TEST(DuelProcesses, ARestartedServerIsALostDuelNeverOneResumed) {
    RelayedDuel d("zarvo_e2e_restart", "reinicio-de-prueba", "30");
    ASSERT_TRUE(d.server);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(d.live(i)) << d.outputs();
    d.server->signal(SIGKILL);
    Process again({"--server", "--test"}, d.server_env);
    ASSERT_TRUE(again.wait_for("Sala lista UDP " + std::to_string(d.port) + "\n")) << again.err();
    const auto status = d.ends();
    const std::string all = d.outputs() + "\nrestarted server:\n" + again.out();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(status[i], 1) << all;
        EXPECT_NE(d.clients[i]->err().find("El duelo anterior se perdió. Entra de nuevo para jugar otro."),
                  std::string::npos)
            << all;
        EXPECT_EQ(seats_of(d.clients[i]->out()).size(), 1u) << all;  // no second start
        EXPECT_EQ(d.clients[i]->out().find("ZARVO_RESULT"), std::string::npos) << all;
    }
    EXPECT_EQ(again.out().find("ZARVO_FINAL"), std::string::npos) << all;
    EXPECT_EQ(again.stop(), 0);
}

// A DTLS room on 127.0.0.1 reached through 127.0.0.2, an address outside the private
// ranges, so the client speaks DTLS and checks the certificate's name against it.
TEST(DuelProcesses, ADtlsRoomTakesTrustingPlayersAndTurnsTheOthersAway) {
    TestCerts certs;
    ASSERT_TRUE(certs.ok) << "openssl could not make the test certificates";
    const auto results = temp_folder("zarvo_e2e_dtls_results");
    const std::string code = "sala-cifrada";
    int port = 0;
    auto server = start_server({{"ZARVO_CODE", code},
                                {"ZARVO_TEST_SECONDS", "1"},
                                {"ZARVO_RESULTS", results.string()},
                                {"ZARVO_TLS_CERT", certs.server_cert},
                                {"ZARVO_TLS_KEY", certs.server_key}},
                               port);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->out().find("Modo LAN"), std::string::npos);
    CutProxy through(port, "127.0.0.2");
    const std::string ca = TestCerts::read(certs.ca_cert);
    TestPlayer a(through.port), b(through.port), doubter(through.port), plain(port);
    a.client.trusted_ca = b.client.trusted_ca = ca;
    doubter.client.trusted_ca = TestCerts::read(certs.other_ca_cert);
    plain.client.source = "127.0.0.3";  // its own address: the server limits connections per address
    a.cmd.move = {1, 0};
    b.cmd.move = {-1, 0};
    for (TestPlayer* p : {&a, &b, &doubter}) p->client.join("127.0.0.2", code);
    plain.client.join("127.0.0.1", code);
    EXPECT_EQ(a.shell.status, "Conectando…");
    // Real time, one tick each 1/60 s, at most 60 s.
    std::vector<TestPlayer*> everyone = {&a, &b, &doubter, &plain};
    bool done = false;
    for (int i = 0; i < 60 * 60 && !done; ++i) {
        through.pump();
        for (TestPlayer* p : everyone) p->tick();
        done = a.shell.screen_now == "result" && b.shell.screen_now == "result" && !plain.client.has_transport();
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    ASSERT_TRUE(done) << server->out() << "\na: " << a.shell.status << " / " << a.shell.screen_now
                      << "\nb: " << b.shell.status << " / " << b.shell.screen_now
                      << "\ndoubter: " << doubter.shell.status << "\nplain: " << plain.shell.status;
    EXPECT_EQ(a.shell.seat + b.shell.seat, 1);
    ASSERT_TRUE(server->wait_for("ZARVO_FINAL "));
    const auto final_score = score_after(server->out(), "ZARVO_FINAL [0-9a-f]{24} ");
    ASSERT_TRUE(final_score);
    for (TestPlayer* p : {&a, &b})
        EXPECT_EQ((Score{p->shell.mirror.score[0], p->shell.mirror.score[1]}), *final_score);
    // The certificate no trusted authority signed: the DTLS text, never a seat.
    EXPECT_EQ(doubter.shell.status, NEEDS_DTLS);
    EXPECT_EQ(doubter.shell.screen_now, "online");
    EXPECT_EQ(doubter.shell.begins, 0);
    // Without DTLS the room never answers: the connect timeout's text.
    EXPECT_EQ(plain.shell.status, NO_LINK);
    EXPECT_EQ(plain.shell.begins, 0);
    EXPECT_EQ(server->stop(), 0);
    std::filesystem::remove_all(results);
}

}  // namespace
