/*
 * Lets a test drive MatchFlow by hand and then compare what happened with one ordered list of
 * strings. The doubles and many of the shell's own overrides write to the same Calls object, so a
 * test can check the order between neighbours as well as the counts. Answers go the other way: the
 * flow's hooks read plain public fields, which a test sets before the call that needs them. Scene,
 * sound and timer are absent until their with_ flag is set, and the makers then return null. The
 * doubles hold a reference to the shell's log, so they must not outlive it.
 */
#pragma once
// A root for the match flow with every neighbour replaced by a recording double: the
// screen router, toasts, the store (in memory), the platform (a driven clock), the
// loader, the crash guard, the scene, the replays, the sound and the duel link.
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shell/match_flow.h"

namespace zarvo::testing {

struct Calls {
    std::vector<std::string> log;  // every call of every double, in order
    void add(std::string s) { log.push_back(std::move(s)); }
    // Compares whole strings, arguments included: after "field.training_camera 2", counting
    // "field.training_camera" gives 0. Each comparison adds 0 or 1.
    int count(const std::string& s) const {
        int c = 0;
        for (const std::string& x : log) c += x == s;
        return c;
    }
    void clear() { log.clear(); }
};

// Methods that log leave an entry in the shared list, while plain setters such as set_view keep
// just the last value, so a repeated set leaves no trace.
class FakeField final : public MatchField {
  public:
    explicit FakeField(Calls& calls) : calls_(calls) {}
    // Logged from the destructor, so a test can see at which point the scene was released. The log
    // must still exist then.
    ~FakeField() override { calls_.add("field.free"); }
    void prepare(const FieldSetup& s) override {
        setup = s;
        calls_.add("field.prepare");
    }
    std::vector<LoadTask> plan(const Match&, int venue_id, const std::array<std::string, 2>&) override {
        // Reads what prepare stored, so prepare has to come first. Both conditions are needed: a
        // mobile match at quality 1 is not compact.
        compact_ = setup.mobile_match && setup.quality == 0;
        venue = venue_id;
        calls_.add("field.plan");
        // The task captures this field and must not run after it is gone. The shell's loader_start
        // drops the list it receives, so "task" is logged only if something else runs it.
        return {{"environment", [this] { calls_.add("task"); }}};
    }
    void build(const Match&, int venue_id, const std::array<std::string, 2>&) override {
        // The same rule as in plan, so the field ends up with the same state whether it is loaded
        // in tasks or built in one go.
        compact_ = setup.mobile_match && setup.quality == 0;
        venue = venue_id;
        calls_.add("field.build");
    }
    bool compact() const override { return compact_; }
    // Follows the last plan or build; before either, it gives the full model.
    std::string model_path() const override { return compact_ ? "assets/player_mobile.glb" : "assets/footballer.glb"; }
    void set_player_scene(std::shared_ptr<void>) override { calls_.add("field.player_scene"); }
    void set_visible(bool shown) override { visible = shown; }
    void set_view(int v) override { view = v; }
    void set_intro_distance(double s) override { intro_distance = s; }
    void update(double) override { calls_.add("field.update"); }
    void opening(double t, double) override {
        // Shared with intro, so the value alone doesn't tell which of the two ran last; the log
        // does.
        last_time = t;
        calls_.add("field.opening");
    }
    void intro(double t, double) override {
        last_time = t;
        calls_.add("field.intro");
    }
    void training_camera(int i) override { calls_.add("field.training_camera " + std::to_string(i)); }
    void celebrate() override { calls_.add("field.celebrate"); }
    void mobile_details() override { calls_.add("field.mobile_details"); }
    int scorer() const override { return scorer_index; }
    int goal_net_active() const override { return net; }
    void clear_goal_net() override {
        // A test sets net to imitate a moving net, and the value holds until the flow clears it
        // here.
        net = 0;
        calls_.add("field.clear_goal_net");
    }
    bool rain_emitting() const override { return raining; }
    void replace_actor(int index, int64_t person, int number) override {
        calls_.add("field.replace_actor " + std::to_string(index) + " " + std::to_string(person) + " " +
                   std::to_string(number));
    }

