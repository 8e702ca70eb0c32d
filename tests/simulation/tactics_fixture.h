#pragma once
// Shared set-ups of the team brain's tests: open play between two computer sides,
// a player on the ball and sides left short by red cards.
#include <initializer_list>

#include "simulation/match.h"

namespace zarvo::tactics_test {

constexpr double DT = 1.0 / 60.0;
constexpr double EPS = 1e-9;

inline PlayerState& at(Match& m, int i) {
    return m.players[static_cast<size_t>(i)];
}

// Open play between two computer sides at difficulty `level`, side 0 attacking +x;
// everybody stands still on his formation spot and nobody has the ball.
inline Match open_play(int level = 2, int count = 11) {
    Match m;
    m.setup(count, 180, level, false, 0, false, 21);
    m.humans = {false, false};
    m.restart_type.clear();
    m.freeze = 0.0;
    m.owner = -1;
    for (PlayerState& p : m.players) {
        p.p = p.home;
        p.v = {};
    }
    m.possession = 1.0;
    return m;
}

// Player i has the ball at `where` (without the hand-over's bookkeeping).
inline void hold(Match& m, int i, Vec2 where) {
    at(m, i).p = where;
    m.ball = where;
    m.owner = i;
    m.last = i;
}

// Sends off every outfield player of side s except those listed.
inline void send_off_all_but(Match& m, int s, std::initializer_list<int> keep) {
    for (int i = s * m.n + 1; i < s * m.n + m.n; ++i) {
        bool kept = false;
        for (int k : keep) kept = kept || k == i;
        if (!kept) at(m, i).cards = 2;
    }
}

}  // namespace zarvo::tactics_test
