#pragma once
// The brain of one side: it steers every player of its side that no person steers.
// It keeps no reference to the match: the match is the first argument of every call.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "simulation/play_history.h"
#include "simulation/vec.h"

namespace zarvo {

struct Match;
struct Command;

// A brain's best pass: team-mate, kick key, quality and power.
struct PassChoice {
    int id = -1;           // the chosen team-mate (never the own keeper)
    std::string key;       // "pass", "through" or "cross"
    double quality = 0.0;  // the candidate's score
    double power = 0.0;    // clamp(0.91·distance/w, 0.24, 0.94)
    bool operator==(const PassChoice&) const = default;
};

struct Tactics {
    // Per-level tables, indexed by `level` 0..4.
    static constexpr std::array<double, 5> DELAY{0.63, 0.48, 0.34, 0.235,
                                                 0.155};  // s before a carrier's first decision
    static constexpr std::array<double, 5> SCAN{0.36, 0.28, 0.205, 0.145, 0.105};  // s between re-plans
    static constexpr std::array<double, 5> LOOK{0.08, 0.18, 0.31, 0.44, 0.56};     // s of look-ahead
    static constexpr std::array<double, 5> LEARN{0.18, 0.34, 0.55, 0.78, 1.0};  // weight of the play history
    static constexpr std::array<double, 5> ERROR{0.138, 0.096, 0.055, 0.031, 0.018};  // computer kick error
    static const std::array<const char*, 5> TITLES;  // the difficulty descriptions of the quick-match screen

    int side = 0;
    History history;                 // this side's own play record
    int level = 2;                   // 2 for a side with a person, else the match's difficulty
    int press = -1;                  // the player sent at the ball
    int cover = -1;                  // the player covering the presser
    std::vector<Vec2> destinations;  // one point per player index of the match (2n)
    std::vector<double> timers;      // seconds before each player may challenge again (2n)
    int previous = -2;               // the match's owner at the last re-plan; −2 forces a re-plan
    double next_scan = 0.0;
    double next_choice = 0.0;
    double line = 0.0;     // the rival's last line in this side's attack frame
    double urgency = 0.0;  // −1..1
    int runner = -1;
    int runner_end = 0;  // tick at which the run is reconsidered
    int passer = -1;
    int receiver = -1;
    int return_until = 0;       // tick up to which a return pass counts as a one-two
    double bias = 0.0;          // metres the defensive block shifts across
    int challenge = -1;         // the carrier whose dodge side is held
    double preparation = -1.0;  // that side, ±1

    Tactics() = default;
    // A brain for side s of a match with `count` players a side.
    Tactics(int s, int count);

    // Forgets the plan (presser, cover, runner, the last pass, challenge timers) so the
    // next `plan` re-plans at once; called at every kick-off and stoppage.
    void reset_shape();
    // Player i of this side has just gained the ball: his first decision waits DELAY s
    // (plus a small draw in open play, plus 0.25 s for a keeper) and the side re-plans.
    void received(Match& g, int i);
    // Player i of this side has just passed to j with kick key `kind`: opens the one-two
    // window (2.85 s eleven a side, 1.95 s five a side); a short "pass" sends i on a run.
    void sent(Match& g, int i, int j, const std::string& kind);
    // The rival's last line in this side's attack frame (m): the second-last rival, the
    // ball or the halfway line, whichever is farthest forward.
    double defensive_line(const Match& g) const;
    // The cost in metres for player i to reach `spot`, lower for a player already running
    // there, higher for a tired one, 0.9 m lower for the current presser.
    double approach(const Match& g, int i, Vec2 spot) const;
    // The per-tick re-plan of the side's shape; re-plans on an owner change, on the first
    // call and every SCAN[level] s. dt in s (1/60).
    void plan(Match& g, double dt);
    // Where this side's goalkeeper should stand (pitch point), given the side's Command.
    Vec2 keeper_target(const Match& g, const Command& cmd) const;
    // True when player i of this side should go in for the ball now; starts his
    // challenge timer when he is within reach of the ball. May make one draw.
    bool can_challenge(Match& g, int i, bool is_keeper);
    // Free margin in metres (at most 5.0, negative when a rival can reach it in time) of
    // a ball path from start to end against this side's rivals; loft for a lofted ball.
    double corridor(const Match& g, Vec2 start, Vec2 end, bool loft = false) const;
    // The best pass for carrier i of this side, or empty when no team-mate qualifies.
    // Makes one draw per team-mate scored.
    std::optional<PassChoice> choose_pass(Match& g, int i);
    // Running direction (length at most 1) of the computer carrier i; may start a kick.
    Vec2 on_ball(Match& g, int i);

    bool operator==(const Tactics&) const = default;

  private:
    // The level limited to the tables' range.
    size_t tier() const;
};

}  // namespace zarvo
