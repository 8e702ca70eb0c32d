#pragma once
// The referee: stateless rules for tackles, falls, dives, offences and cards, with
// the constants the figures, the commentary, the HUD and the duel share.
#include <optional>
#include <string>

#include "simulation/vec.h"

namespace zarvo {

struct Match;
struct BookingRecord;

struct Rules {
    // Fall kinds (a player's `fall` while down; 0 standing).
    static constexpr int TRIP = 1;
    static constexpr int ROLL = 2;
    static constexpr int CLAIM = 3;
    static constexpr int SLIP = 4;
    // Card modes.
    static constexpr int CAUTION = 1;
    static constexpr int DIRECT_RED = 2;
    static constexpr int SECOND_YELLOW = 3;
    // Referee gestures.
    static constexpr int CHEST = 0;
    static constexpr int HIP = 1;
    static constexpr int EXPLAIN = 2;
    static constexpr int DIVE = 3;

    // Player i's tackle on the ball holder; true when he took the ball. entry_velocity is
    // the tackler's velocity before the lunge (none: his current velocity).
    static bool challenge(Match& g, int i, bool slide, bool manual,
                          std::optional<Vec2> entry_velocity = std::nullopt);
    // Ball carrier i dives near `opponent` (−1: the nearest available rival).
    static void simulate(Match& g, int i, int opponent = -1);
    // Puts player i on the ground with fall kind `kind`, falling along `direction`.
    static void down(Match& g, int i, int kind, Vec2 direction);
    // An offence by player i: banner label, restart spot and kind ("set" or "pen"),
    // card 0 none, 1 yellow, 2 straight red.
    static void punish(Match& g, int i, std::string label, Vec2 spot, const std::string& kind, int card);
    // The booking for that offence; empty when card ≤ 0.
    static std::optional<BookingRecord> sanction(const Match& g, int i, const std::string& label,
                                                 const std::string& kind, int card);
};

}  // namespace zarvo
