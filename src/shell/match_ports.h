#pragma once
// The match scene, the replays and half-time show, and the match sound as the shell's
// match flow drives them. Each is a narrow interface: the flow calls only these, and
// the application root hands it adapters over the real nodes (or nothing while a piece
// does not exist: a match then runs without it). Tests hand it doubles.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "base/vec2f.h"
#include "club/career.h"
#include "shell/match_loader.h"
#include "simulation/match.h"

namespace zarvo {

// What the shell gives a new match scene before it is built.
struct FieldSetup {
    const std::map<int64_t, AppearancePrefs>* appearances = nullptr;  // the career's choices
    int quality = 2;            // graphics level 0..3
    bool mobile_match = false;  // running on Android
    int round_id = 0;           // sponsor board rotation, max(0, the match's slot)
    std::array<int, 2> variants{0, 0};
    std::map<int64_t, PlayerRecord> shirt_players;  // person id → record, both sheets, bench included
};

// The match scene (one per match). Destroying the handle removes the scene from the
// tree and frees it.
class MatchField {
  public:
    virtual ~MatchField() = default;
    virtual void prepare(const FieldSetup& setup) = 0;
    // The ordered build plan for the match, venue 0..15 and the two team colours; it
    // decides whether the scene is compact.
    virtual std::vector<LoadTask> plan(const Match& m, int venue, const std::array<std::string, 2>& colors) = 0;
    // The whole plan at once.
    virtual void build(const Match& m, int venue, const std::array<std::string, 2>& colors) = 0;
    virtual bool compact() const = 0;
    // The packaged player model of the scene's profile, and its hand-over from the loader.
    virtual std::string model_path() const = 0;
    virtual void set_player_scene(std::shared_ptr<void> model) = 0;
    // The pictures the build tasks read, for the paced loader to read first; a texture it
    // read, handed over by packaged path.
    virtual std::vector<std::string> pictures() const { return {}; }
    virtual void give_picture(const std::string& /*path*/, std::shared_ptr<void> /*texture*/) {}
    virtual void set_visible(bool shown) = 0;
    virtual void set_view(int view) = 0;                 // broadcast camera 0 normal, 1 wide, 2 close
    virtual void set_intro_distance(double seconds) = 0;  // intro seconds still to run
    virtual void update(double dt) = 0;                   // live presentation of one frame
    virtual void opening(double time, double dt) = 0;     // establishing shot, time −2.45..0 s
    virtual void intro(double time, double dt) = 0;       // kick-off run-in, time 0..5.4 s
    virtual void training_camera(int player) = 0;         // the shooting drill's camera
    virtual void celebrate() {}                           // the goal camera around the scorer
    virtual void mobile_details() = 0;                    // Android detail switching
    virtual int scorer() const = 0;                       // the celebrating player, −1 none
    virtual int goal_net_active() const = 0;              // goal end whose net animates, 0 none
    virtual void clear_goal_net() = 0;
    virtual bool rain_emitting() const = 0;
    virtual void replace_actor(int index, int64_t person, int number) = 0;
    // The root of match player i's figure in the scene, once built (the markers are drawn
    // above it).
    virtual std::optional<Vec3> figure_root(int /*player*/) const { return std::nullopt; }
    // The scene camera: whether a scene point lies behind it, and where one lands on the
    // 1280 x 720 canvas.
    virtual bool behind_camera(Vec3 /*point*/) const { return true; }
    virtual Vec2f to_canvas(Vec3 /*point*/) const { return {}; }
};

// One goal's replay clip as the overlays print it.
struct ReplayCard {
    int team = 0;                  // the scoring side
    int minute = 1;                // displayed minute of the goal
    std::string author;            // the scorer's name, or "Gol en propia puerta"
    std::array<int, 2> score{0, 0};  // both sides' goals just after it, side 0 first
};

// What the quick replay and the half-time show stand at, for the interface.
struct ReplayView {
    std::string stage;                  // "start", "replay", "analysis", "count"; "" off the show
    int slot = -1;                      // goal replayed in "replay", else −1
    std::optional<ReplayCard> current;  // the clip being replayed, if any
    int clips = 0;                      // goal clips of the first half
    int count = 0;                      // the countdown digit 3, 2, 1 in "count", else 0
    double progress = 0;                // 0..1 through the quick replay, or the stage, slot or second
    int possession = 50;                // side 0's first-half share in percent, fixed at the show's start
    std::string comment;                // commentary bank key of the stage, or ""
    std::string angle;                  // the replay camera's name, "" outside replays
};

// The recorder, the quick goal replay and the half-time show of one match.
class MatchReplays {
  public:
    virtual ~MatchReplays() = default;
    virtual bool active() const = 0;     // the half-time show runs
    virtual bool quick() const = 0;      // the quick goal replay runs
    virtual bool short_hit() const = 0;  // a drill or shoot-out net hit is pending
    virtual void record(double dt) = 0;  // one tick of live play
    virtual void tick() = 0;             // one tick of the half-time countdown (the first starts the show)
    virtual void finish() = 0;           // the show ends; it asks the narrator for "half"
    virtual void render(double dt) = 0;  // one frame of the show
    virtual bool show_quick(double dt) = 0;
    virtual void end_quick() = 0;
    virtual void goal_scene() = 0;
    virtual void record_pose() = 0;
    // The fields the replay overlay and the half-time HUD read.
    virtual ReplayView view() const { return {}; }
};

// The match sound and narrator.
class MatchAudio {
  public:
    virtual ~MatchAudio() = default;
    virtual void play(int tone) = 0;  // 380 the click, 2080 the whistle
    virtual void start_game(bool rainy, const std::array<std::string, 2>& names,
                            const std::array<std::vector<PlayerRecord>, 2>& squads, int sponsor_round) = 0;
    // A duel resumed after a reconnection: like start_game, but what the mirror `m`
    // had already announced counts as heard and no opening line is spoken.
    virtual void resume_game(const Match& m, const std::array<std::string, 2>& names,
                             const std::array<std::vector<PlayerRecord>, 2>& squads, int sponsor_round) = 0;
    virtual void action(const Match& m) = 0;
    virtual void request(const std::string& key, int rank) = 0;
    virtual void crowd_rise() = 0;
    virtual void outro() = 0;
    virtual void ambient(bool on) = 0;
    virtual void skip_goal() = 0;
    virtual bool live() const = 0;
    virtual bool enabled() const = 0;
    virtual void set_enabled(bool on) = 0;
    virtual std::string first_read() const = 0;
    virtual void clear_first_read() = 0;
    virtual int misses() const = 0;  // background clip loads since start-up
    // The match sheets changed (a substitution): the narrator names the new players.
    virtual void sheets_changed(const std::array<std::vector<PlayerRecord>, 2>& /*squads*/) {}
};

// The compact match's timing monitor.
class MatchTimer {
  public:
    virtual ~MatchTimer() = default;
    virtual void begin_frame(int64_t now_us) = 0;
    virtual void finish_frame(int64_t now_us) = 0;
    virtual void add_tick(int64_t sim_us) = 0;  // one match step and its duration
    virtual void count_rain() = 0;
    virtual void count_multitouch() = 0;
    virtual void report(int64_t hud_draws, int clips) = 0;
};

// One frame of a paced load.
enum class LoadStatus { WORKING, READY, FAILED };

}  // namespace zarvo
