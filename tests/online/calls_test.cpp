/*
 * Checks the wire format by encoding calls, decoding the bytes and comparing the result with what
 * went in, then by feeding decode damaged bytes that it must reject. A decoded Message has a valid
 * flag, an optional call id and the fields of its call, so the tests check valid before reading
 * the rest. One filled StatePacket serves the round trips, the shortened packets and the malformed
 * ones. The last test takes the 16-bit float conversion on its own, over all 65,536 bit patterns.
 */
#include "online/calls.h"
#include "online/half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace zarvo::online;

// Reals travel as binary32: the fixture uses values that it holds exactly.
StatePacket full_packet() {
    StatePacket p;
    p.players.assign(DUEL_PLAYERS * PLAYER_BYTES, 0);
    // The cast keeps the low byte, so index 37 would give 259 - 256 = 3. Neighbours differ by 7
    // modulo 256, so a shifted or swapped byte shows up in the comparison.
    for (size_t i = 0; i < p.players.size(); ++i) p.players[i] = static_cast<uint8_t>(i * 7);
    p.ball = {1.5, -2.25};
    p.height = 0.125;
    p.vel = {3, 4};
    p.owner = 9;
    p.active = {9, 20};
    p.seconds = 12.5;
    p.half = 1;
    p.score = {2, 1};
    p.pens = {0, 0};
    p.stats = {StatsWire{30.5, 3, 12, 1, 0}, StatsWire{20.25, 1, 8, 2, 1}};
    p.freeze = 0.75;
    p.banner = "¡GOL!   2  –  1";
    p.penalty = true;
    p.pen_side = 1;
    p.finished = false;
    p.duration = 180;
    p.rainy = true;
    p.sound_seq = 77;
    p.sound_event = "Córner";
    p.gait = 0.5;
    p.receiver = 7;
    p.dive_dir0 = -1;
    p.dive_dir1 = 1;
    p.last = 9;
    p.goal_team = 0;
    p.falls = {FallWire{3, 1.25, 1, -1}, FallWire{15, 0.5, 4, 1}};
    p.save0 = SaveWire{-0.125, 0.25, 0.75, 1.125, 0.5, 1.25, 2};
    p.penalty_flight = true;
    p.shootout = false;
    p.play_on = 1.25;
    p.goal_ordinal = 2;
    p.booking = BookingWire{4, 1, 2, 1.0, 2.5, 3.75, true, false};
    p.interval_left = 4.5;
    p.restart_type = "Tiro libre";
    return p;
}

