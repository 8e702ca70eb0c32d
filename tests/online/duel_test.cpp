// Whole duels over loopback sockets: admission, play, mirrors, the end and the next
// duel; refusals; reconnection and walkovers; DTLS.
#include "duel_harness.h"
#include "net_test_certs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace zarvo;
using namespace zarvo::testing;

constexpr const char* CODE = "duelo-ñ1";
constexpr const char* RESERVED = "Sala reservada. Esperando al segundo jugador…";
constexpr const char* NO_LINK = "Sin conexión. Verifica la dirección y el puerto UDP.";

// Both players join, one after the other; true once both play.
bool seat_both(TestServer& s, TestPlayer& a, TestPlayer& b, const std::string& address = "127.0.0.1") {
    a.client.join(address, CODE);
    if (!run(
            s, {&a, &b}, [&] { return a.shell.status == RESERVED; }, 600))
        return false;
    b.client.join(address, CODE);
    return run(
        s, {&a, &b}, [&] { return a.shell.screen_now == "match" && b.shell.screen_now == "match"; }, 600);
}

// Plays a seated duel to its end and checks what the players and the server saw.
void play_to_the_end(TestServer& s, TestPlayer& a, TestPlayer& b, const std::filesystem::path& results) {
    a.cmd.move = {1, 0.1};
    a.cmd.run = true;
    b.cmd.move = {-1, -0.2};
    int played = 0;
    ASSERT_TRUE(run(
        s, {&a, &b},
        [&] {
            played += s.room().started && !s.room().completed;
            return a.shell.screen_now == "result" && b.shell.screen_now == "result";
        },
        60 * 60));
    const Match& server = *s.room().match_state;
    ASSERT_TRUE(server.finished);
    for (TestPlayer* p : {&a, &b}) {
        const Match& mirror = p->shell.mirror;
        EXPECT_TRUE(mirror.finished);
        EXPECT_EQ(mirror.score, server.score);
        EXPECT_EQ(mirror.stats[0].passes, server.stats[0].passes);
        EXPECT_NEAR(mirror.stats[1].possession, server.stats[1].possession, 1e-3);
        EXPECT_EQ(mirror.banner, server.banner);
        EXPECT_NEAR(mirror.ball.x, server.ball.x, 1e-4);
        for (int i = 0; i < 22; ++i) {
            EXPECT_NEAR(mirror.players[i].p.x, server.players[i].p.x, 1.0 / 32) << i;
            EXPECT_NEAR(mirror.players[i].p.y, server.players[i].p.y, 1.0 / 32) << i;
        }
        // 15 packets a second of play: most arrive (the stream is unreliable by design).
        EXPECT_GE(p->applied, played / 4 * 3 / 4) << "played ticks " << played;
    }
    const std::string id = s.room().match_id;
    std::ostringstream line;
    line << "ZARVO_FINAL " << id << " [" << server.score[0] << ", " << server.score[1] << "]\n";
    EXPECT_NE(s.out.str().find(line.str()), std::string::npos) << s.out.str();
    std::ifstream f(results / (id + ".json"));
    ASSERT_TRUE(f.good());
    const auto j = nlohmann::json::parse(f);
    EXPECT_EQ(j["id"], id);
    EXPECT_EQ(j["score"][0], server.score[0]);
    EXPECT_EQ(j["stats"].size(), 2u);
}

TEST(Duel, TwoPlayersPlayADuelAndASecondOneFollows) {
    const auto results = temp_folder("zarvo_duel_results");
    TestServer s({{"ZARVO_CODE", CODE}, {"ZARVO_TEST_SECONDS", "1"}, {"ZARVO_RESULTS", results.string()}});
    ASSERT_EQ(s.status, 0) << s.err.str();
    EXPECT_EQ(s.out.str().find("Código temporal"), std::string::npos);  // a given code is never printed
    EXPECT_EQ(s.out.str().find(CODE), std::string::npos);
    EXPECT_NE(s.out.str().find("Modo LAN sin cifrado. No abrir este puerto a Internet.\n"),
              std::string::npos);
    EXPECT_NE(s.out.str().find("ZARVO FC · Sala lista UDP " + std::to_string(s.port) + "\n"),
              std::string::npos);

    TestPlayer a(s.port), b(s.port);
    ASSERT_TRUE(seat_both(s, a, b));
    EXPECT_EQ(a.shell.seat, 0);
    EXPECT_EQ(b.shell.seat, 1);
    EXPECT_EQ(a.client.reconnect_key.size(), 48u);
    play_to_the_end(s, a, b, results);
    const std::string first = s.room().match_id;

    // 20 s after the end the server closes both links; the result screens stay.
    ASSERT_TRUE(run(
        s, {&a, &b}, [&] { return !a.client.has_transport() && !b.client.has_transport(); }, 60 * 25));
    EXPECT_GE(s.ticks * 1000 / 60, 20000);
    EXPECT_EQ(a.shell.status, NO_LINK);
    EXPECT_EQ(a.shell.screen_now, "result");
    EXPECT_EQ(a.client.retry, 0);
    EXPECT_FALSE(s.room().started);

    // The same process serves the next duel.
    ASSERT_TRUE(seat_both(s, b, a));
    EXPECT_EQ(b.shell.seat, 0);
    EXPECT_NE(s.room().match_id, first);
    std::filesystem::remove_all(results);
}

