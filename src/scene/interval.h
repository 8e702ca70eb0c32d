#pragma once
// The replays and the half-time show of one match. While the ball is in play the
// recorder keeps the last 4.15 s of the match as frames at 30 a second, with a matching
// pose recording; a goal turns that window into a goal clip. During the goal's stoppage it
// drives the net close-up, and at its end the quick goal replay plays the clip into the
// live scene. At half-time the show runs its opening summary, one replay slot for every
// first-half goal, the analysis and the three-second countdown.
//
// The shell makes a new Interval for every match it begins and calls it from its tick and
// frame loops with a ReplayGame: what the Interval reads and drives of the shell.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/math3d.h"
#include "club/career.h"
#include "scene/goal_net.h"
#include "scene/replay_motion.h"
#include "simulation/match.h"

namespace zarvo {

class Field;

// One frame of the live match.
struct ReplayFrame {
    static constexpr int STRIDE = 15;  // reals a player
    double time = 0;                   // the recorder clock when taken, s
    // Per player, in player order: position x, y, velocity x, y, facing angle (from +x),
    // gait, kick, slide, throw, dive, dive_dir, down, fall, fall_side, cards.
    std::vector<double> data;
    std::vector<std::pair<int, SaveRecord>> saves;  // the saves in progress, by player index
    Vec2 ball;
    double height = Match::BALL_RADIUS;
    int owner = -1;
    int last = 0;
    bool penalty = false;
    std::array<int, 2> active{0, 0};
    int side = 0;  // the side taking the penalty
};

// One goal.
struct GoalClip {
    int ordinal = 0;  // both scores' total after it
    int team = 0;     // the scoring side
    std::array<int, 2> score{0, 0};
    std::string author;  // the scorer's name; "Gol en propia puerta" for an own goal
    std::vector<std::array<int64_t, 2>> lineup;  // per player: person id (or index), shirt number
    int minute = 1;
    std::vector<ReplayFrame> frames;  // the window, oldest first, the goal frame last
    std::string key;                  // the commentary bank key of the goal
    double impact = -1;               // the recorder time of the shot, −1 none
    int half = 0;
    ReplayMotion motion;  // the window's poses
    NetHit net;  // the net impact predicted from the window's last two frames
};

// The match sound as the show uses it.
class IntervalAudio {
  public:
    virtual ~IntervalAudio() = default;
    virtual void intermission() = 0;           // cancel goal commentary, stop effects, whistle
    virtual void set_seq(int64_t seq) = 0;     // events up to seq count as heard
    virtual void skip_goal() = 0;              // cut all goal commentary
    virtual void report(const std::string& key) = 0;  // speak a bank key at once
    virtual void play(int tone) = 0;
    virtual void crowd_rise() = 0;
    virtual void request(const std::string& key, int rank) = 0;
    virtual bool speaking() const = 0;         // the narrator is playing a line
};

// What the Interval reads and drives of the shell.
struct ReplayGame {
    Match* sim = nullptr;
    Field* field = nullptr;  // none in headless runs: the recorder still works
    std::string mode = "quick";
    int64_t last_seq = -1;  // a duel's last applied state packet
    const std::vector<PlayerRecord>* squad = nullptr;     // side 0's sheet
    const std::vector<PlayerRecord>* visitors = nullptr;  // side 1's sheet
    IntervalAudio* audio = nullptr;
    std::function<void()> clear_inputs;
    std::function<void()> clear_hits;
    bool client_test = false;                    // "--client-test": print the countdown digits
    std::function<void(const std::string&)> print;  // console lines, flushed at once
};

class Interval {
  public:
    static constexpr double WINDOW = 4.15;
    static constexpr double STEP = 1.0 / 30;
    static constexpr double QUICK_TIME = 2.8;
    static constexpr int QUICK_SLOT = -2;
    static constexpr int STRIDE = ReplayFrame::STRIDE;
    static constexpr double BREAK_GAP = 0.32;   // s between frames that breaks the window
    static constexpr double BREAK_JUMP = 12.0;  // m of ball travel between frames that breaks it
    static constexpr double EPS = 0.00001;
    static constexpr const char* OWN_GOAL = "Gol en propia puerta";
    static constexpr const char* FOLLOW = "SEGUIMIENTO";
    static constexpr const char* STAND = "TRIBUNA";
    static constexpr const char* BOX = "CÁMARA DE ÁREA";
    static constexpr int BEEP = 635, WHISTLE = 2080, KICK = 94;

