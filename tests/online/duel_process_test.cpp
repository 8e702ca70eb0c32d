// A DTLS room of the real `zarvo --server --test`, reached through a non-private loopback
// address by players that trust its test authority, one that doesn't and one that speaks
// no DTLS.
#include "net_test_certs.h"
#include "server_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iostream>
#include <regex>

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
