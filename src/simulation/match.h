#pragma once
// The whole state of one football match and its fixed-rate advance. A Match does
// nothing but simulate: no drawing, sound, input, files or network. Every other part
// of the game reads its public fields each frame or tick.
//
// Units: metres, seconds, radians. Pitch plane: x along the length (goal lines at
// x = ±w), y across (touch lines at y = ±h), centre spot (0, 0); the ball's height is
// a separate value. Players 0..n−1 are side 0, n..2n−1 side 1; index i is a keeper
// when i mod n = 0; −1 means nobody. The tick runs 60 times a second.
//
// A Match is a value: copying it copies the whole game, brains and histories included.
// The same seed and the same inputs give the same match, bit for bit.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/random.h"
#include "simulation/tactics.h"
#include "simulation/vec.h"

namespace zarvo {

// A keeper's save in progress (its clock and hands are in the keeper frame).
struct SaveRecord {
    double t = 0.0;     // s on the save's clock: negative before contact, 0 at it
    double prep = 0.0;  // wind-up before contact, clamp(eta, 0.06, 0.38) s
    double x = 0.0;     // lateral offset of the hands (m)
    double y = 0.0;     // height of the hands, [0.12, 2.45] m at launch
    double side = 0.0;  // how far it is a lateral dive, 0..1
    int result = 0;     // 0 pending, 1 caught, −1 beaten, 2 parried
    double end = 0.0;   // clock value at which the save ends
    bool operator==(const SaveRecord&) const = default;
};

// One player. `setup` gives these values; `kickoff` then places everybody.
struct PlayerState {
    Vec2 p;                          // position
    Vec2 v;                          // velocity (m/s)
    Vec2 face{1.0, 0.0};             // unit facing
    Vec2 home;                       // formation spot for the current half
    double energy = 1.0;             // stamina, 0..1
    int level = 76;                  // rating 0..100 (read through `rating`)
    int cards = 0;                   // 0 none, 1 booked, 2 sent off
    double cool = 0.0;               // s before he may take the ball, tackle or make a skill move
    double gait = 0.0;               // stride phase in [0, 1)
    double kick = 0.0;               // s left of the kicking motion (or a tackle's lunge)
    double throw_ = 0.0;             // s left of the throw-in motion (`throw`)
    double slide = 0.0;              // s left of a sliding tackle
    int num = 1;                     // shirt number
    double dive = 0.0;               // s left of the keeper's save motion
    double dive_dir = 1.0;           // side of the dive, ±1
    std::optional<SaveRecord> save;  // the keeper's save in progress
    double down = 0.0;               // s left on the ground after a fall
    int fall = 0;                    // fall kind in progress (Rules::TRIP..SLIP), 0 standing
    double fall_side = 1.0;          // side he falls to, ±1
    double plant_wait = 0.0;         // s before his next slip test
    std::optional<int> identity;     // person id; readers fall back to the player index

    bool operator==(const PlayerState&) const = default;
};

// The rating of a player limited to 0..100 (the shell may write any integer).
inline int rating(const PlayerState& p) {
    return p.level < 0 ? 0 : (p.level > 100 ? 100 : p.level);
}

// The continuous input of one side for one tick. Empty: all zero or false.
struct Command {
    Vec2 move;            // wished direction of the active player, length at most 1
    bool run = false;     // sprint
    bool hold = false;    // contain
    bool press = false;   // send the second presser too
    bool keeper = false;  // the keeper comes off his line
    bool operator==(const Command&) const = default;
};

// Statistics of one side. By position: 0 possession seconds, 1 shots, 2 completed
// passes, 3 fouls committed, 4 cards received.
struct StatsRow {
    double possession = 0.0;
    int shots = 0;
    int passes = 0;
    int fouls = 0;
    int cards = 0;
    // The value at `position` 0..4 (0 for any other position).
    double at(int position) const;
    bool operator==(const StatsRow&) const = default;
};

// The kick being prepared.
struct WindupRecord {
    int intended = -1;  // the player it is meant for, −1 none
    int id = -1;        // the kicker
    std::string key;    // the kick key
    double power = 0.0;
    Vec2 aim;
    double delay = 0.0;     // s left of the wind-up
    bool throwing = false;  // a throw-in taken with the hands
    bool operator==(const WindupRecord&) const = default;
};

// A kick queued for the ball's arrival.
struct BufferedKick {
    int id = -1;  // the player who is to kick
    std::string key;
    double power = 0.0;
    Vec2 aim;
    int64_t expires = 0;  // the last tick on which it may still start
    bool operator==(const BufferedKick&) const = default;
};

// The last kick awaiting its outcome.
struct DeliveryRecord {
    int team = 0;     // the kicking side
    std::string key;  // the kick key
    bool shot = false;
    double x = 0.0;  // the ball's x when it was struck
    bool operator==(const DeliveryRecord&) const = default;
};

// The penalty kick in flight.
struct PenaltyFlight {
    double t = -0.215;  // s since the kick was triggered, minus 0.215
    Vec2 from;          // the penalty spot
    Vec2 to;            // where the ball meets the keeper's glove plane
    double eta = 0.0;   // s of flight from the spot to that point
    bool save = false;  // the keeper saves it
    bool high = false;  // it goes over the bar
    double y = 0.0;     // the ball's height at that point
    bool operator==(const PenaltyFlight&) const = default;
};

// The card being shown during a stoppage.
struct BookingRecord {
    int id = -1;          // the offender
    int mode = 0;         // Rules::CAUTION, DIRECT_RED or SECOND_YELLOW
    int gesture = 0;      // Rules::CHEST, HIP, EXPLAIN or DIVE
    double draw = 0.0;    // s from the start of the stoppage to the card
    double span = 0.0;    // s of the card gesture
    double length = 0.0;  // s of the whole booking
    bool pen = false;     // the foul gave a penalty
    bool fake = false;    // the card is for a dive
    bool operator==(const BookingRecord&) const = default;
};

struct Match {
    static constexpr double GOAL_TIME = 6.65;       // s of an ordinary goal stoppage
    static constexpr double HALF_OPEN = 4.9;        // s of the half-time show's opening
    static constexpr double HIGHLIGHT_TIME = 4.65;  // s of half-time show per goal so far
    static constexpr double HALF_ANALYSIS = 5.65;   // s of the half-time analysis
    static constexpr double COUNTDOWN = 3.0;        // s of the half-time show's closing countdown
    static constexpr double BALL_RADIUS = 0.11;     // the ball's resting height
    static constexpr double LINE_MARGIN = 0.24;     // players stay this far inside the lines in play
    // The ten action keys; the first five are the kick keys.
    static constexpr std::array<std::string_view, 10> ACTION_KEYS{
        "pass", "through", "cross", "shoot", "finesse", "skill", "switch", "tackle", "slide", "simulate"};