TEST(Duel, RefusalsAndSilentOrForeignConnections) {
    TestServer s({{"ZARVO_CODE", CODE}});
    ASSERT_EQ(s.status, 0);
    TestPlayer a(s.port), b(s.port), wrong(s.port), third(s.port);
    ASSERT_TRUE(seat_both(s, a, b));
    // One address holds only a few connections: the others come from their own.
    wrong.client.source = "127.0.0.2";
    third.client.source = "127.0.0.3";

    wrong.client.join("127.0.0.1", "duelo-ñ2");
    third.client.join("127.0.0.1", CODE);
    ASSERT_TRUE(run(
        s, {&a, &b, &wrong, &third},
        [&] { return !wrong.client.has_transport() && !third.client.has_transport(); }, 600));
    EXPECT_EQ(wrong.shell.status, "Código incorrecto");
    EXPECT_EQ(third.shell.status, "La sala está ocupada");
    EXPECT_EQ(third.shell.screen_now, "online");
    EXPECT_TRUE(third.client.reconnect_key.empty());

    // A short code never leaves the client.
    third.client.join("127.0.0.1", "ñandú");
    EXPECT_EQ(third.shell.status, "Usa un servidor y un código de al menos seis caracteres.");
    EXPECT_FALSE(third.client.has_transport());

    // A connection that says nothing is dropped after 2 s; one from another build
    // (another protocol version) at once.
    net::OpenError err;
    auto silent = net::connect_client("127.0.0.1", static_cast<uint16_t>(s.port), online::PROTOCOL_VERSION,
                                      nullptr, err, "127.0.0.4");
    auto foreign = net::connect_client("127.0.0.1", static_cast<uint16_t>(s.port),
                                       online::PROTOCOL_VERSION + 1, nullptr, err, "127.0.0.5");
    bool silent_up = false, silent_down = false, foreign_down = false;
    int64_t silent_at = 0, down_at = 0;
    auto watch = [&] {
        net::Event e;
        while (silent->poll(e)) {
            if (e.kind == net::EventKind::CONNECTED) silent_up = true, silent_at = s.ms;
            if (e.kind == net::EventKind::DISCONNECTED) silent_down = true, down_at = s.ms;
        }
        while (foreign->poll(e)) foreign_down |= e.kind == net::EventKind::DISCONNECTED;
        silent->flush();
        foreign->flush();
        return silent_down && foreign_down;
    };
    ASSERT_TRUE(run(s, {&a, &b}, watch, 60 * 10));
    EXPECT_TRUE(silent_up);
    EXPECT_GE(down_at - silent_at, 1900);
    EXPECT_LE(down_at - silent_at, 4500);  // loose: real scheduling moves the hand clock
    // A flood from a stranger (junk, oversized datagrams, calls only the server sends) and
    // from a seated player far over its budget: the server keeps serving both players.
    auto flooder = net::connect_client("127.0.0.1", static_cast<uint16_t>(s.port), online::PROTOCOL_VERSION,
                                       nullptr, err, "127.0.0.6");
    bool flooder_up = false;
    ASSERT_TRUE(run(
        s, {&a, &b},
        [&] {
            net::Event e;
            while (flooder->poll(e)) flooder_up |= e.kind == net::EventKind::CONNECTED;
            flooder->flush();
            return flooder_up;
        },
        600));
    const online::Bytes junk[] = {
        online::Bytes(3000, 0xee), online::Bytes(net::MAX_PACKET + 100, 7), online::encode_commence(0),
        online::encode_state(online::CallId::FINAL_STATE, 1, {}), online::Bytes{5, 1}};
    for (int i = 0; i < 400; ++i) {
        const auto& j = junk[i % 5];
        flooder->send(static_cast<uint8_t>(i % 3), j.data(), j.size());
        b.client.send_action(i % 2 ? "shoot" : "nonsense", 0.5, {1, 0});
    }
    flooder->flush();
    const int64_t seq_a = a.client.last_seq;
    ASSERT_TRUE(run(
        s, {&a, &b},
        [&] {
            net::Event e;
            while (flooder->poll(e)) {
            }
            flooder->flush();
            return a.client.last_seq > seq_a + 40 && b.client.last_seq > seq_a + 40;
        },
        600));
    EXPECT_EQ(s.room().players.size(), 2u);
    // The duel went on untouched.
    EXPECT_EQ(s.room().seats[0] != 0 && s.room().seats[1] != 0, true);
    EXPECT_EQ(a.shell.screen_now, "match");
}

