#pragma once
// The life of a match on the shell side: set-up for the four kinds ("quick" friendly,
// "event" championship day, "drill" academy drill, "online" duel), the scene build (at
// once or paced), the start of play, the fixed-rate tick and the per-frame callback,
// the controls, the match ids of the dispatcher, and the finish with its summary,
// championship day and drill reward.
//
// The application root derives from MatchFlow: the fields below are the root's match
// fields, read by the interface and the scene. What the flow needs of the rest of the
// root (screens, toasts, the hit list, the store, the loader, the crash guard, the
// graphics monitors, the scene, sound and duel nodes) comes through the hooks at the
// end; a hook left at its default means "that piece does not exist", and the match then
// runs without it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "club/club.h"
#include "engine/core/platform.h"
#include "shell/match_ports.h"
#include "shell/touch_layer.h"
#include "simulation/match.h"

namespace zarvo {

// The root's fields the flow works on: the root keeps them, and every screen reads them.
struct MatchFields {
    int& team_a;
    int& team_b;
    int& venue;
    int& format;
    int& time_idx;
    int& weather_idx;
    bool& watch;
    std::array<int, 2>& strip_choice;
    int& drill;
    std::string& mode;
    int& local;
    std::array<std::string, 2>& names;
    std::array<std::string, 2>& colors;
    std::array<int, 2>& variants;
    std::vector<PlayerRecord>& squad;
    std::vector<PlayerRecord>& visitors;
    std::unique_ptr<Match>& match;
    int& sponsor_round;
    std::string& summary;
    int& subs;
    std::vector<int>& used;
    int& last_goal;
    int& last_half;
    bool& shooting_view;
    double& shot_clock;
    double& intro_left;
    double& opening_ad;
    bool& clip;
    double& clip_time;
    bool& kick_demo;
};

// Storage of those fields with the root's initial values, for a flow of its own (tests,
// benchmarks).
struct MatchFieldStore {
    int team_a = 0, team_b = 1, venue = 1, format = 1, time_idx = 0, weather_idx = 0;
    bool watch = false;
    std::array<int, 2> strip_choice{-1, -1};
    int drill = 0;
    std::string mode = "quick";
    int local = 0;
    std::array<std::string, 2> names, colors;
    std::array<int, 2> variants{0, 0};
    std::vector<PlayerRecord> squad, visitors;
    std::unique_ptr<Match> match = std::make_unique<Match>();
    int sponsor_round = -1;
    std::string summary;
    int subs = 0;
    std::vector<int> used;
    int last_goal = 0, last_half = 0;
    bool shooting_view = false;
    double shot_clock = 0, intro_left = 0, opening_ad = 0;
    bool clip = false;
    double clip_time = 0;
    bool kick_demo = false;

    MatchFields fields() {
        return {team_a,  team_b,   venue,     format,   time_idx,      weather_idx, watch,     strip_choice,
                drill,   mode,     local,     names,    colors,        variants,    squad,     visitors,
                match,   sponsor_round, summary, subs,  used,          last_goal,   last_half, shooting_view,
                shot_clock, intro_left, opening_ad, clip, clip_time,   kick_demo};
    }
};

// The kit table's rules as the set-up uses them.
class KitRules {
  public:
    virtual ~KitRules() = default;
    virtual bool has_kits(int team) const = 0;
    // The perceived colour of a kit variant (six hex digits).
    virtual std::string color(int team, int variant) const = 0;
    // The away-kit choice of `team` against the home side's colour.
    virtual int visitor(int team, const std::string& home) const = 0;
};

// The HSV hue of a hexadecimal colour on 0..1; 0 for greys and unreadable texts.
double hue_of(const std::string& hex);
// The colour side 1 wears against side 0 under the clash rule (its own colour when
// there is no clash): only for a side 1 without kit rows.
std::string clash_color(const std::string& home, const std::string& away);

class MatchFlow : public TouchHost {
  public:
    static constexpr double RUN_IN = 5.4;            // s of the kick-off run-in
    static constexpr double OPENING = 2.45;          // s of the establishing shot
    static constexpr double OPENING_AD = 4.8;        // s of the opening sponsor banner
    static constexpr double STRIKER_RESET = 1.85;    // s without the ball before the striker is placed again
    static constexpr double DRILL_CAMERA = 1.15;     // s of the drill camera after a placement
    static constexpr int DRILL_REWARD = 100;
    static constexpr int MAX_SUBS = 5;
    static constexpr double CLIENT_TEST_GRACE = 15.0;  // s after the result at most before quitting
    static constexpr const char* LOAD_FAILED = "No se pudo cargar el estadio. Vuelve a intentarlo.";

