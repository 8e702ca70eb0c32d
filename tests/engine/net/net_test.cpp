/*
 * Connects a host and clients over loopback, first plain and then with DTLS, and checks what
 * arrives, what is refused and which error a failed set-up gives. Both ends are driven from the
 * test's own thread: pump() drains the events of each end into a Seen record, flushes both and
 * asks whether a condition holds. round_trip() is the exchange shared by the plain and DTLS tests,
 * and it runs once for each way the host can read.
 */
#include "engine/net/net.h"

#include "net_test_certs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace zarvo::net;

// Handed to the host as connect data; round_trip() expects the same value in the host's CONNECTED
// event.
constexpr uint32_t VERSION = 0x5a460001u;

// What one end has seen since the record was made. Nothing is cleared between pumps, so sizes and
// indexes of `got` are running totals, and `connected` stays true after a disconnect. Only the
// Host overload of drain() fills `peer` and `data`.
struct Seen {
    bool connected = false, disconnected = false;
    uint32_t peer = 0, data = 0;
    std::vector<Event> got;
};

// `tick_reads`: the way a server tick reads, the sockets once and then the queued events
// into one reused event; else poll() as it goes.
void drain(Host& h, Seen& s, bool tick_reads = false) {
    Event e;
    if (tick_reads) h.receive();
    while (tick_reads ? h.next(e) : h.poll(e)) {
        if (e.kind == EventKind::CONNECTED) s.connected = true, s.peer = e.peer, s.data = e.data;
        if (e.kind == EventKind::DISCONNECTED) s.disconnected = true;
        // Stores a copy, since the next read overwrites `e`.
        if (e.kind == EventKind::RECEIVED) s.got.push_back(e);
    }
}

void drain(Client& c, Seen& s) {
    Event e;
    while (c.poll(e)) {
        if (e.kind == EventKind::CONNECTED) s.connected = true;
        if (e.kind == EventKind::DISCONNECTED) s.disconnected = true;
        if (e.kind == EventKind::RECEIVED) s.got.push_back(e);
    }
}

