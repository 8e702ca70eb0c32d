/*
 * Bridges the match flow and the application root in both directions. What the flow asks for goes
 * out through overrides that forward to the root's loader, start-up guard, UI and duel link, while
 * plug() stores lambdas in the root that lead its ticks, frames and taps back into the flow. Small
 * adapters stand in between: SceneField hangs a scene node under the root, NodeAudio wraps the
 * audio node, RootTimer the timing monitor. The root is held by reference throughout and must
 * outlive the flow. A scene has to be prepared before it is planned, loaded and built.
 */
#include "shell/root_flow.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <variant>

#include "commentary/sound.h"
#include "engine/render/skinned_model.h"
#include "figures/figure_builder.h"
#include "figures/strips.h"
#include "scene/field.h"
#include "shell/match_replays.h"
#include "shell/root.h"
#include "shell/ui.h"

namespace zarvo {

namespace {

std::string hex_of(const Color& c) {
    // Clamping first keeps each channel within 0 to 255 and so within two hex digits: 0.5 gives
    // 127.5, rounds to 128 and prints as 80, while 1.7 prints as ff.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Six digits and the closing null take seven of the eight bytes. Alpha is dropped and no
    // leading # is written.
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

// The kit table's rules of the figures' kit module.
struct StripRules final : KitRules {
    bool has_kits(int team) const override { return Strips::outfits(team) != nullptr; }
    std::string color(int team, int variant) const override { return hex_of(Strips::color(team, variant)); }
    // The interface passes colours as hex text while Strips works on Color values, so the home
    // colour is parsed here; color() goes the opposite way through hex_of.
    int visitor(int team, const std::string& home) const override {
        return Strips::visitor(team, Color::hex(home, Color{1, 1, 1, 1}));
    }
};

// The root's compact-match timing monitor behind the flow's timer.
struct RootTimer final : MatchTimer {
    explicit RootTimer(Main& root) : root_(root) {}
    // The monitor belongs to the root, but this handle ends it. It resets whatever root_.timing
    // holds at that moment, so an old handle has to be gone before make_timing installs the next
    // monitor.
    ~RootTimer() override { root_.timing.reset(); }
    void begin_frame(int64_t now) override {
        // The monitor is a root field that can be empty while this handle lives, hence the test
        // before each use.
        if (root_.timing) root_.timing->begin_frame(now);
    }
    // The root's frame ends the frame and its tick counts the steps.
    void finish_frame(int64_t) override {}
    void add_tick(int64_t) override {}
    void count_rain() override {
        if (root_.timing) root_.timing->wet += 1;
    }
    void count_multitouch() override {
        if (root_.timing) root_.timing->two_fingers += 1;
    }
    void report(int64_t draws, int clips) override {
        if (!root_.timing) return;
        const std::string line = root_.timing->report(draws, clips);
        // With no log hook on the root the line goes to standard output and is flushed at once,
        // the same rule as in RootFlow::log.
        if (root_.log) {
            root_.log(line);
        } else {
            std::cout << line << std::endl;
        }
    }

  private:
    Main& root_;
};

// The match scene of the scene module behind the flow's narrow interface: attached under
// the root once prepared, and removed (freed at the end of the frame) with the handle.
class SceneField final : public MatchField {
  public:
    // The Field exists from here on but stays outside the tree, held by owned_. Until prepare()
    // attaches it node_ is null, and the methods below do nothing or answer with an empty or
    // neutral value.
    explicit SceneField(Main& root)
        : root_(root), owned_(std::make_unique<Field>(root.engine().platform(), root.files().packed_dir())) {
        // Captures the root and not this object, because the node can outlast the handle until the
        // end of the frame and may still log then.
        owned_->log = [&root](const std::string& line) { root.report(line); };
    }
    ~SceneField() override {
        // When prepare() never ran, owned_ still holds the Field and frees it by itself.
        if (!node_) return;
        // Cleared only while it still points at this scene, so a newer scene that has taken
        // root_.field keeps its place.
        if (root_.field == node_) root_.field = nullptr;
        root_.remove_child(node_);
    }
    // Runs once per handle, since it gives owned_ away. The settings go in while the node is still
    // outside the tree. The font pointer is built on an empty owner, so dropping it never deletes
    // the engine's library.
    void prepare(const FieldSetup& setup) override {
        Field& f = *owned_;
        if (setup.appearances) f.appearances = *setup.appearances;
        f.quality = setup.quality;
        f.mobile_match = setup.mobile_match;
        f.sponsor.round_id = setup.round_id;
        f.variants = setup.variants;
        f.shirt_players = setup.shirt_players;
        // Back numbers in the engine's typeface (it outlives every scene); resources the
        // paced loader already read are taken from its cache.
        f.fonts = std::shared_ptr<FontLibrary>(std::shared_ptr<void>(), &root_.engine().fonts());
        // Only the address of the loader's cache is stored, so the loader has to stay alive for as
        // long as the scene reads from it.
        if (root_.loading) f.retained = &root_.loading->retained;
        // Ownership passes to the tree here: owned_ becomes null, and node_ is a plain pointer
        // that the destructor later uses to take the node out again.
        node_ = root_.add_child(std::move(owned_));
        root_.field = node_;
        root_.prepare_in = 2;
    }
    std::vector<LoadTask> plan(const Match& m, int venue, const std::array<std::string, 2>& colors) override {
        return node_ ? node_->plan(m, venue, colors) : std::vector<LoadTask>{};
    }
    void build(const Match& m, int venue, const std::array<std::string, 2>& colors) override {
        if (node_) node_->build(m, venue, colors);
    }
    bool compact() const override { return node_ && node_->compact; }
    std::string model_path() const override { return node_ ? node_->model_path() : ""; }
    // A shared_ptr<void> carries no type that the cast could check, so the caller must pass a
    // pointer that began as ModelData.
    void set_player_scene(std::shared_ptr<void> model) override {
        // The loader's first resource is the player model, decoded as model data.
        if (node_ && model) node_->player_scene = std::make_shared<ModelScene>(std::static_pointer_cast<ModelData>(model));
    }
    std::vector<std::string> pictures() const override {
        return node_ ? std::vector<std::string>(Field::STAND_PICTURES.begin(), Field::STAND_PICTURES.end())
                     : std::vector<std::string>{};
    }
    void give_picture(const std::string& path, std::shared_ptr<void> texture) override {
        // The same rule as for the player model, with Texture as the type; load_target tests the
        // variant before it calls this.
        if (node_ && texture) node_->give_texture(path, std::static_pointer_cast<Texture>(texture));
    }
    void set_visible(bool shown) override {
        if (node_) node_->visible = shown;
    }
    void set_view(int view) override {
        if (node_) node_->view = view;
    }
    void set_intro_distance(double seconds) override {
        if (node_) node_->intro_distance = seconds;
    }
    void update(double dt) override {
        if (node_) node_->update(dt);
    }
    void mobile_details() override {
        if (node_) node_->mobile_details();
    }
    bool rain_emitting() const override { return node_ && node_->rain && node_->rain->emitting; }
    std::optional<Vec3> figure_root(int player) const override {
        // The sign is tested before the cast, because -1 turned into size_t would be a huge index.
        // With 22 athletes, 21 is the last index accepted.
        if (!node_ || player < 0 || size_t(player) >= node_->athletes.size()) return std::nullopt;
        const Node3D* root = node_->athletes[size_t(player)].root;
        if (!root) return std::nullopt;
        return root->global_position();
    }
    // Without a camera the point counts as behind it. A caller that asks this first therefore
    // never uses the default Vec2f that to_canvas returns in that case, which can't be told from a
    // real position.
    bool behind_camera(Vec3 point) const override { return !node_ || !node_->camera || node_->camera->is_behind(point); }
    Vec2f to_canvas(Vec3 point) const override {
        return node_ && node_->camera ? node_->camera->project_to_canvas(point) : Vec2f{};
    }
    void opening(double time, double dt) override {
        if (node_) node_->opening(time, dt);
    }
    void intro(double time, double dt) override {
        if (node_) node_->intro(time, dt);
    }
    void training_camera(int player) override {
        if (node_) node_->training_camera(player);
    }
    void celebrate() override {
        if (node_) node_->celebrate();
    }
    int scorer() const override { return node_ ? node_->joy.scorer : -1; }
    int goal_net_active() const override { return node_ ? node_->goal_net.active : 0; }
    void clear_goal_net() override {
        if (node_) node_->goal_net.clear();
    }
    // The substitute's own figure at once, in the replaced man's place and kit.
    void replace_actor(int index, int64_t person, int number) override {
        if (node_) FigureBuilder::replace_actor(node_->host(), index, person, number);
    }

  private:
    Main& root_;
    std::unique_ptr<Field> owned_;  // until attached
    Field* node_ = nullptr;
};

// The match audio node behind the flow's interface. The narrator holds the match sheets by
// reference: they live here for the match.
class NodeAudio final : public MatchAudio {
  public:
    explicit NodeAudio(Audio& a) : a_(a) {}
    void play(int tone) override { a_.play(tone); }
    void start_game(bool rainy, const std::array<std::string, 2>& names, const Squads2& squads,
                    int sponsor_round) override {
        // Copied before the call, and the member is what gets passed on: the caller's squads may
        // be gone after this returns, while the narrator goes on reading.
        sheets_ = squads;
        a_.start_game(rainy, names, sheets_, sponsor_round);
    }
    void resume_game(const Match& m, const std::array<std::string, 2>& names, const Squads2& squads,
                     int sponsor_round) override {
        sheets_ = squads;
        // This call takes the names as a vector and the sheets by address. The address is again
        // that of the member, for the same lifetime reason.
        a_.resume_game(m, std::vector<std::string>(names.begin(), names.end()), &sheets_, sponsor_round);
    }
    // Assigning into the member keeps its address, so the narrator's reference stays valid and
    // finds the new squads.
    void sheets_changed(const Squads2& squads) override { sheets_ = squads; }
    void action(const Match& m) override { a_.action(m); }
    void request(const std::string& key, int rank) override { a_.request(key, rank); }
    void crowd_rise() override { a_.crowd_rise(); }
    void outro() override { a_.outro(); }
    void ambient(bool on) override { a_.ambient(on); }
    void skip_goal() override { a_.skip_goal(); }
    bool live() const override { return a_.live; }
    bool enabled() const override { return a_.enabled; }
    void set_enabled(bool on) override { a_.enabled = on; }
    std::string first_read() const override { return a_.first_read; }
    void clear_first_read() override { a_.first_read.clear(); }
    int misses() const override { return a_.misses(); }

  private:
    Audio& a_;
    Squads2 sheets_;
};

MatchFields root_fields(Main& r) {
    // Filled by position, so the order must follow the declaration of MatchFields. Two neighbours
    // of one type, such as team_a and team_b, could be swapped without a compile error.
    return {r.team_a,      r.team_b,        r.venue,        r.format,     r.time_idx,   r.weather_idx,
            r.watch,       r.strip_choice,  r.drill,        r.mode,       r.local,      r.names,
            r.colors,      r.variants,      r.squad,        r.visitors,   r.match,      r.sponsor_round,
            r.summary,     r.subs,          r.used,         r.last_goal,  r.last_half,  r.shooting_view,
            r.shot_clock,  r.intro_left,    r.opening_ad,   r.clip,       r.clip_time,  r.kick_demo};
}

bool no_save_after(const std::string& id) {
    // These ids still count as handled; they only turn the answer of the action handler in plug()
    // from SAVE into NO_SAVE.
    return id == "start" || id == "retry" || id == "play_day";
}

}  // namespace

// The base is built before root_ is set, so root_fields reads the constructor's parameter and not
// the member.
RootFlow::RootFlow(Main& root) : MatchFlow(root_fields(root)), root_(root), kits_(std::make_unique<StripRules>()) {
    client_test = root.engine().platform().has_arg("--client-test");
    plug();
}

RootFlow::~RootFlow() {
    // These handles live in the base, whose members would otherwise be destroyed after voice_ and
    // kits_. Releasing them here lets their destructors run while this class is still whole.
    interval.reset();
    field.reset();
    timing.reset();
}

MatchAudio* RootFlow::sound() {
    if (!root_.audio_node) return nullptr;
    // The wrapper is kept while the root's audio node has the same address. Another node gets a
    // fresh wrapper with empty sheets, and pointers returned earlier become invalid, so callers
    // should ask again instead of keeping one.
    if (!voice_ || voice_node_ != root_.audio_node) {
        voice_ = std::make_unique<NodeAudio>(*root_.audio_node);
        voice_node_ = root_.audio_node;
    }
    return voice_.get();
}

std::unique_ptr<MatchField> RootFlow::make_field() {
    // The flow can thus run without a scene, which is why the hooks in plug() test field before
    // they use it.
    if (!root_.engine().window()) return nullptr;  // nothing to draw a scene into
    return std::make_unique<SceneField>(root_);
}

std::unique_ptr<MatchReplays> RootFlow::make_interval() {
    return make_match_replays(root_, client_test);
}

void RootFlow::plug() {
    // The lambdas below capture this, so the root may call them only while the flow is alive.
    Main& r = root_;
    r.begin = [this](const std::string& kind, int seat) { MatchFlow::begin(kind, seat); };
    r.silent_tap = [this](const std::string& id) { return MatchFlow::silent_tap(id); };
    r.actions.push_back([this](const std::string& id) {
        // NO says that the flow did not handle the id. Otherwise no_save_after decides between the
        // two kinds of handled tap.
        if (!match_tap(id)) return Main::Taken::NO;
        return no_save_after(id) ? Main::Taken::NO_SAVE : Main::Taken::SAVE;
    });
    r.match_tick = [this](double dt) { play_tick(dt); };
    r.match_frame = [this](double dt) { match_frame(dt); };
    r.load_frame = [this] { MatchFlow::load_frame(); };
    r.clip_frame = [this](double dt) { script_frame(dt); };
    r.controls_input = [this](const InputEvent& e) { touch.route(e); };
    r.clear_inputs = [this] { touch.clear_inputs(); };
    r.field_compact = [this] { return field && field->compact(); };
    r.show_field = [this](bool shown) {
        if (field) field->set_visible(shown);
    };
    // Resetting the handle runs the SceneField destructor, which clears root_.field and takes the
    // node out of the tree.
    r.drop_field = [this] { field.reset(); };
}

const std::string& RootFlow::current_screen() const {
    return root_.current_screen();
}
std::string RootFlow::hit(Vec2f pos) {
    return root_.ui ? root_.ui->hit(pos) : "";
}
void RootFlow::tap(const std::string& id) {
    root_.tap(id);
}
void RootFlow::back() {
    root_.back();
}
void RootFlow::hover(Vec2f pos) {
    if (root_.ui) root_.ui->mouse = pos;
}
bool RootFlow::key_held(int32_t key) const {
    return root_.engine().input_state().is_key_pressed(key);
}
void RootFlow::vibrate(int ms) {
    root_.engine().input_state().vibrate(ms);
}

void RootFlow::go(const std::string& where) {
    root_.go(where);
}
void RootFlow::toast(const std::string& text) {
    root_.toast(text);
}
void RootFlow::home() {
    root_.home();
}
Club& RootFlow::store() {
    return *root_.club;
}
const Club& RootFlow::store() const {
    return *root_.club;
}
const Platform& RootFlow::device() const {
    return root_.engine().platform();
}
int& RootFlow::selection() {
    return root_.selected;
}

int RootFlow::graphics_level() const {
    return root_.quality;
}
bool RootFlow::paced() const {
    return root_.paced_loading;
}
void RootFlow::arm_guard() {
    root_.startup->arm();
}
double RootFlow::intro_length(const std::string& kind) {
    return root_.startup->start_intro(*root_.d, kind, clip, OPENING);
}
bool RootFlow::intro_stalled(int64_t now_ms) {
    return root_.startup->stalled(now_ms);
}
void RootFlow::on_pitch(uint64_t frames) {
    root_.startup->on_pitch(static_cast<int64_t>(frames));
}
void RootFlow::enter_protected_start() {
    // The flag goes up first, so that the settings are applied with recovery already in force.
    root_.startup->recovering = true;
    root_.apply_settings();
}
std::string RootFlow::driver_name() const {
    return Graphics::driver(device());
}
std::string RootFlow::level_label() const {
    // The clamp keeps the table index valid whatever the root holds: -1 gives the first label, a
    // value past the end the last.
    const int level = std::clamp(root_.quality, 0, Graphics::LEVELS - 1);
    return std::string(Graphics::LABELS[static_cast<size_t>(level)]);
}

namespace {
LoadTarget load_target(MatchField& scene) {
    // The model path, compact flag and picture list are read now, so the scene must be prepared by
    // this point; an unprepared one would give an empty path and no pictures. The two callbacks
    // hold the scene by reference, and it has to live until the loader is done with the target.
    LoadTarget target;
    target.compact = scene.compact();
    target.model_path = scene.model_path();
    target.set_player_scene = [&scene](std::shared_ptr<void> model) { scene.set_player_scene(std::move(model)); };
    target.pictures = scene.pictures();
    target.hand_over = [&scene](const std::string& path, const RetainedResource& r) {
        // Only textures are passed on to the scene; a resource of another kind in the variant is
        // ignored.
        if (const auto* t = std::get_if<std::shared_ptr<Texture>>(&r)) scene.give_picture(path, *t);
    };
    return target;
}
}  // namespace

void RootFlow::loader_start(MatchField& scene, std::vector<LoadTask> tasks) {
    root_.loading->start(load_target(scene), std::move(tasks));
}
void RootFlow::take_prefetched(MatchField& scene) {
    if (root_.prefetch) root_.prefetch->hand_over(load_target(scene));
}
LoadStatus RootFlow::loader_tick(MatchField&) {
    // Any state other than READY or FAILED is reported as WORKING, so the flow goes on ticking.
    switch (root_.loading->tick()) {
        case MatchLoader::READY:
            return LoadStatus::READY;
        case MatchLoader::FAILED:
            return LoadStatus::FAILED;
        default:
            return LoadStatus::WORKING;
    }
}
void RootFlow::loader_clear() {
    root_.loading->clear();
}
std::string RootFlow::loader_title() const {
    return root_.loading->title();
}
std::string RootFlow::loader_pending() const {
    return root_.loading->pending;
}

std::unique_ptr<MatchTimer> RootFlow::make_timing(int64_t hud_baseline) {
    // The root gets the monitor before the handle is made, because RootTimer reaches it only
    // through root_.timing. The HUD baseline is stored at once, ahead of the first frame.
    root_.timing = std::make_unique<MatchTiming>();
    root_.timing->hud_start = hud_baseline;
    return std::make_unique<RootTimer>(root_);
}
void RootFlow::budget_reset() {
    root_.budget.reset(root_.viewport());
}
void RootFlow::budget_sample(int64_t now, bool can_upgrade) {
    root_.budget.sample(root_.viewport(), now, can_upgrade);
}
void RootFlow::budget_forget() {
    root_.budget.previous = 0;
}
int64_t RootFlow::hud_redraws() const {
    // Without a UI the count is 0, so a run with no interface still gets a usable number.
    return root_.ui ? root_.ui->hud_draws : 0;
}
const KitRules* RootFlow::kit_rules() const {
    return kits_.get();
}

void RootFlow::net_send_cmd(const Command& cmd) {
    // Outside a duel there is no link and the command is dropped silently. The next two methods
    // follow the same rule, so the flow can call them in local matches too.
    if (root_.net && root_.net->duel) root_.net->duel->send_cmd(cmd);
}
void RootFlow::net_send_action(const std::string& key, double power, Vec2 aim) {
    if (root_.net && root_.net->duel) root_.net->duel->send_action(key, power, aim);
}
void RootFlow::net_close() {
    if (root_.net && root_.net->duel) root_.net->duel->close();
}

void RootFlow::log(const std::string& line) {
    if (root_.log) {
        root_.log(line);
    } else {
        std::cout << line << std::endl;
    }
}
void RootFlow::quit(int code) {
    // The exit status is stored before the engine is told to quit, so it is already in place when
    // shutdown begins.
    root_.exit_status = code;
    root_.engine().quit();
}
uint64_t RootFlow::frames_drawn() const {
    return root_.engine().frames_drawn();
}
int64_t RootFlow::now_us() const {
    return root_.engine().ticks_usec();
}
void RootFlow::redraw() {
    if (root_.ui) root_.ui->request_redraw();
}
void RootFlow::clear_hits() {
    if (root_.ui) root_.ui->hits.clear();
}

}  // namespace zarvo
