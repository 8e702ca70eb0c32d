/*
 * Checks that a match survives the trip through a state packet and that a bad packet leaves its
 * receiver alone. A server match with its rare records filled in goes through snapshot,
 * encode_state and decode, and apply_state writes it into a mirror, a second match set up from
 * another seed. Further tests reuse one packet and buffer, shorten the packet through its
 * positions count and damage single fields. Refusals are judged by the return value and by the
 * mirror's hash before and after.
 */
#include "online/snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace zarvo;
using namespace zarvo::online;

// Eleven a side gives the 22 players that apply_state requires; only the seed differs between the
// matches built here.
Match duel(uint64_t seed) {
    Match m;
    m.setup(11, 180, 2, false, 0, true, seed);
    return m;
}

// A server match some way into play, with the rarer records filled in by hand.
Match busy_server() {
    Match m = duel(7);
    m.commands[0].move = {1, 0};
    m.commands[1].move = {-0.6, 0.8};
    // 300 steps of 1/60 s are five seconds of play, enough to move players and ball away from
    // their starting places.
    for (int i = 0; i < 300; ++i) m.step(1.0 / 60);
    // Set after the last step, so the simulation can't change these values again. The fractions
    // are exact in binary (1.25, 0.625, 4.5), which lets the tests compare them with EXPECT_EQ
    // after they have been narrowed for the packet.
    m.players[4].down = 1.25;
    m.players[4].fall = 2;
    m.players[4].fall_side = -1;
    m.players[11].save = SaveRecord{-0.125, 0.25, 0.75, 1.125, 0.5, 0, 1.25};
    m.players[11].dive_dir = -1;
    m.players[3].cards = 1;
    m.players[3].throw_ = 0.5;
    m.booking = BookingRecord{3, 1, 2, 1.0, 2.5, 3.75, true, false};
    m.penalty_flight = PenaltyFlight{};
    m.interval_left = 4.5;
    m.restart_type = "Córner";
    m.banner = "Córner";
    m.score = {2, 1};
    m.stats[0] = {30.5, 3, 12, 1, 0};
    // The packet has a single gait, that of the ball's owner, so the owner must be the player
    // whose gait is set on the next line.
    m.owner = 6;
    m.players[6].gait = 0.625;
    return m;
}

// A smaller `positions` gives a shorter packet, which lacks the later fields; 36 is the full one
// used here.
Message wire(const Match& m, int positions = 36) {
    StatePacket p = snapshot(m);
    p.positions = positions;
    return decode(encode_state(CallId::SYNC_STATE, 8, p));
}

TEST(Snapshot, APacketReproducesTheServersMatchOnTheMirror) {
    const Match server = busy_server();
    Match mirror = duel(99);
    const Message m = wire(server);
    ASSERT_TRUE(m.valid);
    // 22 players at 24 bytes each. The damage test below finds its bytes in the same layout, at
    // player × 24 + offset.
    EXPECT_EQ(m.state.players.size(), 528u);
    ASSERT_TRUE(apply_state(m.state, mirror));

    for (size_t i = 0; i < 22; ++i) {
        const PlayerState &a = server.players[i], &b = mirror.players[i];
        SCOPED_TRACE(i);
        // Half precision: steps of 1/32 m out to 64 m, finer nearer the centre.
        EXPECT_NEAR(b.p.x, a.p.x, 1.0 / 64);
        // Rounding to the nearest value misses by at most half a step, and half of 1/32 m is 1/64
        // m.
        EXPECT_NEAR(b.p.y, a.p.y, 1.0 / 64);
        EXPECT_NEAR(b.v.x, a.v.x, 1e-2);
        EXPECT_NEAR(b.face.y, a.face.y, 1e-3);
        EXPECT_NEAR(b.energy, a.energy, 1e-3);
        EXPECT_EQ(b.cards, a.cards);
        EXPECT_NEAR(b.throw_, a.throw_, 1e-3);
        EXPECT_EQ(b.down, a.down);
        EXPECT_EQ(b.save.has_value(), a.save.has_value());
    }
    // The ball is held to a far tighter limit than the players, one that half precision could not
    // keep across the pitch.
    EXPECT_NEAR(mirror.ball.x, server.ball.x, 1e-5);
    EXPECT_EQ(mirror.score, server.score);
    EXPECT_EQ(mirror.stats[0].passes, 12);
    EXPECT_EQ(mirror.stats[0].possession, 30.5);
    EXPECT_EQ(mirror.owner, 6);
    EXPECT_EQ(mirror.players[6].gait, 0.625);
    EXPECT_EQ(mirror.players[4].fall, 2);
    EXPECT_EQ(mirror.players[4].fall_side, -1);
    EXPECT_EQ(mirror.players[11].save->end, 1.25);
    EXPECT_EQ(mirror.players[11].dive_dir, -1);
    ASSERT_TRUE(mirror.booking);
    EXPECT_EQ(mirror.booking->gesture, 2);
    EXPECT_TRUE(mirror.penalty_flight.has_value());
    EXPECT_EQ(mirror.interval_left, 4.5);
    EXPECT_EQ(mirror.restart_type, "Córner");
    EXPECT_EQ(mirror.banner, "Córner");
    // The server counts in double and the packet holds a float, so the expected value is narrowed
    // the same way and the comparison can be exact.
    EXPECT_EQ(mirror.seconds, static_cast<float>(server.seconds));
    EXPECT_EQ(mirror.sound_seq, server.sound_seq);
}