    explicit MatchFlow(const MatchFields& fields);
    ~MatchFlow() override;

    // ---- Menu choices (written by the dispatcher), the root's ----
    int& team_a;
    int& team_b;                     // home and away team ids
    int& venue;                      // 0..15
    int& format;                     // 1 eleven a side, 0 five a side
    int& time_idx;                   // half length choice 0..2
    int& weather_idx;                // 0 "Mixto", 1 "Seco", 2 "Lluvia"
    bool& watch;                     // the friendly is computer against computer
    std::array<int, 2>& strip_choice;  // chosen kit variant per side, −1 automatic
    int& drill;                      // 0 passing, 1 shooting, 2 penalties

    // ---- The current (or last) match, the root's ----
    std::string& mode;
    int& local;
    std::array<std::string, 2>& names;
    std::array<std::string, 2>& colors;
    std::array<int, 2>& variants;
    std::vector<PlayerRecord>& squad;
    std::vector<PlayerRecord>& visitors;
    std::unique_ptr<Match>& match;  // `sim`
    int& sponsor_round;
    std::string& summary;
    int& subs;
    std::vector<int>& used;
    int& last_goal;
    int& last_half;
    bool& shooting_view;
    double& shot_clock;
    double& intro_left;
    double& opening_ad;
    bool& clip;  // "--clip"
    double& clip_time;
    bool& kick_demo;

    Match& sim() { return *match; }
    const Match& sim() const { return *match; }

    // ---- The flow's own ----
    std::unique_ptr<MatchReplays> interval;
    std::unique_ptr<MatchField> field;
    std::unique_ptr<MatchTimer> timing;
    std::optional<uint64_t> next_seed;  // seeds the next match (tests and scripted runs); fresh otherwise

    // ---- Controls ----
    TouchLayer touch{*this};

    // ---- Scripted runs ----
    bool clip_friendly = false;
    bool clip_shot = false;
    bool clip_muted = false;
    bool client_test = false;  // "--client-test"
    double result_wait = -1.0;  // s since "ZARVO_RESULT", −1 before
    double quit_at = -1.0;

    // ---- Set-up, start and finish ----

    // Sets up and starts a match of `kind` with `s` as the local side.
    void begin(const std::string& kind, int s = 0);
    // Resets the shooting drill's one-on-one.
    void place_striker();
    // Drops the scene and builds one for `sim`, at once or through the paced loader.
    void reset_field(bool paced = false);
    // One frame of a paced load.
    void load_frame();
    // Abandons a paced load and returns to the menu of the match's kind.
    void cancel_loading(bool failed = false);
    // Starts play once the scene is built.
    void start_play(const std::string& kind, bool reconnect, bool read_done);
    // Ends the match on the shell side.
    void finish();
    // The squad of team `id` for `count` a side: deep copies, reordered for five a side.
    std::vector<PlayerRecord> sheet(int id, int count) const;
    // The half length in minutes of the friendly as chosen.
    int minutes() const;

    // ---- Loops ----

    // The fixed-rate tick (nothing off the match screen).
    void tick_match(double dt);
    // The shell's match step.
    void play_tick(double dt);
    // The per-frame callback, all of it, in its order.
    void frame(double dt);
    // The match screen's part of the frame.
    void match_frame(double dt);
    // The scripted demonstration (its clock moved on by the caller) and the client
    // test's wait for the end.
    void script_frame(double dt);

    // ---- Dispatcher ids ----