    // Pitch and format.
    int n = 11;                        // players a side: 11 or 5
    double w = 52.5;                   // half-length
    double h = 34.0;                   // half-width
    double goal = 3.66;                // half-width of the goal mouth
    double bar = 2.44;                 // height of the crossbar
    double duration = 180.0;           // s of a regular half; an extra-time half lasts a third
    int diff = 2;                      // difficulty 0..4 of the computer brains
    bool knockout = false;             // level after the second half: extra time, then a shoot-out
    std::array<int, 2> forms{0, 0};    // formation index per side
    std::array<int, 2> tactics{1, 1};  // mentality per side: 0 defensive, 1 balanced, 2 attacking
    std::array<bool, 2> humans{true, false};
    std::array<int, 2> club_ids{0, 1};
    bool rainy = false;
    bool interval_enabled = false;  // the half-time show follows the first half

    // Clock and flow.
    int half = 0;           // 0, 1; 2 and 3 in extra time (3 during a shoot-out)
    double seconds = 0.0;   // s of play in the current half
    double stoppage = 0.0;  // s added to the current half
    int64_t tick = 0;       // ticks stepped, not counting the half-time show
    double freeze = 0.0;    // s left of the current stoppage
    std::string pending;    // restart when the stoppage ends: "set", "center", "pen", "next_pen", "end", ""
    int restart_side = 0;
    Vec2 restart_at;
    std::string banner;
    double interval_left = 0.0;  // s left of the half-time show
    bool finished = false;
    bool paused = false;
    bool penalty = false;  // a penalty is set up and not over
    int pen_side = 0;
    double pen_wait = 0.0;
    std::optional<PenaltyFlight> penalty_flight;
    bool shootout = false;
    std::array<int, 2> pens{0, 0};
    std::array<int, 2> shots_taken{0, 0};

    // Ball.
    Vec2 ball;
    double height = BALL_RADIUS;
    Vec2 vel;            // ground velocity; zero while owned
    double vz = 0.0;     // vertical velocity, upward positive
    double curve = 0.0;  // swerve rate (rad/s)

    // Possession and play.
    int owner = -1;
    int last = 0;
    int receiver = -1;
    int last_passer = -1;
    std::array<int, 2> active{0, 0};
    double possession = 0.0;  // s the current owner has had the ball
    double free_time = 0.0;   // s since the ball became loose
    Vec2 carry_start;
    std::string restart_type;  // the set piece being taken, "" in open play
    int indirect = -1;         // taker of an untouched indirect free kick
    std::vector<int> offside;  // players marked offside by the last pass
    std::optional<WindupRecord> windup;
    std::optional<BufferedKick> buffered;
    std::optional<DeliveryRecord> delivery;
    double play_on = 0.0;  // s left of the referee's play-on call
    std::optional<BookingRecord> booking;
    double slip_delay = 0.0;  // s before any player may slip again

    // Players and brains.
    std::vector<PlayerState> players;
    std::vector<Tactics> brains;
    std::array<Command, 2> commands{};