    // ---- Recorder ----
    std::vector<ReplayFrame> history;  // the window, oldest first
    ReplayMotion motion;               // the window's poses
    std::shared_ptr<GoalClip> latest;  // the latest goal while its stoppage lasts
    std::vector<std::shared_ptr<GoalClip>> clips;  // the first half's goals, in order
    double elapsed = 0;                // the recorder clock, s
    int seen = 0;                      // goals already handled
    int64_t packet = -1;               // a duel's packet last recorded
    std::optional<NetHit> short_hit;   // a goal's net hit in a match that doesn't record
    std::optional<BallSample> last_ball;
    double hit_age = 0;

    // ---- Replays and show (read by the interface) ----
    bool quick = false;   // the quick goal replay runs
    bool active = false;  // the half-time show runs
    std::string stage;    // "start", "replay", "analysis", "count"; "" outside the show
    int slot = -1;        // half-time replay slot, −1 outside the replay stage
    int count = 0;        // countdown digit 3, 2, 1 in the count stage
    double progress = 0;  // 0..1 through the quick replay, the stage, slot or countdown second
    std::string comment;  // bank key of the current stage or slot
    bool called = false;
    bool cheering = false;
    std::shared_ptr<GoalClip> current;  // the clip being shown
    double shot_time = -1;
    bool kicked = false;
    int possession = 50;  // side 0's share of the first half's possession, percent
    std::unique_ptr<Match> playback;  // the puppet match of the clip shown
    int shown = -1;       // slot on the scene: −2 the quick replay, 0.. half-time slots, −1 live
    double previous_time = 0;
    std::string angle;    // "SEGUIMIENTO", "TRIBUNA", "CÁMARA DE ÁREA"; "" outside replays
    Vec3 previous_focus;
    bool started = false;  // the show's first tick has run

    Interval();
    ~Interval();

    // One tick of live play, after the match stepped.
    void record(ReplayGame& game, double dt);
    // One render frame of ordinary play, after the scene's update.
    void record_pose(ReplayGame& game);
    // One render frame of a goal celebration (or a held short net hit in a shoot-out).
    void goal_scene(ReplayGame& game);
    // One render frame before the scene's update: true when the quick replay drew it.
    bool show_quick(ReplayGame& game, double dt);
    // Stops a running quick replay.
    void end_quick(ReplayGame& game);
    // One tick of the half-time show while the match's interval_left runs; the first starts it.
    void tick(ReplayGame& game);
    // Ends the show.
    void finish(ReplayGame& game);
    // One render frame of the show, in place of the scene's update.
    void render(ReplayGame& game, double dt);

    // Draws the current clip at `progress` for `slot` (−2 the quick replay).
    void render_clip(ReplayGame& game, double dt, int slot);
    // Samples the current clip at clip time t into `playback`; false when the frames don't fit it.
    bool sample(double t);
    // The replay camera for the clip shown at `phase`; `first` cuts.
    void camera(Field& field, double phase, bool first, double dt);
    // Rebuilds the figures whose person differs from the clip's lineup (or, without one, the live match's).
    static void lineup(Field& field, const Match& m, const std::vector<std::array<int64_t, 2>>* actors);
    // Puts the live scene back after a clip.
    void restore(ReplayGame& game);
    // The start stage's comment key, and the analysis stage's.
    static std::string headline(const Match& m);
    std::string analysis_key(const Match& m) const;

    // The quick replay's span for a clip, 0 when it has none.
    static double quick_span(const GoalClip& clip);
    // The clip time drawn at `phase` for a slot.
    static double clip_time(const GoalClip& clip, double phase, int slot);
    // A frame of the live match at the recorder clock.
    ReplayFrame snapshot(const Match& m);
    // Empties the window and its pose recording.
    void discard_history();
    // Bytes held by the window and its pose recording, spare arrays included.
    size_t window_bytes() const;
    static size_t clip_bytes(const GoalClip& clip);

  private:
    void make_clip(ReplayGame& game);
    void stage_changed(ReplayGame& game, const std::string& new_stage, int new_slot, int new_count);
    void side_pan(Field& field);
    std::vector<ReplayFrame> spare_;
};

// The commentary key of a goal by the margin and total after it.
std::string goal_key(int margin, int total, bool penalty, bool own);

}  // namespace zarvo