TEST(Calls, EveryCallRoundTrips) {
    Message m = decode(encode_identify({"sala-ñandú", "abc"}));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(*m.call, CallId::IDENTIFY);
    EXPECT_EQ(m.identify.code, "sala-ñandú");
    EXPECT_EQ(m.identify.token, "abc");

    m = decode(encode_accepted(std::string(48, 'f')));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.text, std::string(48, 'f'));

    m = decode(encode_decline("La sala está ocupada"));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.text, "La sala está ocupada");

    m = decode(encode_commence(1));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.seat, 1);

    Direction d;
    d.move = {0.5, -0.25};
    d.run = true;
    d.keeper = true;
    m = decode(encode_direction(d));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.direction.move, d.move);
    // The two flags left unset are checked too, so a flag read from its neighbour's place fails
    // here.
    EXPECT_TRUE(m.direction.run && m.direction.keeper && !m.direction.hold && !m.direction.press);

    m = decode(encode_order({"finesse", 0.75, {0, 1}}));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.order.key, "finesse");
    EXPECT_EQ(m.order.power, 0.75);
    EXPECT_EQ(m.order.aim, (WireVec2{0, 1}));

    const StatePacket p = full_packet();
    for (CallId id : {CallId::SYNC_STATE, CallId::FINAL_STATE}) {
        // A server up for years: its tick counter has long passed 32 bits.
        m = decode(encode_state(id, 5'000'000'123, p));
        ASSERT_TRUE(m.valid);
        EXPECT_EQ(*m.call, id);
        // Cut to 32 bits, this frame would come back as 705,032,827.
        EXPECT_EQ(m.frame, 5'000'000'123);
        EXPECT_EQ(m.state, p);
    }
}

TEST(Calls, ShortPacketsCarryOnlyTheirPositions) {
    StatePacket p = full_packet();
    // The counts fall on both sides of where optional parts begin: falls is empty at 26 and holds
    // both entries at 30, while booking is absent at 31 and present at 34. The ball is there even
    // at 21.
    for (int count : {21, 24, 26, 30, 31, 34, 35}) {
        p.positions = count;
        const Message m = decode(encode_state(CallId::SYNC_STATE, 5, p));
        ASSERT_TRUE(m.valid) << count;
        EXPECT_EQ(m.state.positions, count);
        EXPECT_EQ(m.state.ball, p.ball);
        EXPECT_EQ(m.state.restart_type, count == 36 ? p.restart_type : "") << count;
        EXPECT_EQ(m.state.booking.has_value(), count >= 34) << count;
        EXPECT_EQ(m.state.falls.size(), count >= 27 ? 2u : 0u) << count;
    }
}

// Works on its own copy, so the shared messages stay intact for the other cases. An offset past
// the end throws instead of writing outside the buffer.
Bytes with(Bytes b, size_t at, uint8_t v) {
    b.at(at) = v;
    return b;
}

TEST(Calls, MalformedMessagesAreInvalid) {
    const Bytes direction = encode_direction({});
    const Bytes identify = encode_identify({"abcdef", ""});
    const Bytes state = encode_state(CallId::SYNC_STATE, 1, full_packet());
    Bytes nan_move = direction;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Byte 0 is the call, and the two four-byte floats of the move fill bytes 1 to 8, which puts
    // the first flag at byte 9.
    std::memcpy(&nan_move[1], &nan, 4);
    // Built by hand: the call byte, a length with its low byte first, one character more than the
    // limit, then a zero length for the empty token. Only the excess character is wrong.
    Bytes long_text = {1};
    const std::string big(CODE_CHARS + 1, 'a');
    long_text.push_back(static_cast<uint8_t>(big.size()));
    long_text.push_back(static_cast<uint8_t>(big.size() >> 8));
    long_text.insert(long_text.end(), big.begin(), big.end());
    long_text.insert(long_text.end(), {0, 0});
    Bytes bad_utf8 = identify;
    // Offset 3 is the first letter of the code, after the call byte and two length bytes.
    bad_utf8[3] = 0xc3;  // a lead byte followed by an ASCII letter
    Bytes extra = direction;
    extra.push_back(0);
    Bytes negative_frame = state;
    // The frame fills bytes 1 to 8, low byte first, so this sets its sign bit. The position count
    // follows at byte 9.
    negative_frame[8] = 0x80;

    struct Case {
        const char* name;
        Bytes bytes;
        // Whether decode still reports the call id although the message is invalid: it does once
        // the first byte names a known call, however bad the body.
        bool known_call;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"unknown call", {9, 0, 0}, false},
        {"call zero", {0}, false},
        {"truncated", Bytes(direction.begin(), direction.end() - 1), true},
        {"one byte too many", extra, true},
        {"bool of 2", with(direction, 9, 2), true},
        {"NaN move", nan_move, true},
        {"text over its limit", long_text, true},
        {"bad UTF-8", bad_utf8, true},
        {"seat 2", encode_commence(2), true},
        {"seat -1", encode_commence(-1), true},
        {"negative frame", negative_frame, true},
        {"position count 20", with(state, 9, 20), true},
        {"position count 37", with(state, 9, 37), true},
        {"truncated packet", Bytes(state.begin(), state.begin() + 200), true},
    };
    for (const Case& c : cases) {
        const Message m = decode(c.bytes);
        EXPECT_FALSE(m.valid) << c.name;
        EXPECT_EQ(m.call.has_value(), c.known_call) << c.name;
    }
}

TEST(Calls, TextLimitsCountCharactersNotBytes) {
    // 64 two-byte characters fit the code's 64-character limit although they take 128 bytes.
    std::string code;
    for (int i = 0; i < 64; ++i) code += "ñ";
    EXPECT_EQ(utf8_length(code), 64u);
    Message m = decode(encode_identify({code, ""}));
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.identify.code, code);
    struct Case {
        std::string text;
        size_t chars;
    };
    // utf8_length returns the largest size_t for malformed text, which no real length can equal.
    const size_t BAD = static_cast<size_t>(-1);
    // The four bad texts are an overlong form, a surrogate, a three-byte sequence cut after two
    // bytes and a byte that UTF-8 never uses.
    const Case cases[] = {{"", 0},           {"abc", 3},
                          {"–", 1},          {"\xf0\x9f\x98\x80", 1},
                          {"\xc0\xaf", BAD}, {"\xed\xa0\x80", BAD},
                          {"\xe2\x82", BAD}, {"\xff", BAD}};
    for (const Case& c : cases) EXPECT_EQ(utf8_length(c.text), c.chars) << c.text;
}

TEST(Half, RoundsToNearestAndKeepsSpecialValues) {
    struct Case {
        float in;
        // Comparing bits rather than values tells -0 from 0.
        uint16_t bits;
    };
    // 65504 is the largest finite half. 65520 lies midway between it and 65536, and the tie goes
    // to infinity. The smallest nonzero half is 2^-24, about 5.96e-8, so 1e-9 becomes zero.
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3c00},
        {-2.0f, 0xc000},
        {0.5f, 0x3800},
        {65504.0f, 0x7bff},
        {65520.0f, 0x7c00},
        {1e9f, 0x7c00},
        {5.9604645e-8f, 0x0001},
        {1e-9f, 0x0000},
        {1.0009765625f, 0x3c01},
        {1.00048828125f, 0x3c00},  // a tie rounds to even
        {std::numeric_limits<float>::infinity(), 0x7c00},
    };
    for (const Case& c : cases) EXPECT_EQ(half_from_float(c.in), c.bits) << c.in;
    // NaN never equals itself, so only its being NaN is checked, not its bits.
    EXPECT_TRUE(std::isnan(half_to_float(half_from_float(std::numeric_limits<float>::quiet_NaN()))));
    // Positions between 32 m and 64 m keep steps of 1/32 m; every half decodes and
    // re-encodes to itself.
    EXPECT_EQ(half_to_float(half_from_float(52.5f)), 52.5f);
    // 33.03125 is 1057/32, an odd multiple, so it needs the finest step of that range.
    EXPECT_EQ(half_to_float(half_from_float(-33.03125f)), -33.03125f);
    // The counter is wider than 16 bits because a uint16_t would wrap to 0 after 65535 and the
    // loop would never end.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        const float f = half_to_float(static_cast<uint16_t>(h));
        if (!std::isnan(f)) {
            ASSERT_EQ(half_from_float(f), h) << h;
        }
    }
}

}  // namespace