// Pumps both ends until `done` or about `ms` milliseconds have passed.
template <class F>
bool pump(Host& h, Seen& hs, Client& c, Seen& cs, F done, int ms = 3000, bool tick_reads = false) {
    // Counts passes, not time: each sleeps for at least a millisecond on top of its work, so 3000
    // passes take three seconds or more.
    for (int i = 0; i < ms; ++i) {
        drain(h, hs, tick_reads);
        drain(c, cs);
        // Both ends flush before `done` is asked, so packets queued just before the call are
        // flushed even when the first pass is the last.
        h.flush();
        c.flush();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void round_trip(Host& host, Client& client, bool tick_reads) {
    Seen hs, cs;
    // Hides the template of the same name to fix `tick_reads` for the whole exchange. The `::` is
    // needed, as a plain `pump` in here would name this lambda itself.
    auto pump = [&](Host& h, Seen& a, Client& c, Seen& b, auto done, int ms = 3000) {
        return ::pump(h, a, c, b, done, ms, tick_reads);
    };
    // The host's side must be connected too, since `hs.peer`, used for every send from the host,
    // is set by that event.
    ASSERT_TRUE(pump(host, hs, client, cs, [&] { return hs.connected && cs.connected; }));
    EXPECT_EQ(hs.data, VERSION);
    const std::vector<uint8_t> call = {1, 2, 3}, input = {4, 5}, state(900, 7);
    client.send(CHANNEL_CALLS, call.data(), call.size());
    client.send(CHANNEL_INPUT, input.data(), input.size());
    host.send(hs.peer, CHANNEL_STATE, state.data(), state.size());
    // Larger than any packet the transport carries: never delivered.
    const std::vector<uint8_t> huge(MAX_PACKET + 1, 9);
    client.send(CHANNEL_CALLS, huge.data(), huge.size());
    // Uses >= so that a surplus packet ends the wait and is then caught by the exact size checks.
    ASSERT_TRUE(pump(host, hs, client, cs, [&] { return hs.got.size() >= 2 && !cs.got.empty(); }));
    // The condition never holds, so this runs 50 more passes. They give the oversized packet time
    // to turn up; without them the count of 2 could pass merely because it was still on its way.
    pump(
        host, hs, client, cs, [] { return false; }, 50);
    ASSERT_EQ(hs.got.size(), 2u);
    EXPECT_EQ(hs.got[0].channel, CHANNEL_CALLS);
    EXPECT_EQ(hs.got[0].bytes, call);
    EXPECT_EQ(hs.got[1].channel, CHANNEL_INPUT);
    EXPECT_EQ(hs.got[1].bytes, input);
    ASSERT_EQ(cs.got.size(), 1u);
    EXPECT_EQ(cs.got[0].channel, CHANNEL_STATE);
    EXPECT_EQ(cs.got[0].bytes, state);

    // The largest packet there is goes in fragments and arrives whole, both ways.
    const std::vector<uint8_t> whole(MAX_PACKET, 5);
    client.send(CHANNEL_CALLS, whole.data(), whole.size());
    host.send(hs.peer, CHANNEL_CALLS, whole.data(), whole.size());
    // Totals include the earlier packets: the host already had two and the client one, so the new
    // ones are got[2] and got[1].
    ASSERT_TRUE(pump(host, hs, client, cs, [&] { return hs.got.size() >= 3 && cs.got.size() >= 2; }));
    EXPECT_EQ(hs.got[2].bytes, whole);
    EXPECT_EQ(cs.got[1].bytes, whole);

    // A disconnect after a reliable call still delivers the call first.
    host.send(hs.peer, CHANNEL_CALLS, call.data(), call.size());
    host.disconnect(hs.peer);
    // Waits for both ends because callers reuse the host for a second client; a late DISCONNECTED
    // would otherwise land in the next round's fresh record.
    ASSERT_TRUE(pump(host, hs, client, cs, [&] { return cs.disconnected && hs.disconnected; }));
    EXPECT_EQ(cs.got.back().bytes, call);
}

TEST(Net, PlainLoopbackCarriesAllChannels) {
    OpenError err;
    // Port 0 lets the system pick a free one, which clients then get from port().
    auto host = open_server(0, true, 8, nullptr, err);
    ASSERT_TRUE(host) << int(err);
    for (bool tick_reads : {false, true}) {
        auto client = connect_client("127.0.0.1", host->port(), VERSION, nullptr, err);
        ASSERT_TRUE(client);
        round_trip(*host, *client, tick_reads);
    }
}

TEST(Net, BusyPortAndBadAddressesAreErrors) {
    OpenError err;
    auto host = open_server(0, true, 8, nullptr, err);
    ASSERT_TRUE(host);
    EXPECT_FALSE(open_server(host->port(), true, 8, nullptr, err));
    EXPECT_EQ(err, OpenError::UDP);
    EXPECT_FALSE(connect_client("", 7000, VERSION, nullptr, err));
    // The `.invalid` top-level domain is reserved, so the lookup can't find a real host.
    EXPECT_FALSE(connect_client("no such host.invalid", 7000, VERSION, nullptr, err));
    EXPECT_EQ(err, OpenError::UDP);
}

TEST(Net, DtlsRelayCarriesAllChannelsAndRefusesPlainPeers) {
    zarvo::testing::TestCerts certs;
    ASSERT_TRUE(certs.ok) << "openssl could not make the test certificates";
    // The identity holds file paths, while the trust below takes the authority's certificate as
    // text, hence read().
    const TlsIdentity id{certs.server_cert, certs.server_key};
    OpenError err;
    auto host = open_server(0, true, 8, &id, err);
    ASSERT_TRUE(host) << int(err);
    const TlsTrust trust{"127.0.0.1", zarvo::testing::TestCerts::read(certs.ca_cert)};
    for (bool tick_reads : {false, true}) {
        auto client = connect_client("127.0.0.1", host->port(), VERSION, &trust, err);
        ASSERT_TRUE(client) << int(err);
        round_trip(*host, *client, tick_reads);
    }

    // A plain ENet peer on the DTLS port never gets through.
    auto plain = connect_client("127.0.0.1", host->port(), VERSION, nullptr, err);
    // A client object only means the attempt has begun; whether it got through shows later in the
    // events.
    ASSERT_TRUE(plain);
    Seen hs, cs;
    // The result is ignored because running out of passes is as good an outcome as a disconnect:
    // only a connection would be wrong.
    pump(
        *host, hs, *plain, cs, [&] { return cs.connected || cs.disconnected; }, 2500);
    EXPECT_FALSE(cs.connected);
    EXPECT_FALSE(hs.connected);
}

TEST(Net, DtlsClientRefusesAnUntrustedOrMisnamedServer) {
    zarvo::testing::TestCerts certs;
    ASSERT_TRUE(certs.ok);
    const TlsIdentity id{certs.server_cert, certs.server_key};
    OpenError err;
    auto host = open_server(0, true, 8, &id, err);
    ASSERT_TRUE(host);
    // Each case breaks one thing: the first has a name the certificate lists but another
    // authority, the second the right authority but a name the certificate lacks.
    const TlsTrust cases[] = {{"localhost", zarvo::testing::TestCerts::read(certs.other_ca_cert)},
                              {"elsewhere.example", zarvo::testing::TestCerts::read(certs.ca_cert)}};
    for (const auto& trust : cases) {
        auto client = connect_client("127.0.0.1", host->port(), VERSION, &trust, err);
        ASSERT_TRUE(client);
        Seen hs, cs;
        pump(
            *host, hs, *client, cs, [&] { return cs.connected || cs.disconnected; }, 5000);
        EXPECT_FALSE(cs.connected) << trust.server_name;
        // Silence is not enough here: the client has to report the refusal as a disconnect before
        // the passes run out.
        EXPECT_TRUE(cs.disconnected) << trust.server_name;
        EXPECT_FALSE(hs.connected);
    }
    // The system's trusted authorities don't know the test authority either (or, on a
    // machine without a store, DTLS can't be set up at all).
    const TlsTrust system{"localhost", ""};
    if (auto client = connect_client("127.0.0.1", host->port(), VERSION, &system, err)) {
        Seen hs, cs;
        pump(
            *host, hs, *client, cs, [&] { return cs.connected || cs.disconnected; }, 5000);
        EXPECT_FALSE(cs.connected);
        EXPECT_TRUE(cs.disconnected);
    } else {
        EXPECT_EQ(err, OpenError::DTLS);
    }
    // A CA that is not a certificate at all is a set-up failure.
    const TlsTrust junk{"localhost", "not a certificate"};
    EXPECT_FALSE(connect_client("127.0.0.1", host->port(), VERSION, &junk, err));
    EXPECT_EQ(err, OpenError::DTLS);
}

TEST(Net, DtlsServerNeedsItsCertificateAndKey) {
    zarvo::testing::TestCerts certs;
    ASSERT_TRUE(certs.ok);
    // In order: no certificate file, no key file, the two files swapped, and a key from another
    // pair.
    const TlsIdentity cases[] = {{certs.dir.string() + "/missing.crt", certs.server_key},
                                 {certs.server_cert, certs.dir.string() + "/missing.key"},
                                 {certs.server_key, certs.server_cert},
                                 // a sound key, but not the one the certificate names
                                 {certs.server_cert, certs.dir.string() + "/ca.key"}};
    for (const auto& id : cases) {
        OpenError err;
        EXPECT_FALSE(open_server(0, true, 8, &id, err));
        EXPECT_EQ(err, OpenError::DTLS);
    }
}

TEST(Net, SecureRandomHexIsLowerCaseAndFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string h = secure_random_hex(24);
        // Each byte becomes two hex digits, so 24 bytes give 48 characters.
        ASSERT_EQ(h.size(), 48u);
        EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(h);
    }
    // The set drops duplicates, so 50 entries mean that no two draws were equal.
    EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
