// Whole matches: computer against computer over many seeds, formats and weathers, with
// the state's invariants checked after every step; and the determinism of a full match
// with a person's scripted input, pinned by a hash of the final state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr double DT = 1.0 / 60.0;
// At 60 steps a second this is about 3,333 simulated seconds. A match that never finishes
// therefore leaves its loop and fails an expectation instead of hanging the run.
constexpr int STEP_LIMIT = 200000;

// Takes a braced list so that a caller can check many fields in one call. NaN and both infinities
// are rejected.
bool finite_all(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The first broken rule of a match's state, or "" when every rule holds.
std::string broken_rule(const Match& m) {
    const int count = static_cast<int>(m.players.size());
    // Checked first because the later index and side checks rely on two equal sides of n players.
    if (count != 2 * m.n) return "player count";
    // Finiteness comes before the range checks because a NaN compares false with everything: a NaN
    // ball position would pass the "left the ground" test at the end.
    if (!finite_all({m.ball.x,
                     m.ball.y,
                     m.height,
                     m.vel.x,
                     m.vel.y,
                     m.vz,
                     m.curve,
                     m.seconds,
                     m.stoppage,
                     m.freeze,
                     m.pen_wait,
                     m.possession,
                     m.free_time,
                     m.play_on,
                     m.slip_delay,
                     m.interval_left,
                     m.restart_at.x,
                     m.restart_at.y,
                     m.carry_start.x,
                     m.carry_start.y,
                     m.stats[0].possession,
                     m.stats[1].possession})) {
        return "a match number is not finite";
    }
    for (int i = 0; i < count; ++i) {
        const PlayerState& p = m.players[static_cast<size_t>(i)];
        if (!finite_all({p.p.x, p.p.y, p.v.x, p.v.y, p.face.x, p.face.y, p.home.x, p.home.y, p.energy, p.cool,
                         p.gait, p.kick, p.throw_, p.slide, p.dive, p.dive_dir, p.down, p.fall_side,
                         p.plant_wait})) {
            return "player " + std::to_string(i) + " has a number that is not finite";
        }
        // The save record is optional, so its numbers are read only while one exists.
        if (p.save &&
            !finite_all({p.save->t, p.save->prep, p.save->x, p.save->y, p.save->side, p.save->end})) {
            return "player " + std::to_string(i) + " has a save that is not finite";
        }
        // Two cards mean sent off, so a third must never be counted.
        if (p.cards < 0 || p.cards > 2) return "player " + std::to_string(i) + " cards";
        if (p.fall < 0 || p.fall > 4) return "player " + std::to_string(i) + " fall kind";
    }
    if (m.penalty_flight) {
        const PenaltyFlight& f = *m.penalty_flight;
        if (!finite_all({f.t, f.from.x, f.from.y, f.to.x, f.to.y, f.eta, f.y})) return "penalty flight";
    }
    if (m.windup && !finite_all({m.windup->power, m.windup->aim.x, m.windup->aim.y, m.windup->delay})) {
        return "wind-up";
    }
    for (const Tactics& b : m.brains) {
        for (Vec2 d : b.destinations) {
            if (!finite(d)) return "brain destination";
        }
        if (!finite_all({b.line, b.urgency, b.bias, b.next_scan, b.next_choice})) return "brain number";
    }
    for (int s = 0; s < 2; ++s) {
        const int a = m.active[static_cast<size_t>(s)];
        // The range tests stand first so that side() is asked only about a real index. In eleven a
        // side, side 1's active player must be one of 11 to 21.
        if (a < 0 || a >= count || m.side(a) != s) return "active player of side " + std::to_string(s);
    }
    // −1 is a loose ball; anything lower is as wrong as an index past the last player.
    if (m.owner >= count || m.owner < -1) return "owner index";
    if (m.owner >= 0) {
        // The comparison with zero is exact on purpose: a hand-over sets the velocity to zero, so
        // even a tiny remainder means that something moved an owned ball.
        if (m.vel != Vec2{} || m.vz != 0.0) return "an owned ball moves";
        if (m.active[static_cast<size_t>(m.side(m.owner))] != m.owner) return "the owner is not active";
    }
    // The ball may lie a little outside while a stoppage waits for its restart, hence the metre of
    // margin: 53.5 by 35 m in eleven a side, 21 by 13 m in five a side.
    if (std::abs(m.ball.x) > m.w + 1.0 || std::abs(m.ball.y) > m.h + 1.0) return "the ball left the ground";
    return "";
}

// Filled by position in the run list below, so the order of the fields matters.
struct SoakRun {
    int n;
    uint64_t seed;
    double duration;
    bool wet;
    bool knockout;
};

// An empty fault means that no rule was broken.
struct Outcome {
    bool finished = false;
    bool shootout = false;
    std::string fault;
};

Outcome play(const SoakRun& r) {
    Match m;
    // Level and formation follow from the seed, so the seeds spread over the settings: seed 13
    // plays level 3 in formation 1, without an interval because it is odd.
    m.setup(r.n, r.duration, static_cast<int>(r.seed % 5), r.knockout, static_cast<int>(r.seed % 4), false,
            r.seed);
    // Set-up hands side 0 to a person and draws the weather, so both are overwritten after it, not
    // before.
    m.humans = {false, false};
    m.rainy = r.wet;
    m.interval_enabled = r.seed % 2 == 0;
    int64_t seq = m.sound_seq;
    int half = m.half;
    int minute = m.minute();
    Outcome out;
    for (int k = 0; k < STEP_LIMIT && !m.finished; ++k) {
        m.step(DT);
        std::string fault = broken_rule(m);
        // Each test runs only while no fault is found, so the first broken rule is the one
        // reported.
        if (fault.empty() && m.sound_seq < seq) fault = "sound_seq went back";
        if (fault.empty() && m.half < half) fault = "half went back";
        if (fault.empty() && m.minute() < minute) fault = "minute went back";
        if (!fault.empty()) {
            out.fault = fault + " at tick " + std::to_string(m.tick);
            // Returning here leaves finished false, so a fault fails both expectations of the
            // caller.
            return out;
        }
        seq = m.sound_seq;
        half = m.half;
        minute = m.minute();
    }
    out.finished = m.finished;
    out.shootout = m.shootout;
    // Level goals are allowed in a knockout only if the penalties separate the sides.
    if (m.finished && r.knockout && m.score[0] == m.score[1] && m.pens[0] == m.pens[1]) {
        out.fault = "a knockout ended level";
    }
    if (m.finished && !r.knockout && m.shootout) out.fault = "a shoot-out in a friendly";
    return out;
}

TEST(MatchSoak, ComputerMatchesKeepTheirInvariantsAndFinish) {
    std::vector<SoakRun> runs;
    // Full-length matches, eleven and five a side, dry and wet.
    for (const int n : {11, 5}) {
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            runs.push_back({n, seed, 180.0, false, seed == 1});
            // The offset gives the wet matches seeds 11 to 13, distinct from the dry ones.
            runs.push_back({n, seed + 10, 180.0, true, seed == 2});
        }
    }
    // Short knockouts, which often stay level and go to a shoot-out.
    for (const int n : {11, 5}) {
        for (uint64_t seed = 20; seed < 36; ++seed) runs.push_back({n, seed, 12.0, seed % 3 == 0, true});
    }
    int shootouts = 0;
    for (const SoakRun& r : runs) {
        const Outcome o = play(r);
        EXPECT_EQ(o.fault, "") << r.n << " a side, seed " << r.seed;
        EXPECT_TRUE(o.finished) << r.n << " a side, seed " << r.seed;
        shootouts += o.shootout ? 1 : 0;
    }
    EXPECT_GE(shootouts, 3);  // the shoot-out path was walked
}

