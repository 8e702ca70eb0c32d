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

}  // namespace