// The server's stream writes every packet into the same packet and message: what a busy
// match leaves in them (falls, a save, a booking, long texts) never leaks into the next.
TEST(Snapshot, AReusedPacketAndMessageMatchFreshOnes) {
    const Match busy = busy_server();
    const Match quiet = duel(3);
    StatePacket packet;
    Bytes message;
    // The quiet match after the busy one shows up leftovers, and the second busy one shows that
    // what was emptied is filled again.
    for (const Match* m : {&busy, &quiet, &busy}) {
        snapshot(*m, packet);
        EXPECT_EQ(packet, snapshot(*m));
        encode_state(CallId::SYNC_STATE, 12, packet, message);
        EXPECT_EQ(message, encode_state(CallId::SYNC_STATE, 12, snapshot(*m)));
    }
    // Looks at the reused packet directly, without relying on a fresh one for comparison.
    snapshot(quiet, packet);
    EXPECT_TRUE(packet.falls.empty());
    EXPECT_FALSE(packet.booking || packet.save0 || packet.save1);
}

TEST(Snapshot, ShorterPacketsLeaveLaterFieldsOrGiveDefaults) {
    const Match server = busy_server();
    Match base = duel(99);
    // The mirror starts with stale state, so a field the packet leaves alone can be told from one
    // it resets. Each length below starts from its own copy.
    base.players[2].down = 0.75;  // a fall the server no longer has
    base.players[2].fall = 1;
    base.shootout = true;
    base.players[0].save = SaveRecord{};

    Match m30 = base;
    // With 30 positions the falls, saves and shootout are not in the packet: player 2 keeps the
    // stale fall and player 4's fall doesn't arrive.
    ASSERT_TRUE(apply_state(wire(server, 30).state, m30));
    EXPECT_EQ(m30.players[2].down, 0.75);
    EXPECT_EQ(m30.players[4].down, 0.0);
    EXPECT_TRUE(m30.players[0].save.has_value());
    EXPECT_FALSE(m30.penalty_flight.has_value());
    EXPECT_TRUE(m30.shootout);
    EXPECT_FALSE(m30.booking.has_value());
    EXPECT_EQ(m30.interval_left, 0.0);
    EXPECT_EQ(m30.restart_type, "");
    EXPECT_EQ(m30.last, server.last);

    Match m31 = base;
    // One position more brings the falls, saves, shootout and penalty flight together, and now the
    // stale state goes.
    ASSERT_TRUE(apply_state(wire(server, 31).state, m31));
    EXPECT_EQ(m31.players[2].down, 0.0);  // every down cleared before the falls rows
    EXPECT_EQ(m31.players[4].down, 1.25);
    EXPECT_FALSE(m31.players[0].save.has_value());
    EXPECT_TRUE(m31.penalty_flight.has_value());
    EXPECT_FALSE(m31.shootout);
    EXPECT_EQ(m31.play_on, base.play_on);

    Match m21 = base;
    m21.receiver = 5;
    // 21 positions are still accepted, while 20 are refused in a test below. The score is among
    // them; the receiver is not and keeps its 5.
    ASSERT_TRUE(apply_state(wire(server, 21).state, m21));
    EXPECT_EQ(m21.receiver, 5);
    EXPECT_EQ(m21.score, server.score);
}