    FieldSetup setup;
    // The -1 in view, venue and intro_distance stays until the flow sets them, which lets a test
    // tell "not set" from 0.
    int view = -1;
    int venue = -1;
    double intro_distance = -1;
    double last_time = 0;
    int scorer_index = -1;
    int net = 0;
    bool raining = false;
    bool visible = true;

  private:
    Calls& calls_;
    bool compact_ = false;
};

class FakeReplays final : public MatchReplays {
  public:
    explicit FakeReplays(Calls& calls) : calls_(calls) {}
    bool active() const override { return show; }
    bool quick() const override { return replaying; }
    bool short_hit() const override { return hit; }
    void record(double) override { calls_.add("interval.record"); }
    // Turns active() on, and it stays on until finish, so the flow sees a running interval after
    // the first tick.
    void tick() override {
        show = true;
        calls_.add("interval.tick");
    }
    void finish() override {
        show = false;
        calls_.add("interval.finish");
    }
    void render(double) override { calls_.add("interval.render"); }
    // Logs the request even when it answers false. The answer is whatever the test put in
    // replaying, and end_quick turns it off again.
    bool show_quick(double) override {
        calls_.add("interval.show_quick");
        return replaying;
    }
    void end_quick() override {
        replaying = false;
        calls_.add("interval.end_quick");
    }
    void goal_scene() override { calls_.add("interval.goal_scene"); }
    void record_pose() override { calls_.add("interval.record_pose"); }
    bool show = false, replaying = false, hit = false;

  private:
    Calls& calls_;
};

class FakeAudio final : public MatchAudio {
  public:
    explicit FakeAudio(Calls& calls) : calls_(calls) {}
    void play(int tone) override { calls_.add("audio.play " + std::to_string(tone)); }
    void start_game(bool, const std::array<std::string, 2>&, const std::array<std::vector<PlayerRecord>, 2>&,
                    int round) override {
        calls_.add("audio.start_game " + std::to_string(round));
    }
    void resume_game(const Match& m, const std::array<std::string, 2>&,
                     const std::array<std::vector<PlayerRecord>, 2>&, int round) override {
        // Takes sound_seq at the moment of the call: round 2 with sound_seq 15 gives
        // "audio.resume_game 2 heard 15". A later change of the match doesn't alter the entry.
        calls_.add("audio.resume_game " + std::to_string(round) + " heard " + std::to_string(m.sound_seq));
    }
    void action(const Match&) override { calls_.add("audio.action"); }
    void request(const std::string& key, int rank) override {
        calls_.add("audio.request " + key + " " + std::to_string(rank));
    }
    void crowd_rise() override { calls_.add("audio.crowd_rise"); }
    void outro() override { calls_.add("audio.outro"); }
    void ambient(bool on) override { calls_.add(std::string("audio.ambient ") + (on ? "on" : "off")); }
    void skip_goal() override { calls_.add("audio.skip_goal"); }
    bool live() const override { return is_live; }
    bool enabled() const override { return on; }
    void set_enabled(bool v) override { on = v; }
    std::string first_read() const override { return read; }
    void clear_first_read() override {
        read.clear();
        calls_.add("audio.clear_first_read");
    }
    int misses() const override { return 7; }
    bool is_live = true, on = true;
    std::string read = "tl_mid";

  private:
    Calls& calls_;
};

class FakeTimer final : public MatchTimer {
  public:
    explicit FakeTimer(Calls& calls) : calls_(calls) {}
    // The time passed in is dropped here and in the next two methods; only the order and number of
    // calls can be checked.
    void begin_frame(int64_t) override { calls_.add("timing.begin_frame"); }
    void finish_frame(int64_t) override { calls_.add("timing.finish_frame"); }
    void add_tick(int64_t) override { calls_.add("timing.tick"); }
    void count_rain() override { calls_.add("timing.rain"); }
    void count_multitouch() override { calls_.add("timing.multitouch"); }
    void report(int64_t draws, int clips) override {
        calls_.add("timing.report " + std::to_string(draws) + " " + std::to_string(clips));
    }