// The client sends a code whole or not at all, so a code longer than 64 characters never
// reaches the room whose code is its first 64.
TEST(Duel, CodesEqualInTheirFirst64CharactersNeverShareARoom) {
    const std::string c64 = std::string(62, 's') + "ñ1";
    TestServer s({{"ZARVO_CODE", c64}});
    ASSERT_EQ(s.status, 0) << s.err.str();
    TestPlayer longer(s.port), exact(s.port);
    longer.client.join("127.0.0.1", c64 + "-otra");
    EXPECT_EQ(longer.shell.status, "El código de sala admite como mucho 64 caracteres.");
    EXPECT_FALSE(longer.client.has_transport());
    exact.client.join("127.0.0.1", c64);
    ASSERT_TRUE(run(
        s, {&longer, &exact}, [&] { return exact.shell.status == RESERVED; }, 600));
    EXPECT_EQ(s.room().players.size(), 1u);
    EXPECT_TRUE(longer.client.reconnect_key.empty());
}

TEST(Duel, AFloodIsTakenAFewHundredEventsATickAndTheRoomKeepsStepping) {
    TestServer s({{"ZARVO_CODE", CODE}});
    ASSERT_EQ(s.status, 0);
    TestPlayer a(s.port);
    a.client.join("127.0.0.1", CODE);
    ASSERT_TRUE(run(
        s, {&a}, [&] { return a.shell.status == RESERVED; }, 600));
    // The flooder is a seated player, so every packet it sends is handled and charged.
    net::OpenError err;
    auto flooder = net::connect_client("127.0.0.1", static_cast<uint16_t>(s.port), online::PROTOCOL_VERSION,
                                       nullptr, err);
    ASSERT_TRUE(flooder);
    bool up = false, identified = false;
    ASSERT_TRUE(run(
        s, {&a},
        [&] {
            net::Event e;
            while (flooder->poll(e)) up |= e.kind == net::EventKind::CONNECTED;
            if (up && !identified) {
                const online::Bytes hello = online::encode_identify({CODE, ""});
                flooder->send(net::CHANNEL_CALLS, hello.data(), hello.size());
                identified = true;
            }
            flooder->flush();
            return s.room().started;
        },
        600));
    const uint32_t seat1 = s.room().seats[1];
    online::Direction d;
    d.move = {0, 1};
    const online::Bytes input = online::encode_direction(d);
    for (int i = 0; i < 1000; ++i) flooder->send(net::CHANNEL_INPUT, input.data(), input.size());
    flooder->flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    auto used = [&] { return s.room().rates.count(seat1) ? s.room().rates.at(seat1).used : 0; };
    const int64_t frame = s.room().frame;
    s.tick();
    EXPECT_EQ(s.room().frame, frame + 1);
    EXPECT_GT(used(), 0);
    EXPECT_LE(used(), Network::MOST_EVENTS_A_TICK);
    // What waits is handled in the next ticks.
    EXPECT_TRUE(run(
        s, {&a},
        [&] {
            flooder->flush();
            return used() > Network::MOST_EVENTS_A_TICK;
        },
        20));
}

