// The room server's rules, driven with a recording link and a hand-moved clock, so the
// long deadlines (30 s absence, 20 s reset) take no real time.
#include "online/room.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace zarvo;
using namespace zarvo::online;

struct Sent {
    uint32_t peer;
    uint8_t channel;
    Message m;
};

struct FakeLink : RoomLink {
    std::vector<Sent> sent;
    std::vector<uint32_t> closed;
    void send(uint32_t peer, uint8_t channel, const Bytes& b) override {
        sent.push_back({peer, channel, decode(b)});
    }
    void disconnect(uint32_t peer) override { closed.push_back(peer); }
};

constexpr const char* CODE = "sala-prueba";
constexpr double DT = 1.0 / 60.0;

struct RoomTest : ::testing::Test {
    FakeLink link;
    std::ostringstream console;
    std::filesystem::path results = std::filesystem::temp_directory_path() /
                                    ("zarvo_room_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    int64_t now = 100000;
    int counter = 0;
    std::unique_ptr<Room> room;

    void SetUp() override {
        RoomSetup s;
        s.secret = CODE;
        s.half_seconds = 1.0;
        s.results_dir = (results / "nested").string();  // missing folders are made
        s.console = &console;
        s.random_hex = [this](size_t n) {
            std::string h = std::to_string(++counter);
            return std::string(2 * n - h.size(), '0') + h;
        };
        room = std::make_unique<Room>(link, std::move(s));
    }
    void TearDown() override { std::filesystem::remove_all(results); }

    void recv(uint32_t id, uint8_t channel, const Bytes& b) {
        room->receive(id, channel, b.data(), b.size(), now);
    }
    void join(uint32_t id, const std::string& code = CODE, const std::string& token = "") {
        room->peer_added(id, now);
        recv(id, 0, encode_identify({code, token}));
    }
    void ticks(int k, int64_t ms = 17) {
        for (int i = 0; i < k; ++i) {
            now += ms;
            room->tick(now, DT);
        }
    }
    void wait_ms(int64_t ms) {
        const int64_t until = now + ms;
        while (now < until) ticks(1, std::min<int64_t>(100, until - now));
    }
    std::vector<Message> to(uint32_t id, std::optional<CallId> call = std::nullopt) const {
        std::vector<Message> out;
        for (const Sent& s : link.sent)
            if (s.peer == id && (!call || s.m.call == call)) out.push_back(s.m);
        return out;
    }
    std::string token_of(uint32_t id) const { return to(id, CallId::ACCEPTED).back().text; }
    bool closed(uint32_t id) const { return std::count(link.closed.begin(), link.closed.end(), id) > 0; }
    void start_duel() {
        join(2);
        join(3);
        ASSERT_TRUE(room->started);
    }
};

TEST_F(RoomTest, AdmitsTwoPlayersWithTheCodeAndStartsTheDuel) {
    join(9, "sala-prueba ");  // exact comparison: a trailing blank is a wrong code
    ASSERT_EQ(to(9).size(), 1u);
    EXPECT_EQ(to(9)[0].text, "Código incorrecto");
    EXPECT_TRUE(closed(9));

    join(2);
    EXPECT_EQ(to(2, CallId::ACCEPTED).size(), 1u);
    EXPECT_EQ(token_of(2).size(), 48u);
    EXPECT_FALSE(room->started);
    recv(2, 0, encode_identify({CODE, ""}));  // a seated player identifying again: ignored
    EXPECT_EQ(to(2).size(), 1u);

    join(3);
    ASSERT_TRUE(room->started);
    EXPECT_EQ(room->seats, (std::array<uint32_t, 2>{2, 3}));
    EXPECT_EQ(to(2, CallId::COMMENCE).at(0).seat, 0);
    EXPECT_EQ(to(3, CallId::COMMENCE).at(0).seat, 1);
    EXPECT_EQ(room->match_id.size(), 24u);
    const Match& m = *room->match_state;
    EXPECT_EQ(m.n, 11);
    EXPECT_EQ(m.humans, (std::array<bool, 2>{true, true}));
    EXPECT_TRUE(m.interval_enabled);
    EXPECT_EQ(m.duration, 1.0);

    // Third comers: no token, an unknown token, the token of a seat still occupied but
    // spent already; each is told the room is taken and closed.
    const std::string tokens[] = {"", "ffff", token_of(2) + "x"};
    uint32_t id = 20;
    for (const std::string& t : tokens) {
        join(++id, CODE, t);
        ASSERT_EQ(to(id).size(), 1u) << t;
        EXPECT_EQ(to(id)[0].text, "La sala está ocupada") << t;
        EXPECT_TRUE(closed(id)) << t;
    }
    // A call from a connection that never opened (no deadline) is ignored outright.
    recv(40, 0, encode_identify({CODE, ""}));
    EXPECT_TRUE(to(40).empty());
}

TEST_F(RoomTest, SilentConnectionsAreClosedAfterTheirDeadlines) {
    // One that says nothing goes after 2 s; one that has spoken, after 6.5 s.
    room->peer_added(5, now);
    room->peer_added(6, now);
    ticks(1, 1000);
    recv(6, 0, Bytes{9, 9, 9});
    wait_ms(1000);
    EXPECT_FALSE(closed(5));  // a deadline passes only when the clock is strictly later
    ticks(1, 1);
    EXPECT_TRUE(closed(5));
    EXPECT_TRUE(to(5).empty());  // without a message
    recv(5, 0, encode_identify({CODE, ""}));
    EXPECT_TRUE(to(5).empty());
    wait_ms(6500 - 2001);
    EXPECT_FALSE(closed(6));
    ticks(1, 1);
    EXPECT_TRUE(closed(6));
}

// Wrong codes from one address lock it out for a while, without the code being looked
// at; the lockout grows while it keeps trying. Other addresses, and a player who
// mistyped once, are never held back.
TEST_F(RoomTest, AnAddressThatKeepsGuessingTheCodeIsLockedOut) {
    const uint32_t GUESSER = 0x7f000002, PLAYER = 0x7f000003, OTHER = 0x7f000004;
    uint32_t id = 100;
    auto attempt = [&](uint32_t address, const std::string& code) {
        room->peer_added(++id, now, address);
        recv(id, 0, encode_identify({code, ""}));
        const auto replies = to(id);
        return replies.empty() ? std::string("(none)")
                               : replies.back().call == CallId::DECLINE ? replies.back().text
                                                                         : std::string("accepted");
    };
    // A single typo, then the right code: in at once.
    EXPECT_EQ(attempt(PLAYER, "otro-codigo"), "Código incorrecto");
    EXPECT_EQ(attempt(PLAYER, CODE), "accepted");
    // Five wrong codes within 10 s: even the right one is declined now.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(attempt(GUESSER, "intento" + std::to_string(i)), "Código incorrecto");
        ticks(1, 500);
    }
    EXPECT_TRUE(room->strikes.at(GUESSER).locked_until > now);
    EXPECT_EQ(attempt(GUESSER, CODE), "Código incorrecto");
    EXPECT_EQ(room->players.count(id), 0u);
    // Another address with the right code takes the second seat at once.
    EXPECT_EQ(attempt(OTHER, CODE), "accepted");
    EXPECT_TRUE(room->started);
    // Trying on while locked out doubles the lockout: 10 s, then 20 s from that try.
    EXPECT_EQ(room->strikes.at(GUESSER).lockout, 20000);
    const int64_t until = room->strikes.at(GUESSER).locked_until;
    EXPECT_EQ(until, now + 20000);
    EXPECT_EQ(attempt(GUESSER, CODE), "Código incorrecto");
    EXPECT_EQ(room->strikes.at(GUESSER).lockout, 40000);
}

