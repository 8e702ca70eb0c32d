#pragma once
// The duel's remote calls and state packet as bytes.
//
// Every message is one call: a call id byte, then its fields in a fixed order, all
// little-endian. Field kinds:
//   int     4 bytes, two's complement        real   4 bytes, IEEE 754 binary32, finite
//   long    8 bytes, two's complement
//   bool    1 byte, 0 or 1                   vec2   two reals, x then y
//   text    2-byte byte count, then that many bytes of valid UTF-8, at most the field's
//           limit of characters
//   bytes   2-byte count, then the bytes
//   record  1 byte 0 (empty) or 1 (present), then the record's fields when present
// Decoding is strict: a message must be exactly as long as its fields, and a wrong call
// id, a bool other than 0 or 1, a non-finite real, bad UTF-8 or an over-long text makes
// the whole message invalid.
//
//   identify     1  code text(64), token text(64)                  client -> server, channel 0
//   accepted     2  token text(64)                                 server -> client, channel 0
//   decline      3  reason text(128)                               server -> client, channel 0
//   commence     4  seat int (0 or 1)                              server -> client, channel 0
//   direction    5  move vec2, run bool, hold bool, press bool, keeper bool
//                                                                  client -> server, channel 1
//   order        6  key text(16), power real, aim vec2             client -> server, channel 0
//   sync_state   7  frame long (>= 0), state packet                server -> client, channel 2
//   final_state  8  frame long (>= 0), state packet                server -> client, channel 0
// The frame is the server's tick counter, which grows for the life of the process (past
// 32 bits after a year or so at 60 ticks a second).
//
// State packet: a count byte (21 to 36), then that many positions in this order:
//    0 players bytes (24 per player: 12 half-precision values)   1 ball vec2
//    2 height real      3 vel vec2        4 owner int            5 active int, int
//    6 seconds real     7 half int        8 score int, int       9 pens int, int
//   10 stats: two rows of possession real, shots, passes, fouls, cards ints
//   11 freeze real     12 banner text(96) 13 penalty bool       14 pen_side int
//   15 finished bool   16 duration real  17 rainy bool          18 sound_seq int
//   19 sound_event text(96)              20 owner's gait real   21 receiver int
//   22 dive_dir of player 0 real         23 dive_dir of player n real
//   24 last int        25 goal_team int
//   26 falls: a count byte (at most 64), then rows of index int, down real, fall int,
//      fall_side real
//   27, 28 save of player 0 and of player n: record of t, prep, x, y, side, end reals and
//      result int
//   29 penalty in flight bool            30 shootout bool       31 play_on real
//   32 goal_ordinal int
//   33 booking: record of id, mode, gesture ints, draw, span, length reals, pen, fake bools
//   34 interval_left real                35 restart_type text(96)
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::online {

// Sent as the connect data: builds that disagree refuse each other instead of misparsing.
constexpr uint32_t PROTOCOL_VERSION = 0x5a460002u;

enum class CallId : uint8_t {
    IDENTIFY = 1,
    ACCEPTED = 2,
    DECLINE = 3,
    COMMENCE = 4,
    DIRECTION = 5,
    ORDER = 6,
    SYNC_STATE = 7,
    FINAL_STATE = 8,
};

constexpr size_t CODE_CHARS = 64;
constexpr size_t TOKEN_CHARS = 64;
constexpr size_t REASON_CHARS = 128;
constexpr size_t KEY_CHARS = 16;
constexpr size_t LABEL_CHARS = 96;
constexpr size_t MAX_FALLS = 64;
constexpr int FIRST_OPTIONAL_POSITION = 21;
constexpr int STATE_POSITIONS = 36;
constexpr size_t PLAYER_BYTES = 24;
constexpr size_t DUEL_PLAYERS = 22;

// A pitch vector as the packets carry it (each part travels as a binary32).
struct WireVec2 {
    double x = 0, y = 0;
    bool operator==(const WireVec2&) const = default;
};

struct StatsWire {
    double possession = 0;
    int shots = 0, passes = 0, fouls = 0, cards = 0;
    bool operator==(const StatsWire&) const = default;
};

struct FallWire {
    int index = 0;
    double down = 0;
    int fall = 0;
    double fall_side = 1;
    bool operator==(const FallWire&) const = default;
};

struct SaveWire {
    double t = 0, prep = 0, x = 0, y = 0, side = 0, end = 0;
    int result = 0;
    bool operator==(const SaveWire&) const = default;
};

struct BookingWire {
    int id = 0, mode = 0, gesture = 0;
    double draw = 0, span = 0, length = 0;
    bool pen = false, fake = false;
    bool operator==(const BookingWire&) const = default;
};

// The 36 positions of a snapshot; `positions` says how many a packet carries (the server
// always sends 36; a shorter packet leaves the later ones at their defaults here).
struct StatePacket {
    int positions = STATE_POSITIONS;
    std::vector<uint8_t> players;
    WireVec2 ball;
    double height = 0;
    WireVec2 vel;
    int owner = -1;
    std::array<int, 2> active{0, 0};
    double seconds = 0;
    int half = 0;
    std::array<int, 2> score{0, 0};
    std::array<int, 2> pens{0, 0};
    std::array<StatsWire, 2> stats{};
    double freeze = 0;
    std::string banner;
    bool penalty = false;
    int pen_side = 0;
    bool finished = false;
    double duration = 0;
    bool rainy = false;
    int sound_seq = 0;
    std::string sound_event;
    double gait = 0;
    int receiver = -1;
    double dive_dir0 = 1, dive_dir1 = 1;
    int last = -1;
    int goal_team = -1;
    std::vector<FallWire> falls;
    std::optional<SaveWire> save0, save1;
    bool penalty_flight = false;
    bool shootout = false;
    double play_on = 0;
    int goal_ordinal = 0;
    std::optional<BookingWire> booking;
    double interval_left = 0;
    std::string restart_type;
    bool operator==(const StatePacket&) const = default;
};

struct Identify {
    std::string code, token;
};
struct Direction {
    WireVec2 move;
    bool run = false, hold = false, press = false, keeper = false;
};
struct Order {
    std::string key;
    double power = 0;
    WireVec2 aim;
};

using Bytes = std::vector<uint8_t>;

Bytes encode_identify(const Identify& m);
Bytes encode_accepted(const std::string& token);
Bytes encode_decline(const std::string& reason);
Bytes encode_commence(int seat);
Bytes encode_direction(const Direction& m);
Bytes encode_order(const Order& m);
// `call` is SYNC_STATE or FINAL_STATE.
Bytes encode_state(CallId call, int64_t frame, const StatePacket& packet);
// The same into `out`, whose storage is kept (the server's stream).
void encode_state(CallId call, int64_t frame, const StatePacket& packet, Bytes& out);

// One decoded message; `valid` is false when the bytes are not a well-formed call.
// `call` holds the id byte when it names a known call, even if the rest is malformed.
struct Message {
    bool valid = false;
    std::optional<CallId> call;
    Identify identify;
    std::string text;  // accepted's token, decline's reason
    int seat = 0;
    Direction direction;
    Order order;
    int64_t frame = 0;
    StatePacket state;
};

Message decode(const uint8_t* data, size_t size);
inline Message decode(const Bytes& b) {
    return decode(b.data(), b.size());
}

// Characters (code points) of a UTF-8 text; texts are checked in characters, not bytes.
size_t utf8_length(const std::string& s);

}  // namespace zarvo::online
