// The client end against a scripted server (a bare transport host that the test drives),
// so each call can be sent exactly as a test needs it.
#include "duel_harness.h"
#include "online/snapshot.h"

#include <gtest/gtest.h>

namespace {

using namespace zarvo;
using namespace zarvo::testing;
using namespace zarvo::online;

struct ScriptedServer {
    std::unique_ptr<net::Host> host;
    uint32_t peer = 0;
    std::vector<Message> got;
    std::vector<uint8_t> channels;
    bool lost = false;

    ScriptedServer() {
        net::OpenError err;
        host = net::open_server(0, true, 8, nullptr, err);
    }
    void pump() {
        net::Event e;
        while (host->poll(e)) {
            if (e.kind == net::EventKind::CONNECTED) peer = e.peer;
            if (e.kind == net::EventKind::DISCONNECTED) lost = true;
            if (e.kind == net::EventKind::RECEIVED) {
                got.push_back(decode(e.bytes));
                channels.push_back(e.channel);
            }
        }
        host->flush();
    }
    void send(uint8_t channel, const Bytes& b) {
        host->send(peer, channel, b.data(), b.size());
        host->flush();
    }
    int count(CallId c) const {
        int n = 0;
        for (const Message& m : got) n += m.call == c;
        return n;
    }
};

template <class Done>
bool drive(ScriptedServer& s, TestPlayer& p, Done done, int ticks = 600) {
    for (int i = 0; i < ticks; ++i) {
        s.pump();
        p.client.tick(DT);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
}

StatePacket packet_with_ball(double x) {
    Match m;
    m.setup(11, 180, 2, false, 0, true, 5);
    m.ball = {x, 0};
    return snapshot(m);
}

TEST(Client, FollowsTheServersCallsAndGatesStatePackets) {
    ScriptedServer s;
    ASSERT_TRUE(s.host);
    TestPlayer p(s.host->port());
    p.client.join("127.0.0.1", "sala-guion");
    EXPECT_EQ(p.shell.status, "Conectando…");
    EXPECT_EQ(p.client.timeout, 10.0);
    ASSERT_TRUE(drive(s, p, [&] { return s.count(CallId::IDENTIFY) == 1; }));
    EXPECT_EQ(s.got[0].identify.code, "sala-guion");
    EXPECT_EQ(s.got[0].identify.token, "");
    EXPECT_TRUE(p.client.connected);
    EXPECT_EQ(p.client.timeout, 0.0);

    // Nothing goes out before the seat; then input on even ticks only, on channel 1.
    p.client.send_cmd(Command{});
    const std::string token(48, 'c');
    s.send(0, encode_accepted(token));
    s.send(0, encode_commence(1));
    ASSERT_TRUE(drive(s, p, [&] { return p.shell.screen_now == "match"; }));
    EXPECT_EQ(p.client.reconnect_key, token);
    EXPECT_EQ(p.shell.seat, 1);
    for (int i = 0; i < 20; ++i) {
        p.client.tick(DT);
        p.client.send_cmd(Command{});
    }
    p.client.send_action("shoot", 0.5, {1, 0});
    ASSERT_TRUE(drive(s, p, [&] { return s.count(CallId::ORDER) == 1; }));
    EXPECT_EQ(s.count(CallId::DIRECTION), 10);
    for (size_t i = 0; i < s.got.size(); ++i)
        EXPECT_EQ(s.channels[i], s.got[i].call == CallId::DIRECTION ? 1 : 0);

    // Newer frames apply; an equal or older one, or any while off the match screen, don't.
    auto send_state = [&](CallId c, int64_t frame, double x) {
        s.send(c == CallId::SYNC_STATE ? 2 : 0, encode_state(c, frame, packet_with_ball(x)));
        drive(
            s, p, [] { return false; }, 20);
    };
    send_state(CallId::SYNC_STATE, 8, 1.0);
    EXPECT_EQ(p.client.last_seq, 8);
    EXPECT_EQ(p.shell.mirror.ball.x, 1.0);
    send_state(CallId::SYNC_STATE, 8, 2.0);
    send_state(CallId::FINAL_STATE, 4, 3.0);
    EXPECT_EQ(p.shell.mirror.ball.x, 1.0);
    // Calls only a client sends, coming from the server, do nothing.
    s.send(0, encode_identify({"x", "y"}));
    s.send(0, encode_order({"shoot", 1, {0, 0}}));
    p.shell.screen_now = "result";
    send_state(CallId::FINAL_STATE, 12, 4.0);
    EXPECT_EQ(p.client.last_seq, 8);
    EXPECT_EQ(p.shell.mirror.ball.x, 1.0);
    p.shell.screen_now = "match";
    send_state(CallId::FINAL_STATE, 12, 5.0);
    EXPECT_EQ(p.client.last_seq, 12);
    EXPECT_EQ(p.shell.mirror.ball.x, 5.0);

    // A commence (a return) starts the count again.
    s.send(0, encode_commence(1));
    drive(s, p, [&] { return p.shell.begins == 2; });
    EXPECT_EQ(p.client.last_seq, -1);

    // A refusal closes the link, forgets the token and shows the reason.
    s.send(0, encode_decline("La sala está ocupada"));
    ASSERT_TRUE(drive(s, p, [&] { return !p.client.has_transport(); }));
    EXPECT_EQ(p.shell.status, "La sala está ocupada");
    EXPECT_EQ(p.shell.screen_now, "online");
    EXPECT_TRUE(p.client.reconnect_key.empty());
    EXPECT_TRUE(drive(s, p, [&] { return s.lost; }));
}

TEST(Client, NoServerMeansAStatusAfterTheConnectTimeout) {
    int port = 0;
    {
        ScriptedServer gone;  // a port that was free a moment ago
        port = gone.host->port();
    }
    TestPlayer p(port);
    p.shell.screen_now = "online";
    p.client.join("127.0.0.1", "sala-vacia");
    int ticks = 0;
    while (p.client.has_transport() && ticks < 60 * 12) {
        p.client.tick(DT);
        ++ticks;
    }
    // The 10 s timeout counts ticks, not the wall clock; ENet may give up sooner.
    EXPECT_LE(ticks, 601);
    EXPECT_EQ(p.shell.status, "Sin conexión. Verifica la dirección y el puerto UDP.");
    EXPECT_EQ(p.shell.screen_now, "online");
    EXPECT_EQ(p.client.retry, 0.0);

    // A short code leaves an earlier connection untouched.
    ScriptedServer s;
    TestPlayer q(s.host->port());
    q.client.join("127.0.0.1", "sala-guion");
    q.client.join("127.0.0.1", "corto");
    EXPECT_TRUE(q.client.has_transport());
    EXPECT_EQ(q.client.secret, "sala-guion");
    EXPECT_EQ(q.shell.status, "Usa un servidor y un código de al menos seis caracteres.");
    q.client.join("", "sala-guion");
    EXPECT_TRUE(q.client.has_transport());
}

// Codes the room could never hold as typed are refused with a status, never cut: two
// codes that differ past the 64th character are different rooms.
TEST(Client, RoomCodesOutsideSixTo64CharactersOrNotUtf8AreRefusedNotCut) {
    ScriptedServer s;
    ASSERT_TRUE(s.host);
    const std::string c64 = std::string(60, 'k') + "ñañá";  // 64 characters, 68 bytes
    struct Case {
        std::string code;
        const char* status;
    };
    const Case refused[] = {
        {c64 + "z", "El código de sala admite como mucho 64 caracteres."},
        {std::string(65, 'x'), "El código de sala admite como mucho 64 caracteres."},
        {"sala-\xff\xfe-uno", "El código de sala tiene caracteres no válidos."},
        {"sala-\xc3", "El código de sala tiene caracteres no válidos."},  // a cut-off "ñ"
        {"ñandú", "Usa un servidor y un código de al menos seis caracteres."},
    };
    for (const Case& c : refused) {
        TestPlayer p(s.host->port());
        p.client.join("127.0.0.1", c.code);
        EXPECT_EQ(p.shell.status, c.status) << c.code;
        EXPECT_FALSE(p.client.has_transport()) << c.code;
    }
    // 64 characters travel whole.
    TestPlayer p(s.host->port());
    p.client.join("127.0.0.1", c64);
    ASSERT_TRUE(drive(s, p, [&] { return s.count(CallId::IDENTIFY) == 1; }));
    EXPECT_EQ(s.got.back().identify.code, c64);
}

// Seated, then dropped by the server: the client's reconnect window is open.
void seat_then_drop(ScriptedServer& s, TestPlayer& p, const std::string& token) {
    p.client.join("127.0.0.1", "sala-guion");
    ASSERT_TRUE(drive(s, p, [&] { return s.count(CallId::IDENTIFY) == 1; }));
    s.send(0, encode_accepted(token));
    s.send(0, encode_commence(0));
    ASSERT_TRUE(drive(s, p, [&] { return p.shell.screen_now == "match"; }));
    s.host->disconnect(s.peer);
    s.host->flush();
    ASSERT_TRUE(drive(s, p, [&] { return p.client.retry > 0; }));
}

// A return that the room refuses (it no longer holds the duel: a restarted server, or the
// duel over) ends on the online screen saying the duel was lost, never in a new duel
// taken for the old one.
TEST(Client, ARefusedReturnIsALostDuel) {
    ScriptedServer s;
    ASSERT_TRUE(s.host);
    TestPlayer p(s.host->port());
    const std::string token(48, 'd');
    seat_then_drop(s, p, token);
    ASSERT_TRUE(drive(s, p, [&] { return s.count(CallId::IDENTIFY) == 2; }));
    EXPECT_EQ(s.got.back().identify.token, token);
    s.send(0, encode_decline("La sala está ocupada"));
    ASSERT_TRUE(drive(s, p, [&] { return !p.client.has_transport(); }));
    EXPECT_EQ(p.shell.status, "El duelo anterior se perdió. Entra de nuevo para jugar otro.");
    EXPECT_EQ(p.shell.screen_now, "online");
    EXPECT_EQ(p.shell.begins, 1);
    EXPECT_EQ(p.client.retry, 0.0);
    EXPECT_TRUE(p.client.reconnect_key.empty());
}

// With nothing answering, a return attempt lasts under 3 s of ticks and the next starts
// at once, at the following multiple of 90 ticks, to the end of the 27 s window: a link
// that comes back late in it is still tried within 3 s.
TEST(Client, ReturnAttemptsRunAllThroughTheWindow) {
    ScriptedServer s;
    ASSERT_TRUE(s.host);
    TestPlayer p(s.host->port());
    seat_then_drop(s, p, std::string(48, 'e'));
    s.host.reset();  // the server is gone
    const int64_t opened = p.client.frame;
    std::vector<int64_t> attempts;
    if (p.client.has_transport()) attempts.push_back(opened);  // the window opened on a multiple of 90
    while (p.client.retry > 0 && p.client.frame < opened + 60 * 30) {
        const bool had = p.client.has_transport();
        p.client.tick(DT);
        if (!had && p.client.has_transport()) attempts.push_back(p.client.frame);
    }
    EXPECT_EQ(p.shell.screen_now, "online");
    EXPECT_NEAR((p.client.frame - opened) / 60.0, DuelClient::RECONNECT_WINDOW, 0.05);
    ASSERT_GE(attempts.size(), 8u);
    EXPECT_LE(attempts.front() - opened, DuelClient::RETRY_EVERY);
    for (size_t i = 1; i < attempts.size(); ++i) {
        EXPECT_EQ(attempts[i] % DuelClient::RETRY_EVERY, 0);
        EXPECT_LE(attempts[i] - attempts[i - 1], 2 * DuelClient::RETRY_EVERY) << i;
    }
    EXPECT_GE(attempts.back(), p.client.frame - 2 * DuelClient::RETRY_EVERY);
}

}  // namespace
