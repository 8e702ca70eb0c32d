/*
 * Converts a Match to a StatePacket and writes such a packet back into a mirror Match. The
 * snapshot direction fills each packet from scratch, with the players packed as half-precision
 * numbers in one byte block. The apply_state direction checks the packet completely, then copies
 * it, and uses the packet's position count to decide which later fields it may read. The two
 * directions share an unwritten layout: the order of the twelve values per player, and the rule
 * that the falls list names only players who are down.
 */
#include "online/snapshot.h"

#include "online/half.h"

#include <cmath>

namespace zarvo::online {
namespace {

// Filled by position, so the order here must follow the order in which SaveWire declares its
// members.
SaveWire to_wire(const SaveRecord& s) {
    return {s.t, s.prep, s.x, s.y, s.side, s.end, s.result};
}

SaveRecord from_wire(const SaveWire& w) {
    SaveRecord s;
    s.t = w.t;
    s.prep = w.prep;
    s.x = w.x;
    s.y = w.y;
    s.side = w.side;
    s.end = w.end;
    s.result = w.result;
    return s;
}

// A half-precision card count from the wire as a whole number.
int whole(double v) {
    // The limits come before the cast because converting a double that int can't hold is undefined
    // behaviour. A NaN would pass both tests, so apply_state must refuse non-finite values before
    // calling this. The cast cuts towards zero: 2.9 becomes 2.
    if (v > 1000.0) return 1000;
    if (v < -1000.0) return -1000;
    return static_cast<int>(v);
}

Vec2 vec(const WireVec2& v) {
    return {v.x, v.y};
}
WireVec2 wire(const Vec2& v) {
    return {v.x, v.y};
}

}  // namespace

StatePacket snapshot(const Match& m) {
    StatePacket p;
    snapshot(m, p);
    return p;
}

void snapshot(const Match& m, StatePacket& p) {
    // A fresh packet that keeps the storage of the old one's lists and texts.
    std::vector<uint8_t> players = std::move(p.players);
    std::vector<FallWire> falls = std::move(p.falls);
    std::string banner = std::move(p.banner), sound = std::move(p.sound_event), restart = std::move(p.restart_type);
    // Besides the plain fields, this empties the optional ones. save0, save1 and booking are
    // assigned further down only when the match has them, so without the reset a reused packet
    // would repeat those of an earlier tick.
    p = StatePacket{};
    p.players = std::move(players);
    p.falls = std::move(falls);
    // Rows are appended below, so the old ones must go; clearing keeps the capacity. The player
    // block needs no clearing because it is resized and overwritten.
    p.falls.clear();
    p.banner = std::move(banner);
    p.sound_event = std::move(sound);
    p.restart_type = std::move(restart);
    p.positions = STATE_POSITIONS;
    p.players.resize(m.players.size() * PLAYER_BYTES);
    uint8_t* at = p.players.data();
    for (const PlayerState& q : m.players) {
        // This order is the format: apply_state reads the same values back by index, v[0] to
        // v[11], so a change must be made in both places. Twelve values of two bytes advance the
        // cursor by 24 bytes per player, which PLAYER_BYTES has to match.
        const double values[12] = {q.p.x,    q.p.y,  q.v.x,  q.v.y,           q.face.x, q.face.y,
                                   q.energy, q.kick, q.dive, double(q.cards), q.throw_, q.slide};
        for (double v : values) {
            put_half(at, v);
            at += 2;
        }
    }
    p.ball = wire(m.ball);
    p.height = m.height;
    p.vel = wire(m.vel);
    p.owner = m.owner;
    p.active = m.active;
    p.seconds = m.seconds;
    p.half = m.half;
    p.score = m.score;
    p.pens = m.pens;
    for (int s = 0; s < 2; ++s) {
        const StatsRow& r = m.stats[s];
        p.stats[s] = {r.possession, r.shots, r.passes, r.fouls, r.cards};
    }
    p.freeze = m.freeze;
    p.banner = m.banner;
    p.penalty = m.penalty;
    p.pen_side = m.pen_side;
    p.finished = m.finished;
    p.duration = m.duration;
    p.rainy = m.rainy;
    p.sound_seq = static_cast<int>(m.sound_seq);
    p.sound_event = m.sound_event;
    const int count = static_cast<int>(m.players.size());
    // Only the owner's gait travels. With no owner, or an index outside the list, it is 0.0, and
    // apply_state then leaves the gaits alone.
    p.gait = m.owner >= 0 && m.owner < count ? m.players[m.owner].gait : 0.0;
    p.receiver = m.receiver;
    const int n = m.n;
    p.dive_dir0 = count > 0 ? m.players[0].dive_dir : 1.0;
    p.dive_dir1 = n < count ? m.players[n].dive_dir : 1.0;
    p.last = m.last;
    p.goal_team = m.goal_team;
    for (int i = 0; i < count; ++i) {
        const PlayerState& q = m.players[i];
        // Each row carries its player's index because standing players are left out. Once
        // MAX_FALLS rows are in, players with higher indices are dropped.
        if (q.down > 0 && p.falls.size() < MAX_FALLS) p.falls.push_back({i, q.down, q.fall, q.fall_side});
    }
    if (count > 0 && m.players[0].save) p.save0 = to_wire(*m.players[0].save);
    if (n < count && m.players[n].save) p.save1 = to_wire(*m.players[n].save);
    p.penalty_flight = m.penalty_flight.has_value();
    p.shootout = m.shootout;
    p.play_on = m.play_on;
    p.goal_ordinal = m.goal_ordinal;
    if (m.booking) {
        const BookingRecord& b = *m.booking;
        p.booking = BookingWire{b.id, b.mode, b.gesture, b.draw, b.span, b.length, b.pen, b.fake};
    }
    p.interval_left = m.interval_left;
    p.restart_type = m.restart_type;
}

// Every check stands before the first write, so a refused packet can't leave the mirror half
// updated. For a shorter packet most of the later fields keep the mirror's previous value;
// booking, interval_left and restart_type are reset instead.
bool apply_state(const StatePacket& p, Match& mirror) {
    const int count = static_cast<int>(DUEL_PLAYERS);
    // The sizes are lower bounds: a longer player block is accepted, and what lies beyond the
    // duel's players is not read.
    if (p.positions < FIRST_OPTIONAL_POSITION || p.players.size() < DUEL_PLAYERS * PLAYER_BYTES ||
        mirror.players.size() < DUEL_PLAYERS)
        return false;
    // A shorter packet's falls are never applied, so they aren't checked either. The optional
    // fields below follow the same pattern, and each threshold must agree with the one used when
    // writing.
    if (p.positions >= 31)
        for (const FallWire& f : p.falls)
            if (f.index < 0 || f.index >= count) return false;
    // Whatever the mirror's readers use as an index must name a player, a side or a half
    // of a duel, and every value of the player block must be a number.
    const auto player_or_none = [count](int i) { return i >= -1 && i < count; };
    // Stricter than the test above: -1 stands for nobody in owner, receiver and last, but both
    // active entries must name a real player.
    const auto player = [count](int i) { return i >= 0 && i < count; };
    if (!player_or_none(p.owner) || !player(p.active[0]) || !player(p.active[1]) || p.half < 0 ||
        p.half > 3 || (p.pen_side != 0 && p.pen_side != 1))
        return false;
    if ((p.positions >= 24 && !player_or_none(p.receiver)) ||
        (p.positions >= 25 && !player_or_none(p.last)) ||
        (p.positions >= 26 && (p.goal_team < -1 || p.goal_team > 1)) ||
        (p.positions >= 34 && p.booking && !player(p.booking->id)))
        return false;
    // Half precision can encode infinities and NaN, so each two-byte value is decoded once here
    // just to test it, before any is stored.
    for (size_t k = 0; k < DUEL_PLAYERS * PLAYER_BYTES; k += 2)
        if (!std::isfinite(get_half(p.players.data() + k))) return false;

    const uint8_t* at = p.players.data();
    for (int i = 0; i < count; ++i) {
        PlayerState& q = mirror.players[i];
        double v[12];
        for (double& x : v) {
            x = get_half(at);
            at += 2;
        }
        q.p = {v[0], v[1]};
        q.v = {v[2], v[3]};
        q.face = {v[4], v[5]};
        q.energy = v[6];
        q.kick = v[7];
        q.dive = v[8];
        q.cards = whole(v[9]);
        q.throw_ = v[10];
        q.slide = v[11];
    }
    mirror.ball = vec(p.ball);
    mirror.height = p.height;
    mirror.vel = vec(p.vel);
    mirror.owner = p.owner;
    mirror.active = p.active;
    mirror.seconds = p.seconds;
    mirror.half = p.half;
    mirror.score = p.score;
    mirror.pens = p.pens;
    for (int s = 0; s < 2; ++s) {
        const StatsWire& w = p.stats[s];
        StatsRow& r = mirror.stats[s];
        r.possession = w.possession;
        r.shots = w.shots;
        r.passes = w.passes;
        r.fouls = w.fouls;
        r.cards = w.cards;
    }
    mirror.freeze = p.freeze;
    mirror.banner = p.banner;
    mirror.penalty = p.penalty;
    mirror.pen_side = p.pen_side;
    mirror.finished = p.finished;
    mirror.duration = p.duration;
    mirror.rainy = p.rainy;
    mirror.sound_seq = p.sound_seq;
    mirror.sound_event = p.sound_event;
    // The other players keep the gait they had, since the packet holds no value for them.
    if (p.owner >= 0 && p.owner < count) mirror.players[p.owner].gait = p.gait;

    // The index comes from the mirror, not from the packet, so it is checked here. The fallback is
    // the middle of the list, 11 for 22 players, which keeps the accesses below within bounds.
    const int n = mirror.n >= 0 && mirror.n < count ? mirror.n : count / 2;
    if (p.positions >= 24) {
        mirror.receiver = p.receiver;
        mirror.players[0].dive_dir = p.dive_dir0;
        mirror.players[n].dive_dir = p.dive_dir1;
    }
    if (p.positions >= 25) mirror.last = p.last;
    if (p.positions >= 26) mirror.goal_team = p.goal_team;
    if (p.positions >= 31) {
        // The packet lists only those who are down, so everyone is stood up first; otherwise a
        // player who has risen since the last packet would stay on the ground.
        for (PlayerState& q : mirror.players) q.down = 0;
        for (const FallWire& f : p.falls) {
            PlayerState& q = mirror.players[f.index];
            q.down = f.down;
            q.fall = f.fall;
            q.fall_side = f.fall_side;
        }
        // An absent save clears the mirror's old one, so a finished save doesn't linger.
        mirror.players[0].save = p.save0 ? std::optional<SaveRecord>(from_wire(*p.save0)) : std::nullopt;
        mirror.players[n].save = p.save1 ? std::optional<SaveRecord>(from_wire(*p.save1)) : std::nullopt;
        // Only whether a penalty kick is in flight reaches the mirror.
        mirror.penalty_flight =
            p.penalty_flight ? std::optional<PenaltyFlight>(PenaltyFlight{}) : std::nullopt;
        mirror.shootout = p.shootout;
    }
    if (p.positions >= 32) mirror.play_on = p.play_on;
    if (p.positions >= 33) mirror.goal_ordinal = p.goal_ordinal;
    if (p.positions >= 34 && p.booking) {
        const BookingWire& b = *p.booking;
        BookingRecord r;
        r.id = b.id;
        r.mode = b.mode;
        r.gesture = b.gesture;
        r.draw = b.draw;
        r.span = b.span;
        r.length = b.length;
        r.pen = b.pen;
        r.fake = b.fake;
        mirror.booking = r;
    } else {
        // Reached by a packet without a booking and by one too short to carry it, so an earlier
        // booking ends in both cases.
        mirror.booking.reset();
    }
    mirror.interval_left = p.positions >= 35 ? p.interval_left : 0.0;
    mirror.restart_type = p.positions >= 36 ? p.restart_type : std::string();
    return true;
}

}  // namespace zarvo::online
