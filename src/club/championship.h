#pragma once
// Championships: their start, their days, standings, knockout rounds and rewards. Pure
// functions over the career; the club store wraps them and saves after each change.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "club/career.h"

namespace zarvo {

// One row of a table: team id, played, won, drawn, lost, goals for, goals against, points,
// head-to-head points.
using StandingRow = std::array<int, 9>;
// Goals (or penalties) of the competitor first, then of its opponent.
using ScorePair = std::array<int, 2>;

struct Championship {
    // Coins of the competitor's game, plus STADIUM_BONUS per stadium level, and the title.
    static constexpr int64_t WIN = 140;
    static constexpr int64_t DRAW = 80;
    static constexpr int64_t LOSS = 40;
    static constexpr int64_t STADIUM_BONUS = 12;
    static constexpr int64_t TITLE = 1200;

    // A coded competition entered with `team`, or nothing when the code is unknown or the
    // team is not among its entrants.
    static std::optional<EventRecord> coded(int code, int team, uint32_t seed);
    // A custom championship over the sixteen clubs in an order drawn from `seed`; a kind
    // other than 0 (league) or 1 (cup) is the group tournament.
    static EventRecord custom(int kind, int64_t seed);

    // The team the player runs: the entered team, else the career's club.
    static int competitor(const Career& career);
    // 6 for the club cups (groups home and away), else 3.
    static int group_days(const EventRecord& e);
    // The teams whose consecutive fours are the groups; empty for a plain league.
    static std::vector<int> group_ids(const EventRecord& e);
    // Standings of a group (or of the league), best first, counting only resolved days of
    // the league or group phase. Empty for a group that does not exist.
    static std::vector<StandingRow> table(const EventRecord& e, int group = 0);
    // Whether the current day is a knockout day.
    static bool knockout(const EventRecord& e);
    // A copy of the competitor's game of the current day; nothing when there is no running
    // championship or the competitor has no game that day.
    static std::optional<FixtureRow> fixture(const Career& career);
    // Resolves the current day: the competitor's result when given (clamped to 0..99), the
    // other games simulated, the day's coins paid, the next phase appended or the champion
    // decided. Returns false (and changes nothing) without a running championship.
    static bool resolve_day(Career& career, std::optional<ScorePair> score = std::nullopt,
                            std::optional<ScorePair> pens = std::nullopt);
};

}  // namespace zarvo