TEST(Snapshot, ALooseBallTouchesNoGait) {
    Match server = busy_server();
    // Player 6 still has a gait of 0.625, but with no owner the packet gives 0.
    server.owner = -1;
    const StatePacket p = snapshot(server);
    EXPECT_EQ(p.gait, 0.0);
    Match mirror = duel(99);
    // A value other than 0, so that writing the packet's 0 to any player would show.
    for (auto& q : mirror.players) q.gait = 0.375;
    ASSERT_TRUE(apply_state(p, mirror));
    for (const auto& q : mirror.players) EXPECT_EQ(q.gait, 0.375);
}

TEST(Snapshot, PacketsThatDontFitADuelChangeNothing) {
    const StatePacket good = snapshot(busy_server());
    StatePacket short_block = good;
    // 504 bytes instead of 528, one player short.
    short_block.players.resize(21 * 24);
    StatePacket nobody_falls = good;
    // Players are numbered 0 to 21, so 22 is the first index past the end.
    nobody_falls.falls.push_back({22, 1.0, 1, 1});
    StatePacket negative_faller = good;
    negative_faller.falls.push_back({-1, 1.0, 1, 1});
    StatePacket too_few = good;
    too_few.positions = 20;
    StatePacket huge_cards = good;
    // Values are two bytes, low byte first, so 0x00 0x7c reads as 0x7c00. Player 9's row starts at
    // byte 216, which puts the cards at 234 and 235. Infinity has no integer value, so it must be
    // refused before it is turned into a count.
    huge_cards.players[9 * 24 + 18] = 0x00;  // player 9's cards: +infinity
    huge_cards.players[9 * 24 + 19] = 0x7c;
    StatePacket nan_position = good;
    nan_position.players[5 * 24 + 0] = 0x01;  // player 5's x: a NaN
    nan_position.players[5 * 24 + 1] = 0x7e;
    // Indices the mirror's readers follow, each naming nothing of a duel.
    const std::function<void(StatePacket&)> bad_indices[] = {
        [](StatePacket& p) { p.owner = 22; },       [](StatePacket& p) { p.owner = -2; },
        [](StatePacket& p) { p.active[1] = 22; },   [](StatePacket& p) { p.active[0] = -1; },
        [](StatePacket& p) { p.receiver = 40; },    [](StatePacket& p) { p.last = -5; },
        [](StatePacket& p) { p.goal_team = 2; },    [](StatePacket& p) { p.pen_side = 2; },
        [](StatePacket& p) { p.half = 4; },         [](StatePacket& p) { p.half = -1; },
        [](StatePacket& p) { p.booking->id = 22; },
    };
    std::vector<StatePacket> bad = {short_block, nobody_falls, negative_faller,
                                    too_few,     huge_cards,   nan_position};
    // An owner of −1 is legal, a loose ball, which is why −2 is tried there, while −1 is already
    // wrong for an active player. The booking change follows its pointer, which is set because
    // busy_server has a booking.
    for (const auto& change : bad_indices) {
        StatePacket p = decode(encode_state(CallId::SYNC_STATE, 8, good)).state;  // as it arrives
        change(p);
        bad.push_back(p);
    }
    for (size_t i = 0; i < bad.size(); ++i) {
        Match mirror = duel(99);
        // Returning false is not enough: a packet refused halfway, with some fields already
        // written, would change the hash. In the printed index, 0 to 5 are the packets listed by
        // name and 6 is the first of the index changes.
        const uint64_t before = state_hash(mirror);
        EXPECT_FALSE(apply_state(bad[i], mirror)) << i;
        EXPECT_EQ(state_hash(mirror), before) << i;
    }
    Match five = Match{};
    five.setup(5, 180, 2);
    EXPECT_FALSE(apply_state(good, five));  // a mirror without 22 players
    // The same packet that arrives whole applies.
    Match mirror = duel(99);
    // The undamaged packet is accepted, so the refusals above come from the changes and not from
    // the packet they started with.
    EXPECT_TRUE(apply_state(decode(encode_state(CallId::SYNC_STATE, 8, good)).state, mirror));
}

}  // namespace
