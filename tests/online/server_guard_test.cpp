// The real `zarvo --server --test` against hostile clients on this machine: connects
// that never finish, a flood of real connections from one address that reconnect as
// soon as they are dropped, and an address guessing the room code. Each time a
// legitimate pair still gets in and plays the duel to its result.
#include "net_test_certs.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <regex>

namespace {

using namespace zarvo;
using namespace zarvo::testing;
using Clock = std::chrono::steady_clock;

constexpr const char* NO_LINK = "Sin conexión. Verifica la dirección y el puerto UDP.";
constexpr const char* CODE = "sala-segura";

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Raw transport connections that do nothing a player would: they connect, say nothing,
// and come back as soon as they are dropped.
struct Flood {
    std::vector<std::unique_ptr<net::Client>> links;
    std::string server, source;
    int port;
    const net::TlsTrust* trust;
    int reconnects = 0;

    Flood(int count, int server_port, std::string from, const net::TlsTrust* tls = nullptr)
        : server("127.0.0.1"), source(std::move(from)), port(server_port), trust(tls) {
        for (int i = 0; i < count; ++i) links.push_back(open());
    }
    std::unique_ptr<net::Client> open() {
        net::OpenError err;
        return net::connect_client(server, static_cast<uint16_t>(port), online::PROTOCOL_VERSION, trust, err,
                                   source);
    }
    void pump() {
        for (auto& link : links) {
            net::Event e;
            bool dropped = !link;
            while (link && link->poll(e)) dropped |= e.kind == net::EventKind::DISCONNECTED;
            if (dropped) {
                link = open();
                ++reconnects;
            }
            if (link) link->flush();
        }
    }
};

// Ticks the players (and `also`) at the real 60 Hz until both reach `screen`.
template <class Also>
bool play_until(TestPlayer& a, TestPlayer& b, const std::string& screen, double limit_s, Also also) {
    const auto start = Clock::now();
    while (seconds_since(start) < limit_s) {
        also();
        a.tick();
        b.tick();
        if (a.shell.screen_now == screen && b.shell.screen_now == screen) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    return false;
}

// Joins both players (a person presses "connect" again when the status says the link
// failed) and returns the seconds until both sit in the duel, or -1.
template <class Also>
double join_pair(TestPlayer& a, TestPlayer& b, const std::string& code, Also also) {
    const auto start = Clock::now();
    a.client.join("127.0.0.1", code);
    b.client.join("127.0.0.1", code);
    while (seconds_since(start) < 20) {
        also();
        for (TestPlayer* p : {&a, &b}) {
            p->tick();
            if (p->shell.status == NO_LINK && p->shell.screen_now == "online") p->client.join("127.0.0.1", code);
        }
        if (a.shell.screen_now == "match" && b.shell.screen_now == "match") return seconds_since(start);
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    return -1;
}

// The duel plays to its end and the server's final score is what both players saw.
void check_result(Process& server, TestPlayer& a, TestPlayer& b) {
    ASSERT_TRUE(server.wait_for("ZARVO_FINAL ", 5000)) << server.out();
    std::smatch m;
    const std::string out = server.out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("ZARVO_FINAL [0-9a-f]{24} \\[(\\d+), (\\d+)\\]\n")));
    EXPECT_EQ(std::stoi(m[1]), a.shell.mirror.score[0]);
    EXPECT_EQ(std::stoi(m[2]), b.shell.mirror.score[1]);
    EXPECT_EQ(a.shell.seat + b.shell.seat, 1);
}

std::map<std::string, std::string> duel_env(const std::filesystem::path& results) {
    return {{"ZARVO_CODE", CODE}, {"ZARVO_TEST_SECONDS", "1"}, {"ZARVO_RESULTS", results.string()}};
}

TEST(ServerGuard, ConnectsThatNeverFinishFreeTheirSlotsWithinSeconds) {
    const auto results = temp_folder("zarvo_guard_halfopen");
    int port = 0;
    const auto server = start_server(duel_env(results), port);
    ASSERT_TRUE(server);
    // Eight connects from this address whose handshakes are never answered: each link
    // sends its first datagram and is never serviced again.
    std::vector<std::unique_ptr<net::Client>> half_open;
    for (int i = 0; i < 8; ++i) {
        net::OpenError err;
        half_open.push_back(
            net::connect_client("127.0.0.1", static_cast<uint16_t>(port), online::PROTOCOL_VERSION, nullptr, err));
        ASSERT_TRUE(half_open.back());
        half_open.back()->flush();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A pair from the same address gets in within seconds.
    TestPlayer a(port), b(port);
    const double waited = join_pair(a, b, CODE, [] {});
    std::cout << "pair seated " << waited << " s after eight half-open connects" << std::endl;
    ASSERT_GE(waited, 0) << a.shell.status << " / " << b.shell.status;
    EXPECT_LT(waited, 5.0);
    ASSERT_TRUE(play_until(a, b, "result", 40, [] {}));
    check_result(*server, a, b);
    std::filesystem::remove_all(results);
}

// Twelve real connections from 127.0.0.2 that come back whenever they are dropped hold
// at most a few of the eight slots; a pair from 127.0.0.1 joins at once and plays.
void flood_from_one_address(bool dtls) {
    const auto results = temp_folder(dtls ? "zarvo_guard_flood_dtls" : "zarvo_guard_flood");
    TestCerts certs;
    auto env = duel_env(results);
    if (dtls) {
        ASSERT_TRUE(certs.ok) << "openssl could not make the test certificates";
        env["ZARVO_TLS_CERT"] = certs.server_cert;
        env["ZARVO_TLS_KEY"] = certs.server_key;
    }
    int port = 0;
    const auto server = start_server(env, port);
    ASSERT_TRUE(server);
    const net::TlsTrust trust{"127.0.0.1", dtls ? TestCerts::read(certs.ca_cert) : ""};
    Flood flood(12, port, "127.0.0.2", dtls ? &trust : nullptr);
    // Let the flood take what it can.
    const auto start = Clock::now();
    while (seconds_since(start) < 5) {
        flood.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    TestPlayer a(port), b(port);
    for (TestPlayer* p : {&a, &b}) {
        p->client.dtls_on_private = dtls;
        if (dtls) p->client.trusted_ca = TestCerts::read(certs.ca_cert);
    }
    const double waited = join_pair(a, b, CODE, [&] { flood.pump(); });
    std::cout << (dtls ? "DTLS" : "plain") << ": pair seated " << waited << " s into a flood of 12 from one address ("
              << flood.reconnects << " reconnects)" << std::endl;
    ASSERT_GE(waited, 0) << a.shell.status << " / " << b.shell.status;
    // At once on a quiet machine; the bound leaves room for a loaded one (the handshakes
    // of the flood and of the pair share the server's core).
    EXPECT_LT(waited, dtls ? 8.0 : 3.0);
    ASSERT_TRUE(play_until(a, b, "result", 40, [&] { flood.pump(); }));
    check_result(*server, a, b);
    std::filesystem::remove_all(results);
}

TEST(ServerGuard, AFloodFromOneAddressLeavesRoomForOthers) {
    flood_from_one_address(false);
}

TEST(ServerGuard, AFloodFromOneAddressLeavesRoomForOthersWithDtls) {
    flood_from_one_address(true);
}

TEST(ServerGuard, AnAddressGuessingTheCodeIsDeclinedWhileOthersJoinAtOnce) {
    const auto results = temp_folder("zarvo_guard_codes");
    int port = 0;
    const auto server = start_server(duel_env(results), port);
    ASSERT_TRUE(server);
    // Twenty wrong codes from 127.0.0.2, one join after another.
    TestPlayer guesser(port);
    guesser.client.source = "127.0.0.2";
    auto declined = [&](const std::string& code) {
        guesser.client.join("127.0.0.1", code);
        const auto start = Clock::now();
        while (seconds_since(start) < 5) {
            guesser.tick();
            if (!guesser.client.has_transport()) return guesser.shell.status;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::string("(no answer)");
    };
    for (int i = 0; i < 20; ++i) ASSERT_EQ(declined("intento-" + std::to_string(i)), "Código incorrecto") << i;
    // Now even the right code is declined from there, unchecked.
    EXPECT_EQ(declined(CODE), "Código incorrecto");
    // The right code from another address is not slowed at all.
    TestPlayer a(port), b(port);
    const double waited = join_pair(a, b, CODE, [] {});
    std::cout << "pair seated " << waited << " s after twenty wrong codes from another address" << std::endl;
    ASSERT_GE(waited, 0);
    EXPECT_LT(waited, 1.5);
    ASSERT_TRUE(play_until(a, b, "result", 40, [] {}));
    check_result(*server, a, b);
    std::filesystem::remove_all(results);
}

}  // namespace