TEST(Duel, ADroppedPlayerReconnectsAndAnAbsentOneLosesByWalkover) {
    TestServer s({{"ZARVO_CODE", CODE}});
    ASSERT_EQ(s.status, 0);
    CutProxy proxy(s.port);
    TestPlayer a(proxy.port), b(s.port);
    auto pumped = [&](auto done) {
        return [&proxy, done] {
            proxy.pump();
            return done();
        };
    };
    a.client.join("127.0.0.1", CODE);
    ASSERT_TRUE(run(s, {&a, &b}, pumped([&] { return a.shell.status == RESERVED; }), 600));
    b.client.join("127.0.0.1", CODE);
    ASSERT_TRUE(run(s, {&a, &b},
                    pumped([&] { return a.shell.screen_now == "match" && b.shell.screen_now == "match"; }),
                    600));
    run(s, {&a, &b}, pumped([] { return false; }), 120);
    const std::string old_token = a.client.reconnect_key;
    const uint32_t old_id = s.room().seats[0];

    // The link goes dead: within a few seconds the client sees it and opens its window.
    proxy.cut = true;
    ASSERT_TRUE(run(s, {&a, &b}, pumped([&] { return a.client.retry > 0; }), 60 * 8, 16000));
    EXPECT_EQ(a.shell.status, NO_LINK);
    EXPECT_EQ(a.shell.screen_now, "match");
    proxy.cut = false;
    ASSERT_TRUE(run(s, {&a, &b}, pumped([&] { return a.shell.begins == 2; }), 60 * 10));
    EXPECT_TRUE(a.saw_banner);
    EXPECT_EQ(a.client.retry, 0);
    EXPECT_EQ(a.shell.seat, 0);
    EXPECT_NE(a.client.reconnect_key, old_token);
    EXPECT_NE(s.room().seats[0], 0u);
    EXPECT_NE(s.room().seats[0], old_id);
    EXPECT_TRUE(s.room().match_state->humans[0]);
    const int64_t seq = a.client.last_seq;
    ASSERT_TRUE(run(s, {&a, &b}, pumped([&] { return a.client.last_seq > seq; }), 60));

    // Seat 1 leaves for good (closing forgets the token): 30 s later seat 0 wins 3–0.
    b.client.close();
    b.shell.go_online();
    ASSERT_TRUE(run(s, {&a, &b}, pumped([&] { return a.shell.screen_now == "result"; }), 60 * 35));
    EXPECT_EQ(a.shell.mirror.score, (std::array<int, 2>{3, 0}));
    EXPECT_NE(s.out.str().find("ZARVO_FINAL " + s.room().match_id + " [3, 0]\n"), std::string::npos);
}

TEST(Duel, AClientWhoseServerStaysUnreachableGivesUpAfterItsWindow) {
    TestServer s({{"ZARVO_CODE", CODE}});
    ASSERT_EQ(s.status, 0);
    CutProxy proxy(s.port);
    TestPlayer a(proxy.port), b(s.port);
    auto pump = [&proxy] {
        proxy.pump();
        return false;
    };
    a.client.join("127.0.0.1", CODE);
    run(
        s, {&a, &b}, [&] { return pump() || a.shell.status == RESERVED; }, 600);
    b.client.join("127.0.0.1", CODE);
    ASSERT_TRUE(run(
        s, {&a, &b}, [&] { return pump() || a.shell.screen_now == "match"; }, 600));
    proxy.cut = true;
    ASSERT_TRUE(run(
        s, {&a, &b}, [&] { return pump() || a.client.retry > 0; }, 60 * 8, 16000));
    const int opened = s.ticks;
    ASSERT_TRUE(run(
        s, {&a, &b}, [&] { return pump() || a.shell.screen_now == "online"; }, 60 * 30));
    EXPECT_NEAR((s.ticks - opened) / 60.0, 27.0, 0.1);
    EXPECT_TRUE(a.client.reconnect_key.empty());
    EXPECT_FALSE(a.client.has_transport());
}

TEST(Duel, DtlsPlayersCompleteTheDuelAndPlainOnesCantJoin) {
    zarvo::testing::TestCerts certs;
    ASSERT_TRUE(certs.ok) << "openssl could not make the test certificates";
    const auto results = temp_folder("zarvo_dtls_results");
    TestServer s({{"ZARVO_CODE", CODE},
                  {"ZARVO_TEST_SECONDS", "1"},
                  {"ZARVO_RESULTS", results.string()},
                  {"ZARVO_TLS_CERT", certs.server_cert},
                  {"ZARVO_TLS_KEY", certs.server_key}});
    ASSERT_EQ(s.status, 0) << s.err.str();
    EXPECT_EQ(s.out.str().find("Modo LAN"), std::string::npos);
    TestPlayer a(s.port), b(s.port), plain(s.port);
    for (TestPlayer* p : {&a, &b}) {
        p->client.dtls_on_private = true;
        p->client.trusted_ca = TestCerts::read(certs.ca_cert);
    }
    plain.client.join("127.0.0.1", CODE);
    EXPECT_EQ(plain.shell.status, "Conectando…");
    ASSERT_TRUE(seat_both(s, a, b));
    play_to_the_end(s, a, b, results);
    // The plain client's 10 s connect timeout has long run out without a connection.
    run(
        s, {&plain}, [&] { return !plain.client.has_transport(); }, 700);
    EXPECT_EQ(plain.shell.status, NO_LINK);
    EXPECT_EQ(plain.shell.screen_now, "online");
    EXPECT_EQ(plain.applied, 0);
    std::filesystem::remove_all(results);
}

}  // namespace