  private:
    Calls& calls_;
};

// The root's fields, made before the flow that refers to them.
struct HeldFields {
    MatchFieldStore held;
};

// HeldFields must stay the first base. Bases are built left to right and MatchFlow's constructor
// is given held.fields(); they are destroyed in reverse, so the fields also outlast the flow.
class TestShell : public HeldFields, public MatchFlow {
  public:
    TestShell() : MatchFlow(held.fields()), club_("/nonexistent", false) {}
    // A store whose files are `io` (a save that fails, for one).
    explicit TestShell(std::unique_ptr<SaveIo> io)
        : MatchFlow(held.fields()), club_("/nonexistent", true, std::move(io), [](std::string_view) {}) {}
    // The doubles record into `calls`, which goes before the base's handles would.
    ~TestShell() override {
        field.reset();
        interval.reset();
        timing.reset();
    }

    // What exists of the neighbours.
    bool with_scene = false;
    bool with_audio = false;
    bool with_timer = false;
    // Not owned: the rules a test points to must live as long as the shell uses them.
    const KitRules* kits = nullptr;
    std::deque<LoadStatus> load_results;  // loader answers, READY once they run out
    FixedPlatform platform;
    std::string screen = "home";
    // Kept apart from calls, so the order between a toast and a logged call can't be read from
    // these lists.
    std::vector<std::string> toasts, screens, taps, lines;
    std::set<int32_t> keys;
    // selection() hands this out by reference, so the flow can change it as well as read it.
    int selected = -1;
    int level = 2;
    bool recovering = false;
    int quits = 0;
    uint64_t frames = 0;
    Calls calls;
    std::unique_ptr<FakeAudio> audio_node;
    std::string hit_id;  // what the hit list answers
    Vec2f hovered;

    // The cast is unchecked and relies on make_field creating nothing but a FakeField. It gives
    // null while the flow holds no field; replays() works the same way.
    FakeField* scene() { return static_cast<FakeField*>(field.get()); }
    FakeReplays* replays() { return static_cast<FakeReplays*>(interval.get()); }
    // Doesn't create the double: null until ready() or sound() has run with with_audio set.
    FakeAudio* voice() { return audio_node.get(); }
    Club& club() { return club_; }

    void ready() {
        // Makes the double once and keeps it, so its state survives repeated calls. Clearing
        // with_audio later doesn't remove it.
        if (with_audio && !audio_node) audio_node = std::make_unique<FakeAudio>(calls);
    }
    // Runs `seconds` of ticks at 60 Hz on the match screen, the clock moving along.
    void run_ticks(double seconds) {
        // The added half rounds to the nearest tick: 0.33 s is 19.8 ticks and runs 20, where plain
        // truncation would run 19.
        const int count = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < count; ++i) {
            // The clock moves before the tick, so the tick sees the new time. Whole microseconds
            // drift a little: 60 ticks move the clock by 1000020 µs for one second of play.
            platform.usec += 16667;
            tick_match(1.0 / 60.0);
        }
    }

    // TouchHost
    const std::string& current_screen() const override { return screen; }
    std::string hit(Vec2f) override { return hit_id; }
    void tap(const std::string& id) override {
        taps.push_back(id);
        // Every tap is recorded, but only one that silent_tap doesn't claim reaches match_tap.
        if (!silent_tap(id)) match_tap(id);
    }
    // Only recorded; the screen stays as it was.
    void back() override { taps.push_back("<back>"); }
    void hover(Vec2f pos) override { hovered = pos; }
    bool key_held(int32_t key) const override { return keys.count(key) != 0; }
    void vibrate(int ms) override { calls.add("vibrate " + std::to_string(ms)); }

