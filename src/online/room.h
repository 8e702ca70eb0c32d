#pragma once
// The room server: one two-player duel at a time. It admits two clients that know the
// room code, gives each a seat (seat s plays side s), runs the authoritative Match every
// tick, streams state packets, keeps a dropped player's seat for a while, awards a
// walkover when the player doesn't come back, writes a result file and then empties the
// room for the next duel.
//
// The room knows nothing of sockets: it talks through a RoomLink and is told the time
// (milliseconds of a monotonic clock) with every event, so it runs the same under tests.
#include "online/calls.h"
#include "simulation/match.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zarvo::online {

class RoomLink {
  public:
    virtual ~RoomLink() = default;
    virtual void send(uint32_t peer, uint8_t channel, const Bytes& message) = 0;
    // Closes a connection once what was queued for it has been delivered.
    virtual void disconnect(uint32_t peer) = 0;
};

struct RoomRules {
    static constexpr int64_t IDENTIFY_MS = 6500;       // a new connection must identify by then
    static constexpr int64_t FIRST_MESSAGE_MS = 2000;  // ... and have sent something by then
    // Wrong room codes from one address: this many within the window lock the address
    // out; while it keeps trying the lockout doubles, up to the longest.
    static constexpr int WRONG_CODES = 5;
    static constexpr int64_t WRONG_CODE_WINDOW_MS = 10000;
    static constexpr int64_t LOCKOUT_MS = 10000;
    static constexpr int64_t LONGEST_LOCKOUT_MS = 300000;
    static constexpr int64_t ABSENCE_MS = 30000;  // a dropped seat waits this long
    static constexpr int64_t RESET_MS = 20000;    // the room empties this long after the end
    static constexpr int BUDGET_UNITS = 85;       // message budget a window
    static constexpr int64_t BUDGET_WINDOW_MS = 1000;
    static constexpr int DIRECTION_COST = 1;
    static constexpr int ORDER_COST = 5;
    static constexpr int OTHER_COST = 5;   // any malformed or misplaced call
    static constexpr int STATE_EVERY = 4;  // ticks between state packets
    static constexpr int TOKEN_BYTES = 24;
    static constexpr int MATCH_ID_BYTES = 12;
};

struct RoomSetup {
    std::string secret;                             // the room code
    std::optional<double> half_seconds;             // half length of each duel, at least 1 s
    std::string results_dir;                        // "" writes no result files
    std::ostream* console = nullptr;                // the "ZARVO_FINAL " lines
    std::function<std::string(size_t)> random_hex;  // count secure bytes as hex digits
};

// Message budget record of one connection.
struct Budget {
    int64_t start = 0;
    int used = 0;
};

// Wrong room codes tried from one address.
struct Strikes {
    std::vector<int64_t> wrong;  // times of the recent wrong codes
    int64_t locked_until = 0;    // joins before this are declined unchecked
    int64_t lockout = 0;         // the current lockout's length, 0 before the first
};

class Room {
  public:
    Room(RoomLink& link, RoomSetup setup);

    // Connection events, delivered between ticks. `address` is the client's IPv4 address
    // (0 when unknown: no lockout is kept for it).
    void peer_added(uint32_t id, int64_t now, uint32_t address = 0);
    void peer_lost(uint32_t id, int64_t now);
    // One incoming message on `channel`; anything malformed, misplaced or not allowed
    // for its sender is dropped.
    void receive(uint32_t id, uint8_t channel, const uint8_t* data, size_t size, int64_t now);

    // One tick: the tick counter advances, then the room step runs.
    void tick(int64_t now, double dt);
    void reset_room();

    // Nobody in the room and nothing due: its ticks change nothing but the frame count.
    bool idle() const { return !started && players.empty() && deadlines.empty(); }

    // Whether a call of `cost` units from `id` may act (and charges it).
    bool allowed(uint32_t id, int cost, int64_t now);

    // Room state, public for the tests and the benchmark.
    std::array<uint32_t, 2> seats{0, 0};   // connection id per seat, 0 vacant
    std::map<uint32_t, int> players;       // present seated connections → seat
    std::map<int64_t, int64_t> deadlines;  // id → identify by; −1 − seat → absence ends
    std::map<std::string, int> tokens;     // reconnect token → seat
    std::map<uint32_t, Budget> rates;
    std::map<uint32_t, int64_t> silent;     // connections that have sent nothing yet → when they opened
    std::map<uint32_t, uint32_t> origins;   // connection → address
    std::map<uint32_t, Strikes> strikes;    // address → wrong codes and lockout
    std::optional<Match> match_state;
    bool started = false;
    bool completed = false;
    int64_t finished_at = 0;
    std::string match_id;
    int64_t frame = 0;

    const std::string& secret() const { return setup_.secret; }

  private:
    void identify(uint32_t id, const Identify& m, int64_t now);
    bool locked_out(uint32_t address, int64_t now);
    void wrong_code(uint32_t address, int64_t now);
    void forget_strikes(int64_t now);
    void direction(uint32_t id, const Direction& m, int64_t now);
    void order(uint32_t id, const Order& m, int64_t now);
    void seat_player(uint32_t id, int seat);
    void start_duel();
    void decline(uint32_t id, const std::string& reason);
    void finish_duel(int64_t now);
    void send_state(CallId call);
    void write_result() const;

    RoomLink& link_;
    RoomSetup setup_;
    // The state stream's packet and message, kept for their storage.
    StatePacket packet_;
    Bytes message_;
};

// The room code check: exact and case-sensitive, in time that does not depend on where
// the two texts differ.
bool same_code(const std::string& a, const std::string& b);

// The result file of a finished duel as JSON text: {"id", "score", "stats"}.
std::string result_json(const std::string& match_id, const Match& m);

}  // namespace zarvo::online