// A person's scripted input for side 0: the stick steers toward the ball or the goal,
// and an action from a fixed rotation every 23 ticks.
void scripted_step(Match& m) {
    static constexpr std::array<const char*, 9> ROTATION{"pass",  "through", "shoot", "tackle",  "switch",
                                                         "slide", "cross",   "skill", "simulate"};
    const int me = m.active[0];
    const PlayerState& p = m.players[static_cast<size_t>(me)];
    const bool has = m.owner == me;
    m.commands[0].move = unit((has ? m.target(0) : m.ball) - p.p);
    m.commands[0].run = m.tick % 120 < 60;
    m.commands[0].hold = !has && m.tick % 300 < 40;
    if (m.tick % 23 == 0) {
        // Tick 46 gives index 2, "shoot"; after nine actions, at tick 207, the rotation starts
        // again.
        const char* key = ROTATION[static_cast<size_t>(m.tick / 23 % ROTATION.size())];
        // 23 leaves 1 when divided by 11, so each action is 0.05 stronger than the one before,
        // from 0.3 up to 0.8, and then back. Nine keys and eleven powers share no factor, so 99
        // actions cover all pairs.
        m.action(0, key, 0.3 + 0.05 * static_cast<double>(m.tick % 11), m.commands[0].move);
    }
    m.step(DT);
}

// The input is computed from the match alone, so matches that start equal also receive equal
// input.
Match scripted_match() {
    Match m;
    m.setup(11, 180, 3, true, 2, false, 2024);
    return m;
}

TEST(MatchDeterminism, TheSameSeedAndInputsGiveTheSameMatch) {
    Match a = scripted_match();
    Match b = scripted_match();
    // Stepping the two in turn would show up any state shared between Match objects.
    for (int k = 0; k < 5000; ++k) {
        scripted_step(a);
        scripted_step(b);
    }
    ASSERT_EQ(a, b);
    // Copied in mid-match: the copy can end like the original only if copying carries over all the
    // state that play depends on.
    Match copy = a;
    // The person's tackles, slides and dives go through the same invariants.
    int k = 0;
    while (!a.finished && k++ < STEP_LIMIT) {
        scripted_step(a);
        const std::string fault = broken_rule(a);
        ASSERT_EQ(fault, "") << "at tick " << a.tick;
    }
    // The loops share one counter, so it must start from zero again or the next match would get
    // fewer steps.
    k = 0;
    while (!b.finished && k++ < STEP_LIMIT) scripted_step(b);
    k = 0;
    while (!copy.finished && k++ < STEP_LIMIT) scripted_step(copy);
    ASSERT_TRUE(a.finished);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, copy);
    EXPECT_EQ(state_hash(a), state_hash(b));

    // Pinned: any change to the simulation's behaviour moves this value, and then it
    // is updated on purpose, never by accident.
    const uint64_t pinned = 0x700a9d78bc931ea9ULL;
    // The failure message prints the new hash in hexadecimal, then returns to decimal for the
    // ticks and the score.
    EXPECT_EQ(state_hash(a), pinned) << "state hash 0x" << std::hex << state_hash(a) << " after " << std::dec
                                     << a.tick << " ticks, " << a.score[0] << "-" << a.score[1];
}

}  // namespace
}  // namespace zarvo