    // "second_half", "skip_goal" and "skip": true when `id` is one of them (acted on or not).
    bool silent_tap(const std::string& id);
    // The match ids of the menus: true when `id` is one of them.
    bool match_tap(const std::string& id);
    // The substitution rule for squad place `place`.
    void substitute(int place);

    // ---- TouchHost, answered from the match ----
    Match* live_match() override { return match && !match->players.empty() ? match.get() : nullptr; }
    int local_side() const override { return local; }
    double intro_remaining() const override { return intro_left; }
    bool halftime_show() const override { return interval && interval->active(); }
    bool quick_replay() const override { return interval && interval->quick(); }
    bool watched() const override { return mode == "quick" && watch; }
    bool online_match() const override { return mode == "online"; }
    void send_action(const std::string& key, double power, Vec2 aim) override { net_send_action(key, power, aim); }
    const std::array<int, 10>& control_settings() const override { return store().data.settings; }
    int64_t now_ms() const override { return device().ticks_msec(); }
    bool android() const override { return device().is_android(); }

  protected:
    // ---- Hooks into the rest of the root ----
    virtual void go(const std::string& where) = 0;
    virtual void toast(const std::string& text) = 0;
    virtual void home() = 0;
    virtual Club& store() = 0;
    virtual const Club& store() const = 0;
    virtual const Platform& device() const = 0;
    virtual int& selection() = 0;  // the selected squad place, −1 none
    virtual void save_career() { store().save(); }

    virtual int graphics_level() const { return 2; }
    virtual bool paced() const { return device().is_android(); }
    virtual void arm_guard() {}
    virtual double intro_length(const std::string& /*kind*/) { return 0.0; }
    virtual bool intro_stalled(int64_t /*now_ms*/) { return false; }
    virtual void on_pitch(uint64_t /*frames*/) {}
    virtual void enter_protected_start() {}
    virtual std::string driver_name() const { return ""; }
    virtual std::string level_label() const { return ""; }

    virtual void loader_start(MatchField& /*scene*/, std::vector<LoadTask> tasks) {
        for (LoadTask& t : tasks)
            if (t.run) t.run();
    }
    virtual LoadStatus loader_tick(MatchField& /*scene*/) { return LoadStatus::READY; }
    virtual void loader_clear() {}
    // Hands what was read ahead to a scene about to be built at once.
    virtual void take_prefetched(MatchField& /*scene*/) {}
    virtual std::string loader_title() const { return ""; }
    virtual std::string loader_pending() const { return ""; }
    virtual void reap_loads() {}

    virtual std::unique_ptr<MatchTimer> make_timing(int64_t /*hud_baseline*/) { return nullptr; }
    virtual void budget_reset() {}
    virtual void budget_sample(int64_t /*now_us*/, bool /*can_upgrade*/) {}
    virtual void budget_forget() {}
    virtual int64_t hud_redraws() const { return 0; }

    virtual std::unique_ptr<MatchField> make_field() { return nullptr; }
    virtual std::unique_ptr<MatchReplays> make_interval() { return nullptr; }
    virtual MatchAudio* sound() { return nullptr; }
    virtual const KitRules* kit_rules() const { return nullptr; }

    virtual void net_send_cmd(const Command& /*cmd*/) {}
    virtual void net_send_action(const std::string& /*key*/, double /*power*/, Vec2 /*aim*/) {}
    virtual void net_close() {}

    virtual void log(const std::string& line);
    virtual void quit(int /*code*/) {}
    virtual uint64_t frames_drawn() const { return 0; }
    virtual int64_t now_us() const { return device().ticks_usec(); }

    // The frame's steps owned by the rest of the root.
    virtual bool interface_ready() const { return true; }
    virtual bool warmup_frame() { return false; }  // true while the start-up warm-up runs (it took the frame)
    virtual void screen_frame(double /*dt*/) {}     // toast timer, home cover, studio views
    virtual void refresh() {}
    virtual void redraw() {}
    virtual void clear_hits() {}

  private:
    bool event_setup(int& a, int& b, int& count, double& length, int& where, bool& cup);
    void apply_kits(bool quick);
    bool drill_passed() const;
};

}  // namespace zarvo