TEST_F(RoomTest, ALockoutEndsAndIsForgotten) {
    const uint32_t GUESSER = 0x7f000002;
    for (uint32_t id = 200; id < 205; ++id) {
        room->peer_added(id, now, GUESSER);
        recv(id, 0, encode_identify({"mal-codigo", ""}));
    }
    ASSERT_EQ(room->strikes.at(GUESSER).lockout, 10000);
    wait_ms(10001);
    room->peer_added(300, now, GUESSER);
    recv(300, 0, encode_identify({CODE, ""}));
    EXPECT_EQ(room->players.count(300), 1u);  // the right code, after the lockout
    EXPECT_FALSE(room->strikes.count(GUESSER));
    // Wrong codes spread wider than the window never lock anyone out.
    const uint32_t SLOW = 0x7f000009;
    for (uint32_t id = 400; id < 410; ++id) {
        room->peer_added(id, now, SLOW);
        recv(id, 0, encode_identify({"mal-codigo", ""}));
        wait_ms(2600);
    }
    EXPECT_EQ(room->strikes.count(SLOW) ? room->strikes.at(SLOW).lockout : 0, 0);
}

TEST_F(RoomTest, TheWaitingPlayersDropEmptiesTheRoom) {
    join(2);
    const std::string old = token_of(2);
    room->peer_lost(2, now);
    EXPECT_TRUE(room->tokens.empty());
    join(3);
    EXPECT_EQ(room->players.at(3), 0);
    EXPECT_NE(token_of(3), old);
    EXPECT_FALSE(room->started);
}

