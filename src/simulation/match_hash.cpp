// A hash of the whole observable state of a match, for pinning determinism: the same
// seed and inputs must give the same hash on every build.
#include <cstring>

#include "simulation/match.h"

namespace zarvo {

namespace {

// FNV-1a over a canonical byte encoding of every value (reals by their bits, with
// −0 folded into +0 so that equal matches hash equal).
struct Hasher {
    // Each value is folded into this one running number, so the result depends on order as well as
    // content: 1 then 2 gives a different hash from 2 then 1. Moving a call in the functions below
    // therefore changes hashes recorded earlier.
    uint64_t h = 14695981039346656037ULL;

    // XOR before multiply is what makes this the 1a variant. The product wraps modulo 2^64, which
    // unsigned arithmetic defines. With size zero h stays as it was, so an empty string leaves its
    // trace only through the length that text writes first.
    void bytes(const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t k = 0; k < size; ++k) {
            h ^= b[k];
            h *= 1099511628211ULL;
        }
    }
    void u64(uint64_t v) { bytes(&v, sizeof v); }
    // Narrower ints are widened with their sign before the cast, so −1, which the match uses for
    // no owner, goes in as eight 0xFF bytes and cannot be confused with player 0.
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void real(double v) {
        // −0 compares equal to 0.0, so this seemingly idle assignment clears its sign bit. A NaN
        // fails the test and goes in with its own bits.
        if (v == 0.0) v = 0.0;
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void flag(bool v) { u64(v ? 1 : 0); }
    void vec(Vec2 v) {
        real(v.x);
        real(v.y);
    }
    void text(const std::string& s) {
        // The length goes first so that neighbouring texts cannot run together: without it "ab"
        // then "c" would feed the same bytes as "a" then "bc".
        u64(s.size());
        bytes(s.data(), s.size());
    }
    template <typename T, typename F>
    void maybe(const std::optional<T>& o, F&& each) {
        // The flag keeps an empty optional apart from one that holds zeros: empty feeds a single
        // 0, while an engaged int of 0 feeds 1 and then 0.
        flag(o.has_value());
        if (o) each(*o);
    }
};

void hash_history(Hasher& k, const History& y) {
    for (double v : y.lanes) k.real(v);
    k.i64(y.attempts);
    k.i64(y.passes);
    k.real(y.shot_bias);
    k.real(y.direct);
    k.u64(y.risk.size());
    // The walk follows the container's own order, so equal tables hash equal only if they also
    // iterate alike.
    for (const auto& [kind, value] : y.risk) {
        k.text(kind);
        k.real(value);
    }
}

// A field added to Tactics has to be added here too, otherwise two runs can differ in it unnoticed
// until the difference reaches some value that is hashed.
void hash_brain(Hasher& k, const Tactics& b) {
    k.i64(b.side);
    hash_history(k, b.history);
    k.i64(b.level);
    k.i64(b.press);
    k.i64(b.cover);
    k.u64(b.destinations.size());
    for (Vec2 d : b.destinations) k.vec(d);
    k.u64(b.timers.size());
    for (double t : b.timers) k.real(t);
    k.i64(b.previous);
    k.real(b.next_scan);
    k.real(b.next_choice);
    k.real(b.line);
    k.real(b.urgency);
    k.i64(b.runner);
    k.i64(b.runner_end);
    k.i64(b.passer);
    k.i64(b.receiver);
    k.i64(b.return_until);
    k.real(b.bias);
    k.i64(b.challenge);
    k.real(b.preparation);
}

void hash_player(Hasher& k, const PlayerState& p) {
    k.vec(p.p);
    k.vec(p.v);
    k.vec(p.face);
    k.vec(p.home);
    k.real(p.energy);
    k.i64(p.level);
    k.i64(p.cards);
    k.real(p.cool);
    k.real(p.gait);
    k.real(p.kick);
    k.real(p.throw_);
    k.real(p.slide);
    k.i64(p.num);
    k.real(p.dive);
    k.real(p.dive_dir);
    k.maybe(p.save, [&](const SaveRecord& a) {
        k.real(a.t);
        k.real(a.prep);
        k.real(a.x);
        k.real(a.y);
        k.real(a.side);
        k.i64(a.result);
        k.real(a.end);
    });
    k.real(p.down);
    k.i64(p.fall);
    k.real(p.fall_side);
    k.real(p.plant_wait);
    k.maybe(p.identity, [&](int v) { k.i64(v); });
}

}  // namespace

uint64_t state_hash(const Match& m) {
    Hasher k;
    k.i64(m.n);
    k.real(m.w);
    k.real(m.h);
    k.real(m.goal);
    k.real(m.bar);
    k.real(m.duration);
    k.i64(m.diff);
    k.flag(m.knockout);
    for (int v : m.forms) k.i64(v);
    for (int v : m.tactics) k.i64(v);
    for (bool v : m.humans) k.flag(v);
    for (int v : m.club_ids) k.i64(v);
    k.flag(m.rainy);
    k.flag(m.interval_enabled);

    k.i64(m.half);
    k.real(m.seconds);
    k.real(m.stoppage);
    k.i64(m.tick);
    k.real(m.freeze);
    k.text(m.pending);
    k.i64(m.restart_side);
    k.vec(m.restart_at);
    k.text(m.banner);
    k.real(m.interval_left);
    k.flag(m.finished);
    k.flag(m.paused);
    k.flag(m.penalty);
    k.i64(m.pen_side);
    k.real(m.pen_wait);
    k.maybe(m.penalty_flight, [&](const PenaltyFlight& f) {
        k.real(f.t);
        k.vec(f.from);
        k.vec(f.to);
        k.real(f.eta);
        k.flag(f.save);
        k.flag(f.high);
        k.real(f.y);
    });
    k.flag(m.shootout);
    for (int v : m.pens) k.i64(v);
    for (int v : m.shots_taken) k.i64(v);

    k.vec(m.ball);
    k.real(m.height);
    k.vec(m.vel);
    k.real(m.vz);
    k.real(m.curve);

    k.i64(m.owner);
    k.i64(m.last);
    k.i64(m.receiver);
    k.i64(m.last_passer);
    for (int v : m.active) k.i64(v);
    k.real(m.possession);
    k.real(m.free_time);
    k.vec(m.carry_start);
    k.text(m.restart_type);
    k.i64(m.indirect);
    // The count marks where the list ends. Without it, a list holding just 1 and no windup would
    // feed 1, 0, the same start as an empty list followed by a windup whose intended is 0.
    k.u64(m.offside.size());
    for (int v : m.offside) k.i64(v);
    k.maybe(m.windup, [&](const WindupRecord& r) {
        k.i64(r.intended);
        k.i64(r.id);
        k.text(r.key);
        k.real(r.power);
        k.vec(r.aim);
        k.real(r.delay);
        k.flag(r.throwing);
    });
    k.maybe(m.buffered, [&](const BufferedKick& r) {
        k.i64(r.id);
        k.text(r.key);
        k.real(r.power);
        k.vec(r.aim);
        k.i64(r.expires);
    });
    k.maybe(m.delivery, [&](const DeliveryRecord& r) {
        k.i64(r.team);
        k.text(r.key);
        k.flag(r.shot);
        k.real(r.x);
    });
    k.real(m.play_on);
    k.maybe(m.booking, [&](const BookingRecord& r) {
        k.i64(r.id);
        k.i64(r.mode);
        k.i64(r.gesture);
        k.real(r.draw);
        k.real(r.span);
        k.real(r.length);
        k.flag(r.pen);
        k.flag(r.fake);
    });
    k.real(m.slip_delay);

    k.u64(m.players.size());
    for (const PlayerState& p : m.players) hash_player(k, p);
    k.u64(m.brains.size());
    for (const Tactics& b : m.brains) hash_brain(k, b);
    for (const Command& c : m.commands) {
        k.vec(c.move);
        k.flag(c.run);
        k.flag(c.hold);
        k.flag(c.press);
        k.flag(c.keeper);
    }

    for (int v : m.score) k.i64(v);
    k.i64(m.goal_team);
    k.i64(m.goal_ordinal);
    k.u64(m.scorer_totals.size());
    for (const auto& [key, goals] : m.scorer_totals) {
        k.i64(key.first);
        k.i64(key.second);
        k.i64(goals);
    }
    for (const StatsRow& r : m.stats) {
        k.real(r.possession);
        k.i64(r.shots);
        k.i64(r.passes);
        k.i64(r.fouls);
        k.i64(r.cards);
    }
    k.i64(m.done_pass);
    k.i64(m.sound_seq);
    k.text(m.sound_event);
    // Two matches can look alike on the pitch yet have drawn a different number of random values.
    // Hashing the generator tells them apart now, before their next slip or lunge roll diverges.
    k.u64(m.seed_rng.state());
    k.u64(m.seed_rng.increment());
    return k.h;
}

}  // namespace zarvo