    // Score, statistics and events.
    std::array<int, 2> score{0, 0};
    int goal_team = -1;
    int goal_ordinal = 0;
    std::map<std::pair<int, int>, int> scorer_totals;  // (side, person id) → goals
    std::array<StatsRow, 2> stats{};
    int done_pass = 0;        // completed passes of side 0
    int64_t sound_seq = 0;    // counter of match events
    std::string sound_event;  // text of the latest match event
    Rng seed_rng;             // the match's only source of chance

    // ---- Set-up, formation spots and helpers ----

    // Starts a fresh match: `count` players a side (5, else eleven), halves of
    // `time_limit` s (refused unless positive and finite), difficulty `level` (limited
    // to 0..4), a knockout when `cup`, formation 0..3 for side 0 (else 0), a person on
    // side 1 too when `second_human`. Without `seed` the generator gets a fresh seed.
    void setup(int count, double time_limit, int level, bool cup = false, int formation = 0,
               bool second_human = false, std::optional<uint64_t> seed = std::nullopt);
    int side(int i) const { return i < n ? 0 : 1; }
    // +1 when side s attacks the goal at x = +w in the current half.
    int sign_for(int s) const;
    // The centre of the goal that side s attacks.
    Vec2 target(int s) const;
    // The match minute every screen shows.
    int minute() const;
    // The length of the half-time show in seconds.
    double interval_length() const;
    // Writes every player's `home` for the current half.
    void positions();
    // Sets up a kick-off for side s.
    void kickoff(int s);
    // The nearest available player of side s to `where` (outfield unless `keeper`;
    // ties to the lower index; the keeper when nobody qualifies).
    int nearest(int s, Vec2 where, int skip = -1, bool keeper = false) const;
    // Hands the ball to player i.
    void give(int i);
    // One match event: the counter goes up and the text is set.
    void announce(std::string_view text);
    bool is_keeper(int i) const { return i >= 0 && mod(i, n) == 0; }

    // ---- The tick ----

    // One tick of dt seconds (1/60). Nothing while finished or paused, before set-up,
    // or for a dt that is not positive and finite.
    void step(double dt);

    // ---- Actions and the kick model ----

    // One action of side s's active player; untimely or meaningless actions are ignored.
    void action(int s, std::string_view key, double power = 0.45, Vec2 aim = {});
    // Starts the wind-up of a kick by player i, who owns the ball.
    void kick(int i, const std::string& key, double power, Vec2 aim, int intended = -1);
    // Strikes the ball for player i (the tick's release of a wind-up).
    void hit_ball(int i, const std::string& key, double power, Vec2 aim, bool throwing, int intended = -1);

    // ---- Stoppages, restarts and goals ----

    // Stops play with `label` for a restart of `kind` by side s at `spot`.
    void stop_play(const std::string& label, int s, Vec2 spot, const std::string& kind = "set");
    // The goal stoppage for the scoring side s (the goal is already in `score`).
    void goal_pause(int s);
    // Runs the pending restart at once.
    void resume_play();
    // The last goal is a late, decisive one.
    bool dramatic_goal() const;
    // Length of the goal stoppage: 10.0 s for a dramatic goal, else GOAL_TIME.
    double goal_duration() const;
    // The goal, goal-kick, corner and throw-in decisions for a ball beyond a line
    // (after the woodwork test).
    void judge_lines();
    // The offside stoppage when a marked player reaches the loose ball.
    void offside_stop();

    // ---- Ball flight, possession and reception ----

    // One tick of ball motion, collection and woodwork.
    void update_ball(double dt);
    // Where side s can expect to meet the ball `look` s ahead.
    Vec2 intercept(int s, double look) const;
    // Where player p, running at the loose ball, meets its path.
    Vec2 meeting_point(const PlayerState& p) const;
    // Where a pass of `kind` to player j is aimed, leading him.
    Vec2 pass_point(int j, std::string_view kind) const;
    // Settles the pending delivery in the kicking side's history and clears `receiver`.
    void finish_delivery(bool success = false);
    // Records a completed carry of the current owner; `kept` when he kept the ball.
    void finish_carry(bool kept);
    // The ball is loose and travelling to side s's active player as a pass's receiver.
    bool incoming(int s) const;

    // ---- Player movement and slips ----

    // Moves both sides for one tick.
    void move_teams(double dt);
    // One tick of locomotion for player i toward `direction` (length ≤ 1).
    void travel(int i, PlayerState& p, Vec2 direction, bool sprint, bool keeper, bool contain, double dt);
    // The slip test; true when player i has just slipped.
    bool losing_grip(int i, PlayerState& p, double pace, double turn, Vec2 direction, double agility,
                     double dt);

    // ---- Penalties, the shoot-out and the end ----

    // Sets up a penalty for side s.
    void prepare_penalty(int s);
    // The penalty kick: lateral aim −1..1, power 0..1.
    void take_penalty(double aim, double power);
    // One tick of the penalty flight.
    void step_penalty(double dt);
    // Ends the match.
    void end_game();

    bool operator==(const Match&) const = default;
};

// A hash of the whole observable state of a match (every field, players, brains and
// histories, and the generator's state): equal matches hash equal.
uint64_t state_hash(const Match& m);

}  // namespace zarvo