// Before a duel starts no token can be this room's: whoever presents one is coming back
// to a duel that is not here (a restarted server, a room reset while it was away), and
// seating it would start a new duel that it takes for the old one.
TEST_F(RoomTest, ATokenBeforeTheStartIsNoReturn) {
    uint32_t id = 10;
    for (const std::string& token : {std::string(48, 'a'), std::string("x")}) {
        join(++id, CODE, token);
        ASSERT_EQ(to(id).size(), 1u) << token;
        EXPECT_EQ(to(id)[0].text, "La sala está ocupada");
        EXPECT_TRUE(closed(id));
        EXPECT_TRUE(room->players.empty());
    }
    // A waiting player does not make one valid either; fresh joins still fill the room.
    join(2);
    join(6, CODE, token_of(2));
    EXPECT_EQ(to(6).at(0).text, "La sala está ocupada");
    EXPECT_FALSE(room->started);
    join(3);
    EXPECT_TRUE(room->started);
    EXPECT_EQ(room->seats, (std::array<uint32_t, 2>{2, 3}));
}

TEST_F(RoomTest, ADroppedPlayerReturnsToItsSeatWithItsToken) {
    start_duel();
    ticks(30);
    const std::string t1 = token_of(3);
    room->peer_lost(3, now);
    EXPECT_EQ(room->seats[1], 0u);
    EXPECT_FALSE(room->match_state->humans[1]);
    EXPECT_TRUE(room->deadlines.count(-2));
    ticks(120);
    const double seconds = room->match_state->seconds;

    join(4, CODE, t1);
    EXPECT_EQ(room->seats[1], 4u);
    EXPECT_TRUE(room->match_state->humans[1]);
    EXPECT_FALSE(room->deadlines.count(-2));
    EXPECT_EQ(to(4, CallId::COMMENCE).at(0).seat, 1);
    EXPECT_NE(token_of(4), t1);
    EXPECT_EQ(room->match_state->seconds, seconds);  // the match goes on from where it was

    // The spent token no longer works.
    room->peer_lost(4, now);
    join(5, CODE, t1);
    EXPECT_EQ(to(5).at(0).text, "La sala está ocupada");

    // A valid token takes the seat back even while the old link is still open; the old
    // connection is closed and its late loss changes nothing.
    join(6, CODE, token_of(4));
    ASSERT_EQ(room->seats[1], 6u);
    join(7, CODE, token_of(6));
    EXPECT_EQ(room->seats[1], 7u);
    EXPECT_TRUE(closed(6));
    room->peer_lost(6, now);
    EXPECT_EQ(room->seats[1], 7u);
    EXPECT_TRUE(room->match_state->humans[1]);
}

TEST_F(RoomTest, AnAbsentSeatLosesByWalkover) {
    struct Case {
        int absent;
        std::array<int, 2> score;
    };
    for (const Case c : {Case{1, {3, 0}}, Case{0, {0, 3}}}) {
        SCOPED_TRACE(c.absent);
        start_duel();
        ticks(20);
        const uint32_t gone = room->seats[c.absent], stays = room->seats[1 - c.absent];
        room->peer_lost(gone, now);
        wait_ms(30000);
        EXPECT_FALSE(room->completed);
        ticks(1);
        ASSERT_TRUE(room->completed);
        EXPECT_EQ(room->match_state->score, c.score);
        EXPECT_TRUE(room->match_state->finished);
        ASSERT_EQ(to(stays, CallId::FINAL_STATE).size(), 1u);
        EXPECT_EQ(to(stays, CallId::FINAL_STATE)[0].state.score, c.score);

        const std::string id = room->match_id;
        std::ostringstream want;
        want << "ZARVO_FINAL " << id << " [" << c.score[0] << ", " << c.score[1] << "]\n";
        EXPECT_NE(console.str().find(want.str()), std::string::npos) << console.str();
        std::ifstream f(results / "nested" / (id + ".json"));
        ASSERT_TRUE(f.good());
        const auto j = nlohmann::json::parse(f);
        EXPECT_EQ(j["id"], id);
        EXPECT_EQ(j["score"], nlohmann::json(c.score));
        ASSERT_EQ(j["stats"].size(), 2u);
        EXPECT_EQ(j["stats"][0].size(), 5u);
        EXPECT_TRUE(j["stats"][0][0].is_number_float());
        EXPECT_FALSE(std::filesystem::exists(results / "nested" / (id + ".json.tmp")));

        // The one who stayed leaves: the ended room resets at once.
        room->peer_lost(stays, now);
        EXPECT_FALSE(room->started);
        EXPECT_TRUE(room->seats == (std::array<uint32_t, 2>{0, 0}));
        link.sent.clear();
    }
}