  protected:
    void go(const std::string& where) override {
        screens.push_back(where);
        // Only the match and its loading screen keep the remaining intro time. Any other
        // destination drops it, so it can't carry over into a later visit.
        if (where != "match" && where != "loading") intro_left = 0.0;
        // Input held on the old screen must not act on the new one.
        touch.clear_inputs();
        screen = where;
    }
    void toast(const std::string& text) override { toasts.push_back(text); }
    void home() override { go("home"); }
    Club& store() override { return club_; }
    const Club& store() const override { return club_; }
    const Platform& device() const override { return platform; }
    int& selection() override { return selected; }
    // Once the protected start is entered, level is ignored and the flow sees 0 until a test
    // resets recovering.
    int graphics_level() const override { return recovering ? 0 : level; }
    void arm_guard() override { calls.add("guard.arm"); }
    // Only the kind "quick" gets the length set by the test; the others have no intro.
    double intro_length(const std::string& kind) override { return kind == "quick" ? intro : 0.0; }
    void enter_protected_start() override {
        recovering = true;
        calls.add("protected_start");
    }
    void loader_start(MatchField&, std::vector<LoadTask>) override { calls.add("loader.start"); }
    LoadStatus loader_tick(MatchField&) override {
        // With two answers queued, the first two calls return them in order and the third returns
        // READY, so an empty queue means loading ends at once.
        if (load_results.empty()) return LoadStatus::READY;
        const LoadStatus s = load_results.front();
        load_results.pop_front();
        return s;
    }
    void loader_clear() override { calls.add("loader.clear"); }
    std::string loader_title() const override { return "Preparando la cancha"; }
    std::string loader_pending() const override { return "assets/grass.png"; }
    std::unique_ptr<MatchTimer> make_timing(int64_t) override {
        return with_timer ? std::make_unique<FakeTimer>(calls) : nullptr;
    }
    void budget_reset() override { calls.add("budget.reset"); }
    void budget_sample(int64_t, bool up) override { calls.add(std::string("budget.sample ") + (up ? "1" : "0")); }
    void budget_forget() override { calls.add("budget.forget"); }
    int64_t hud_redraws() const override { return 42; }
    std::unique_ptr<MatchField> make_field() override {
        if (!with_scene) return nullptr;
        return std::make_unique<FakeField>(calls);
    }
    std::unique_ptr<MatchReplays> make_interval() override {
        if (!with_scene) return nullptr;
        return std::make_unique<FakeReplays>(calls);
    }
    MatchAudio* sound() override {
        // Asks on every call, so a test may switch with_audio on after the shell is built.
        ready();
        return audio_node.get();
    }
    const KitRules* kit_rules() const override { return kits; }
    void net_send_cmd(const Command&) override { calls.add("net.send_cmd"); }
    void net_send_action(const std::string& key, double power, Vec2 aim) override {
        calls.add("net.send_action " + key);
        // The log holds just the key; power and aim go here. Clearing calls leaves this list
        // alone, so the two can differ in length.
        actions.push_back({key, power, aim});
    }
    void net_close() override { calls.add("net.close"); }
    void log(const std::string& line) override { lines.push_back(line); }
    // Counts the request and returns, so the test goes on after it.
    void quit(int) override { quits += 1; }
    uint64_t frames_drawn() const override { return frames; }
    void on_pitch(uint64_t) override { calls.add("guard.on_pitch"); }
    void clear_hits() override { calls.add("ui.clear_hits"); }
    bool intro_stalled(int64_t) override { return stall; }
    bool warmup_frame() override {
        // With warmup_frames at 2, two calls log and return true, and the third returns false
        // without an entry.
        if (warmup_frames <= 0) return false;
        warmup_frames -= 1;
        calls.add("warmup.draw_next");
        return true;
    }
    void reap_loads() override { calls.add("loader.reap"); }
    void screen_frame(double) override { calls.add("screen_frame"); }
    void refresh() override { calls.add("ui.refresh"); }
    void redraw() override { calls.add("ui.redraw"); }

  public:
    struct Sent {
        std::string key;
        double power;
        Vec2 aim;
    };
    std::vector<Sent> actions;
    bool stall = false;     // the crash guard reports the intro stalled
    int warmup_frames = 0;  // frames the start-up warm-up still takes
    double intro = 0.0;  // intro length the crash guard answers for a friendly

  private:
    // Built after the MatchFlow base, so store() can't be used while that base is being
    // constructed. It is still alive while the destructor's body releases the doubles.
    Club club_;
};

}  // namespace zarvo::testing