TEST_F(RoomTest, NobodyPresentAtTheDeadlineResetsWithoutAResult) {
    start_duel();
    ticks(10);
    room->peer_lost(2, now);
    room->peer_lost(3, now);
    EXPECT_FALSE(room->match_state->humans[0] || room->match_state->humans[1]);
    wait_ms(30100);
    EXPECT_FALSE(room->started);
    EXPECT_FALSE(room->match_state);
    EXPECT_EQ(console.str().find("ZARVO_FINAL"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(results / "nested"));
}

TEST_F(RoomTest, ADuelPlaysToTheEndThenTheRoomResetsForTheNext) {
    room->peer_added(50, now);  // open but never identifies before the reset
    start_duel();
    ticks(40);
    // One state packet every 4th tick, on the state channel, to each player.
    int synced = 0;
    for (const Sent& s : link.sent) {
        if (s.m.call != CallId::SYNC_STATE) continue;
        ++synced;
        EXPECT_EQ(s.channel, 2);
        EXPECT_EQ(s.m.frame % 4, 0);
        EXPECT_EQ(s.m.state.positions, 36);
        EXPECT_EQ(s.m.state.players.size(), 22u * 24u);
    }
    EXPECT_EQ(synced, 20);

    for (int i = 0; i < 60 * 60 && !room->completed; ++i) ticks(1);
    ASSERT_TRUE(room->completed);
    const std::string first_id = room->match_id;
    ASSERT_EQ(to(2, CallId::FINAL_STATE).size(), 1u);
    EXPECT_TRUE(to(2, CallId::FINAL_STATE)[0].state.finished);
    EXPECT_NE(console.str().find("ZARVO_FINAL " + first_id), std::string::npos);

    // No more packets after the end; a returning token is refused.
    const size_t before = to(2).size();
    ticks(60);
    EXPECT_EQ(to(2).size(), before);
    room->peer_lost(3, now);
    join(8, CODE, token_of(3));
    EXPECT_EQ(to(8).back().text, "La sala está ocupada");

    wait_ms(20000);
    ticks(2);
    EXPECT_TRUE(closed(2));
    EXPECT_TRUE(closed(50));
    EXPECT_FALSE(room->started);
    EXPECT_TRUE(room->deadlines.empty());

    join(11);
    join(12);
    ASSERT_TRUE(room->started);
    EXPECT_EQ(room->players.at(11), 0);
    EXPECT_NE(room->match_id, first_id);
    EXPECT_EQ(room->match_state->seconds, 0.0);
}

TEST_F(RoomTest, DirectionIsLimitedAndIgnoredDuringTheHalfTimeShow) {
    start_duel();
    struct Case {
        WireVec2 move;
        Vec2 want;
    };
    const Case cases[] = {{{3, 4}, {0.6, 0.8}}, {{0.3, 0.4}, {0.3, 0.4}}, {{0, -7}, {0, -1}}};
    for (const Case& c : cases) {
        Direction d;
        d.move = c.move;
        d.press = true;
        recv(3, 1, encode_direction(d));
        const Command& got = room->match_state->commands[1];
        EXPECT_NEAR(got.move.x, c.want.x, 1e-7);
        EXPECT_NEAR(got.move.y, c.want.y, 1e-7);
        EXPECT_TRUE(got.press);
        EXPECT_FALSE(got.run);
    }
    EXPECT_EQ(room->match_state->commands[0].move, Vec2{});  // the other seat untouched

    room->match_state->interval_left = 5;
    room->match_state->commands[1] = Command{};
    Direction d;
    d.move = {1, 0};
    recv(3, 1, encode_direction(d));
    EXPECT_EQ(room->match_state->commands[1].move, Vec2{});
    EXPECT_EQ(room->rates.at(3).used, 4);  // it was still charged
}

TEST_F(RoomTest, MessageBudgetIsAFixedWindowOf85Units) {
    start_duel();
    auto dir = [&](double x) {
        Direction d;
        d.move = {x, 0};
        recv(2, 1, encode_direction(d));
        return room->match_state->commands[0].move.x;
    };
    for (int i = 0; i < 30; ++i) EXPECT_EQ(dir((i + 1) / 64.0), (i + 1) / 64.0);  // exact in binary32
    for (int i = 0; i < 11; ++i) recv(2, 0, encode_order({"pass", 0.5, {1, 0}}));
    EXPECT_EQ(room->rates.at(2).used, 85);
    const double last = 30 / 64.0;
    EXPECT_EQ(dir(0.875), last);  // unit 86: refused
    now += 1000;
    EXPECT_EQ(dir(0.875), last);  // still the same window at exactly 1000 ms
    now += 1;
    EXPECT_EQ(dir(0.75), 0.75);  // a fresh window
    EXPECT_EQ(room->rates.at(2).used, 1);
    // The other player's budget is its own.
    Direction d;
    d.move = {0.5, 0};
    recv(3, 1, encode_direction(d));
    EXPECT_EQ(room->match_state->commands[1].move.x, 0.5);
    // Nothing is charged or acted on for a connection without a seat.
    room->peer_added(30, now);
    recv(30, 1, encode_direction(d));
    EXPECT_FALSE(room->rates.count(30));
}

TEST_F(RoomTest, HostileMessagesChangeNothingAndCountAgainstTheSender) {
    start_duel();
    ticks(8);
    const Match before = *room->match_state;
    const StatePacket packet;
    Bytes nan_order = encode_order({"shoot", 0.5, {0, 0}});
    const uint8_t NAN_BYTES[4] = {0x00, 0x00, 0xc0, 0x7f};      // binary32 quiet NaN, little-endian
    std::copy(NAN_BYTES, NAN_BYTES + 4, nan_order.end() - 12);  // over the power
    const Bytes hostile[] = {
        encode_commence(0),
        encode_accepted("x"),
        encode_decline("x"),
        encode_state(CallId::SYNC_STATE, 1, packet),
        encode_state(CallId::FINAL_STATE, 1, packet),
        encode_identify({CODE, ""}),            // a seated player: ignored
        Bytes{0x42, 1, 2, 3},                   // unknown call
        Bytes(4096, 0x06),                      // oversized garbage order
        {},                                     // empty
        encode_order({"teleport", 1, {0, 0}}),  // not an action key
        nan_order,
    };
    for (const Bytes& b : hostile) recv(2, 0, b);
    EXPECT_EQ(room->rates.at(2).used, 50);  // ten calls of 5 units; the repeated identify is free
    // Input on the calls channel and calls on the input channel are misplaced.
    Direction d;
    d.move = {1, 0};
    recv(2, 0, encode_direction(d));
    recv(2, 1, encode_order({"pass", 0.5, {0, 0}}));
    EXPECT_EQ(room->rates.at(2).used, 56);
    const Match& after = *room->match_state;
    EXPECT_EQ(after.commands[0].move, before.commands[0].move);
    EXPECT_EQ(after.seconds, before.seconds);
    EXPECT_EQ(after.score, before.score);
    EXPECT_EQ(room->seats, (std::array<uint32_t, 2>{2, 3}));
    EXPECT_FALSE(closed(2));
    // A flood spends the sender's budget, never the other player's.
    for (int i = 0; i < 1000; ++i) recv(2, 1, encode_direction(d));
    d.move = {0, 1};
    recv(3, 1, encode_direction(d));
    EXPECT_EQ(room->match_state->commands[1].move, (Vec2{0, 1}));
    EXPECT_EQ(room->rates.at(2).used, 56 + 1000);
    EXPECT_EQ(room->rates.at(3).used, 1);
    ticks(4);
    EXPECT_FALSE(to(3, CallId::SYNC_STATE).empty());
}

TEST_F(RoomTest, AnOrderActsForTheSendersOwnSide) {
    start_duel();
    Match& m = *room->match_state;
    m.freeze = 0;
    m.give(m.active[0]);
    recv(3, 0, encode_order({"pass", 1.7, {0, 2}}));  // seat 1 can't kick side 0's ball
    EXPECT_FALSE(m.windup);
    recv(2, 0, encode_order({"pass", 1.7, {0, 2}}));
    ASSERT_TRUE(m.windup);
    EXPECT_EQ(m.windup->id, m.active[0]);
    EXPECT_EQ(m.windup->power, 1.0);
    EXPECT_EQ(m.windup->aim, (Vec2{0, 1}));
}

TEST(RoomCode, ComparisonIsExact) {
    struct Case {
        const char *a, *b;
        bool same;
    };
    const Case cases[] = {{"abcdef", "abcdef", true},
                          {"abcdef", "abcdeF", false},
                          {"abcdef", "abcdefg", false},
                          {"abcdef", "", false},
                          {"", "", true},
                          {"ñandú1", "ñandú1", true}};
    for (const Case& c : cases) EXPECT_EQ(same_code(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
