// The match overlays on the real root, offscreen: the player markers through a stand-in
// camera, the compact live HUD's redraw policy with its tracking layer, the on-screen
// controls, the replay overlay, the substitution screen and the half-time show's screen.
// Each view is also written to the gallery.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "commentary/sound.h"
#include "shell/controls_overlay.h"
#include "shell/hud.h"
#include "shell/match_replays.h"
#include "shell/root_flow.h"
#include "shell_fixture.h"
#include "simulation/referee.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

// The pointer leads into the log itself, so it is good only until that vector is cleared, refilled
// or assigned again. Null means no entry of the kind, which callers must check before reading it.
const DrawEntry* first_of(const std::vector<DrawEntry>& log, const std::string& kind) {
    for (const DrawEntry& e : log)
        if (e.kind == kind) return &e;
    return nullptr;
}

int count(const std::vector<DrawEntry>& log, const std::string& kind) {
    int n = 0;
    for (const DrawEntry& e : log) n += e.kind == kind;
    return n;
}

bool has_text_part(const std::vector<DrawEntry>& log, const std::string& part) {
    for (const DrawEntry& e : log)
        if (e.kind == "text" && e.text.find(part) != std::string::npos) return true;
    return false;
}

// Keeps the order of the hit list, so comparing against a list of ids checks the order as well as
// the content.
std::vector<std::string> ids(const UI& ui) {
    std::vector<std::string> out;
    for (const Hit& h : ui.hits) out.push_back(h.id);
    return out;
}

// A scene whose figures stand where the test puts them and whose camera maps a scene point
// (x, y, z) to the canvas point (400 + x, 300 + z); points with x < −50 lie behind it.
struct StageField : MatchField {
    bool small = false;
    // Index of the player the scene reports as scorer; -1 stands for nobody.
    int celebrating = -1;
    std::map<int, Vec3> roots;
    void prepare(const FieldSetup&) override {}
    std::vector<LoadTask> plan(const Match&, int, const std::array<std::string, 2>&) override { return {}; }
    void build(const Match&, int, const std::array<std::string, 2>&) override {}
    bool compact() const override { return small; }
    std::string model_path() const override { return ""; }
    void set_player_scene(std::shared_ptr<void>) override {}
    void set_visible(bool) override {}
    void set_view(int) override {}
    void set_intro_distance(double) override {}
    void update(double) override {}
    void opening(double, double) override {}
    void intro(double, double) override {}
    void training_camera(int) override {}
    void mobile_details() override {}
    int scorer() const override { return celebrating; }
    int goal_net_active() const override { return 0; }
    void clear_goal_net() override {}
    bool rain_emitting() const override { return false; }
    void replace_actor(int, int64_t, int) override {}
    // A player the test has not placed has no figure, and the HUD must then leave out his marker.
    std::optional<Vec3> figure_root(int i) const override {
        auto it = roots.find(i);
        if (it == roots.end()) return std::nullopt;
        return it->second;
    }
    bool behind_camera(Vec3 p) const override { return p.x < -50; }
    // The y coordinate plays no part: (100, 0, 20) lands on (500, 320).
    Vec2f to_canvas(Vec3 p) const override { return {400 + p.x, 300 + p.z}; }
};

// The replays and half-time show, standing at whatever the test sets.
struct StageReplays : MatchReplays {
    // show answers active(), while replay answers both quick() and show_quick(). Nothing here
    // advances by itself, so a stage stays until the test changes it.
    bool show = false, replay = false;
    ReplayView state;
    bool active() const override { return show; }
    bool quick() const override { return replay; }
    bool short_hit() const override { return false; }
    void record(double) override {}
    void tick() override {}
    void finish() override {}
    void render(double) override {}
    bool show_quick(double) override { return replay; }
    void end_quick() override {}
    void goal_scene() override {}
    void record_pose() override {}
    ReplayView view() const override { return state; }
};

// A root on the match screen with an eleven-a-side match set up by hand, held still, with
// the stand-in scene and replays.
struct OverlayRun {
    ShellRun run{test_run()};
    // Both pointers are borrowed: root's flow owns the objects once the constructor has moved them
    // in. A test that replaces one of them must stop using the pointer.
    StageField* field = nullptr;
    StageReplays* replays = nullptr;
    Main& root() { return *run.root; }
    Match& m() { return *run.root->match; }
    OverlayRun() {
        // A constructor cannot use ASSERT, which returns a value-less result, so it just leaves.
        // Every test therefore checks run.ok() before it touches the root or these pointers.
        if (!run.ok()) return;
        Main& r = root();
        r.match = std::make_unique<Match>();
        r.match->setup(11, 180, 2, false, 0, false, 7);
        // Freeze at 0, no banner and no owner together give plain live play, the state from which
        // each test departs.
        r.match->freeze = 0;
        r.match->banner.clear();
        r.match->owner = -1;
        r.match->paused = true;  // nothing moves unless the test moves it
        r.mode = "quick";
        r.watch = false;
        r.names = {"Atlético Norte", "Deportivo Sur"};
        r.colors = {"2f6fd6", "d63a2f"};
        r.squad.assign(22, PlayerRecord{});
        r.visitors.assign(22, PlayerRecord{});
        // Values follow from the index so that expected texts can be worked out: place 12 has
        // shirt 13 and level 72. Places 0 and 11 are the keepers. The visitors get names only, so
        // a test that needs a shirt number sets it itself.
        for (int i = 0; i < 22; ++i) {
            r.squad[size_t(i)].name = "Local " + std::to_string(i);
            r.squad[size_t(i)].pos = i == 0 || i == 11 ? "POR" : "MED";
            r.squad[size_t(i)].shirt = i + 1;
            r.squad[size_t(i)].level = 60 + i;
            r.visitors[size_t(i)].name = "Visita " + std::to_string(i);
        }
        r.intro_left = 0;
        r.opening_ad = 0;
        (*r.cfg)[8] = 0;
        auto f = std::make_unique<StageField>();
        // The raw pointer has to be taken before the move, which leaves f empty.
        field = f.get();
        r.flow->field = std::move(f);
        auto rep = std::make_unique<StageReplays>();
        replays = rep.get();
        r.flow->interval = std::move(rep);
        r.go("match");
    }
    ~OverlayRun() {
        if (!run.ok()) return;
        root().flow->field.reset();
        root().flow->interval.reset();
    }
    std::vector<DrawEntry> draw() { return run.draw_logged(); }
    std::string picture(const std::string& name) {
        const std::string path = run.render(name);
        std::cout << "picture: " << path << std::endl;
        return path;
    }
};

// ---- Markers ----

TEST(Tracking, MarkersOverTheControlledPlayerAndTheNearestMate) {
    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    Match& m = o.m();
    const int a = m.active[0];
    // Everybody far from the ball but player 7 of side 0.
    for (size_t i = 0; i < m.players.size(); ++i) m.players[i].p = {40, 30};
    m.ball = {0, 0};
    // The mate must not be the controlled player himself, so player 6 steps in when 7 is the
    // active one.
    const int mate = a == 7 ? 6 : 7;
    m.players[size_t(mate)].p = {1, 1};
    m.players[size_t(a)].energy = 0.5;
    o.field->roots[a] = {0, 0, 0};  // its marked point projects to (400, 300)
    for (int i = 1; i < 11; ++i)
        if (i != a) o.field->roots[i] = {100, 0, 20};  // (500, 320)

    auto log = o.draw();
    const DrawEntry* tri = first_of(log, "polygon");
    ASSERT_TRUE(tri);
    // The tip sits on the projected point (400, 300); the base lies 14 above it and reaches 11 to
    // each side.
    EXPECT_EQ(tri->shape, (std::vector<float>{389, 286, 411, 286, 400, 300}));
    EXPECT_EQ(tri->rgba, UI::LIME.to_rgba8());
    bool bar = false, half = false;
    // The energy bar is 36 wide and centred on x = 400, so it starts at 382. Energy 0.5 covers 18
    // of the 36 in LIME, drawn over the full INK bar.
    for (const DrawEntry& e : log) {
        if (e.kind != "rect") continue;
        if (e.shape == std::vector<float>{382, 276, 36, 5} && e.rgba == UI::INK.to_rgba8()) bar = true;
        if (e.shape == std::vector<float>{382, 276, 18, 5} && e.rgba == UI::LIME.to_rgba8()) half = true;
    }
    EXPECT_TRUE(bar);
    EXPECT_TRUE(half);
    const DrawEntry* ring = first_of(log, "ring");
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->shape, (std::vector<float>{500, 320, 7}));
    o.picture("tracking_markers");

    // Each case changes one thing from the same starting state and says which of the two markers
    // must survive it.
    struct Case {
        const char* what;
        std::function<void()> set;
        bool triangle, mate_ring;
    };
    const std::vector<Case> cases = {
        {"ball at his feet", [&] { m.owner = a; }, true, false},
        {"penalty set up", [&] { m.penalty = true; }, true, false},
        {"nearest mate on the ground", [&] { m.players[size_t(mate)].down = 1; }, true, true},  // the next one
        {"mate behind the camera", [&] { o.field->roots[mate] = {-60, 0, 0}; }, true, false},
        {"player behind the camera", [&] { o.field->roots[a] = {-60, 0, 0}; }, false, true},
    };
    for (const Case& c : cases) {
        // A copy of the placed figures. Together with the resets at the end of the loop it undoes
        // the case, so no change carries over into the next one.
        const auto roots = o.field->roots;
        c.set();
        log = o.draw();
        EXPECT_EQ(first_of(log, "polygon") != nullptr, c.triangle) << c.what;
        EXPECT_EQ(first_of(log, "ring") != nullptr, c.mate_ring) << c.what;
        // The radar still has every player's dot and the ball.
        EXPECT_EQ(count(log, "disc"), 23) << c.what;
        o.field->roots = roots;
        m.owner = -1;
        m.penalty = false;
        m.players[size_t(mate)].down = 0;
    }
    // Without energy only the INK bar.
    m.players[size_t(a)].energy = 0;
    // The check on y = 276 limits the search to the row of the energy bar, since LIME is used for
    // other parts of the HUD too.
    log = o.draw();
    for (const DrawEntry& e : log)
        EXPECT_FALSE(e.kind == "rect" && e.rgba == UI::LIME.to_rgba8() && e.shape[1] == 276);
}

// ---- Redraw policy ----

TEST(LivePanel, CompactHudRedrawsOnlyOnChangeWhileTrackingRedrawsEveryFrame) {
    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    // Makes the scene answer compact(), which puts the HUD into the live panel mode with its
    // separate tracking layer.
    o.field->small = true;
    o.field->roots[o.m().active[0]] = {0, 0, 0};
    UI& ui = o.run.ui();
    o.run.frame();
    ASSERT_TRUE(ui.live_panel());
    EXPECT_TRUE(ui.tracking->is_visible());
    EXPECT_TRUE(ui.touch->is_visible());

    // The counters run on for the whole test, so every check compares against a value read just
    // before the step it measures.
    const int64_t hud0 = ui.hud_draws;
    const uint64_t track0 = ui.tracking->draw_count();
    for (int i = 0; i < 60; ++i) {
        o.m().ball.x += 0.1;  // play moves; nothing the HUD shows changes
        o.run.frame();
    }
    EXPECT_LE(ui.hud_draws - hud0, 1);
    EXPECT_EQ(ui.tracking->draw_count() - track0, 60u);

    // One change of minute: exactly one more draw.
    int64_t before = ui.hud_draws;
    // 45 minutes over 180 s is a quarter of a minute per second, so 4 s move the shown clock on by
    // exactly one minute.
    o.m().seconds += 4.0;  // 45 minutes over 180 s
    for (int i = 0; i < 10; ++i) o.run.frame();
    EXPECT_EQ(ui.hud_draws - before, 1);

    // A caption that starts showing redraws once too.
    before = ui.hud_draws;
    Audio& a = *o.root().audio_node;
    a.caption = "Qué manera de tocar";
    // Far enough ahead that the caption stays up through all ten frames. Its disappearance would
    // be a second change and a second draw.
    a.until = a.speak_clock + 100;
    for (int i = 0; i < 10; ++i) o.run.frame();
    EXPECT_EQ(ui.hud_draws - before, 1);

    // An emptied hit list redraws offline, so the pause button answers again.
    before = ui.hud_draws;
    // Drawing is what fills the hit list, so with an empty list a button on screen could not be
    // pressed until something else caused a redraw.
    ui.hits.clear();
    o.run.frame();
    o.run.frame();
    EXPECT_EQ(ui.hud_draws - before, 1);
    EXPECT_EQ(ids(ui), std::vector<std::string>{"pause"});

    // A stoppage: redrawn every frame, tracking layer hidden.
    o.m().freeze = 2;
    before = ui.hud_draws;
    for (int i = 0; i < 10; ++i) o.run.frame();
    EXPECT_EQ(ui.hud_draws - before, 10);
    EXPECT_FALSE(ui.tracking->is_visible());
    // The remembered state is dropped during a stoppage, so there is nothing old for live play to
    // be compared with when it resumes.
    EXPECT_FALSE(ui.panel_state.has_value());
    o.m().freeze = 0;

    // Online the HUD has no button: an empty hit list does not redraw it every frame.
    o.root().mode = "online";
    // This frame takes in the change of mode, so that the count below starts from a settled online
    // HUD.
    o.run.frame();
    before = ui.hud_draws;
    for (int i = 0; i < 60; ++i) o.run.frame();
    EXPECT_LE(ui.hud_draws - before, 1);
    o.picture("tracking_compact_online");
}

// ---- Controls overlay ----

TEST(ControlsOverlay, ButtonsLabelsAndMirroring) {
    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    ControlsOverlay& c = *o.run.ui().touch;
    std::vector<DrawEntry> log;
    // The overlay writes into this local vector, so the pointer is set back to null before the
    // test ends.
    c.draw_log = &log;
    // Only the rims are used, one per button, in the order they are drawn. This puts each centre
    // at the same index as its label.
    auto centres = [&] {
        std::vector<std::pair<float, float>> out;
        for (const DrawEntry& e : log)
            if (e.kind == "image" && e.text == "rim") out.push_back({e.shape[0] + e.shape[2] / 2, e.shape[1] + e.shape[3] / 2});
        return out;
    };
    auto labels = [&] {
        std::vector<std::string> out;
        for (const DrawEntry& e : log)
            if (e.kind == "text") out.push_back(e.text);
        return out;
    };
    // Having the ball at the controlled player's feet selects the attacking labels.
    o.m().owner = o.m().active[0];  // attacking
    o.run.frame();
    ASSERT_TRUE(c.is_visible());
    EXPECT_EQ(labels(), (std::vector<std::string>{"Pase", "Filtrar", "Tiro", "Correr", "Centro"}));
    auto at = centres();
    ASSERT_EQ(at.size(), 5u);
    // The four main buttons form a cross around (1096, 536): 105 up and down, 113 to the left and
    // right. "Centro" stands outside it.
    EXPECT_EQ(at[0], (std::pair<float, float>{1096, 641}));
    EXPECT_EQ(at[1], (std::pair<float, float>{983, 536}));
    EXPECT_EQ(at[2], (std::pair<float, float>{1096, 431}));
    EXPECT_EQ(at[3], (std::pair<float, float>{1209, 536}));
    EXPECT_EQ(at[4], (std::pair<float, float>{887, 567}));
    // The bottom button is lit with INK text though nobody touches it.
    const DrawEntry* pase = find_text(log, "Pase");
    ASSERT_TRUE(pase);
    EXPECT_EQ(pase->rgba, UI::INK.to_rgba8());
    EXPECT_EQ(find_text(log, "Tiro")->rgba, UI::WHITE.to_rgba8());
    o.picture("controls_attack");

    // Defending, "Izquierda", "Discreta": mirrored, the keeper button, alpha 0.48.
    log.clear();
    o.m().owner = -1;
    (*o.root().cfg)[3] = 1;
    (*o.root().cfg)[5] = 1;
    o.run.frame();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Cambio", "Cubrir", "Quitar", "Correr", "Portero", "Ayuda"}));
    at = centres();
    ASSERT_EQ(at.size(), 6u);
    // Mirroring changes x alone, to 1280 minus the old value: 1096 becomes 184 while y stays at
    // 641. In defence button 4 also sits higher, at y 455 instead of 567.
    EXPECT_EQ(at[0], (std::pair<float, float>{1280 - 1096, 641}));
    EXPECT_EQ(at[4], (std::pair<float, float>{1280 - 887, 455}));
    const DrawEntry* base = first_of(log, "image");
    ASSERT_TRUE(base);
    // The stick moves to the other side with the same rule: 1280 - 172 = 1108.
    EXPECT_EQ(base->shape[0] + base->shape[2] / 2, 1108);
    // The chosen transparency multiplies the disc's own: 0.6 times 0.48 gives an alpha of 0.288.
    EXPECT_EQ(base->rgba, UI::INK.with_alpha(0.6f * 0.48f).to_rgba8());
    o.picture("controls_defend_left");

    // A penalty hides button 5 for both sides, and the taker's button 4 too.
    log.clear();
    o.m().penalty = true;
    // Side 1 takes the penalty, so the player on side 0 defends it: "Portero" stays and only
    // "Ayuda" goes.
    o.m().pen_side = 1;
    o.run.frame();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Cambio", "Cubrir", "Quitar", "Correr", "Portero"}));
    (*o.root().cfg)[3] = 0;
    (*o.root().cfg)[5] = 0;
    o.m().penalty = false;
    c.draw_log = nullptr;
}

TEST(ControlsOverlay, ChargeArcsKnobAndRedrawOnlyOnChange) {
    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    ControlsOverlay& c = *o.run.ui().touch;
    TouchLayer& t = o.root().flow->touch;
    // The charge arc belongs to the attack alone, so the controlled player is given the ball
    // first.
    o.m().owner = o.m().active[0];
    o.run.frame();
    // Hold "Tiro": an arc of 54 degrees at once, radius 47 + 6.
    std::vector<DrawEntry> log;
    c.draw_log = &log;
    Finger f;
    f.button = 2;
    // The press starts now, so the arc already has its smallest sweep: 54 degrees, or 0.15 of a
    // full turn.
    f.start = o.root().flow->now_ms();
    t.fingers.push_back({0, f});
    c.sync(true, false);
    EXPECT_TRUE(c.redraw_pending());
    EXPECT_TRUE(c.charging->redraw_pending());
    // A frame of zero length draws what is pending without moving the game on.
    o.run.frame(0);
    const DrawEntry* arc = first_of(log, "arc");
    ASSERT_TRUE(arc);
    EXPECT_FLOAT_EQ(arc->shape[2], 53);
    EXPECT_NEAR(arc->shape[3], 54, 1e-3);
    EXPECT_EQ(arc->rgba, UI::RED.to_rgba8());
    // Held in defence: no arc.
    log.clear();
    o.m().owner = -1;
    // The finger is still down here; the loss of the ball by itself must remove the arc.
    o.run.frame(0);
    EXPECT_EQ(first_of(log, "arc"), nullptr);
    t.fingers.clear();

    // The knob follows the stick without a redraw; a second sync with no change asks none.
    c.sync(false, false);
    // Uses up the redraw caused by lifting the finger, so the checks after the next sync see only
    // the effect of the stick.
    o.run.frame(0);
    t.move = {1, 0};
    c.sync(false, false);
    EXPECT_FALSE(c.redraw_pending());
    EXPECT_FALSE(c.charging->redraw_pending());
    // A full push moves the knob 58 from the stick's centre at 172. The knob is moved by its
    // position, which is why neither layer has to draw again.
    EXPECT_FLOAT_EQ(c.knob->position.x, 172 + 58);
    EXPECT_FLOAT_EQ(c.knob->position.y, 549);
    // "Grande": knob 78.48 across, main buttons 102.46.
    (*o.root().cfg)[4] = 1;
    c.sync(false, false);
    EXPECT_TRUE(c.redraw_pending());
    // Both sizes are 1.09 times the normal ones: 78.48 is 72 enlarged, and 102.46 is 94, twice the
    // button radius of 47. The knob takes its size through its scale, the buttons through a
    // redraw.
    EXPECT_NEAR(c.knob->scale.x * ControlsOverlay::TEXTURE_SIZE, 78.48, 1e-3);
    log.clear();
    o.run.frame(0);
    int main_buttons = 0;
    for (const DrawEntry& e : log) {
        // The width limits pick out the four main buttons from the other discs, such as those of
        // the stick and the extra button.
        if (e.kind == "image" && e.text == "disk" && e.shape[2] < 150 && e.shape[2] > 90) {
            EXPECT_NEAR(e.shape[2], 102.46, 1e-3);
            ++main_buttons;
        }
    }
    EXPECT_EQ(main_buttons, 4);
    (*o.root().cfg)[4] = 0;
    t.move = {};
    c.draw_log = nullptr;
}

// ---- Replay overlay ----

TEST(ReplayOverlay, GoalCardAndProgress) {
    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    o.replays->replay = true;
    o.replays->state.angle = "SEGUIMIENTO";
    o.replays->state.progress = 0.25;
    // Side 1 makes the card name the visitors in capitals, and the score shown is the one stored
    // in the card, not that of the match.
    o.replays->state.current = ReplayCard{1, 37, "Visita 9", {1, 2}};
    auto log = o.draw();
    EXPECT_TRUE(find_text(log, "REPETICIÓN"));
    EXPECT_TRUE(find_text(log, "SEGUIMIENTO"));
    EXPECT_TRUE(find_text(log, "37′    /    DEPORTIVO SUR"));
    EXPECT_TRUE(find_text(log, "Visita 9"));
    EXPECT_TRUE(find_text(log, "1 – 2"));
    bool fill = false;
    for (const DrawEntry& e : log)
        if (e.kind == "rect" && e.rgba == UI::LIME.to_rgba8() && e.shape[2] == 320) fill = true;
    EXPECT_TRUE(fill);
    EXPECT_FALSE(has_text_part(log, "ATACAS"));
    // The radar draws players and ball as discs, so none at all means the live HUD is gone while
    // the replay runs.
    EXPECT_EQ(count(log, "disc"), 0);
    EXPECT_EQ(ids(o.run.ui()), (std::vector<std::string>{"pause", "skip_goal"}));
    EXPECT_FALSE(o.run.ui().touch->is_visible());
    o.picture("replay_overlay");
    // Online the replay can be neither paused nor skipped by one player, so the same overlay must
    // offer no buttons.
    o.root().mode = "online";
    o.draw();
    EXPECT_TRUE(o.run.ui().hits.empty());
}

// ---- Layout of the whole HUD ----

// One thing the HUD or the controls overlay draws, as the player sees it: a box with what
// lies inside it, a free-standing text or picture, or a round control.
struct Element {
    std::string name;
    Rect r;
    bool round = false;  // r is then the circle's bounding square
    // Only a box can hold other things; pictures from the HUD log are not boxes, so whatever lies
    // over one is still judged by itself.
    bool box = false;
};

// The half pixel of tolerance works outward, so rounding at a shared edge does not push a part out
// of its box.
bool inside(const Rect& a, const Rect& b) {  // a within b, edges shared
    constexpr float E = 0.5f;
    return a.x >= b.x - E && a.y >= b.y - E && a.x + a.w <= b.x + b.w + E && a.y + a.h <= b.y + b.h + E;
}
bool same(const Rect& a, const Rect& b) {
    return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f && std::fabs(a.w - b.w) < 0.5f &&
           std::fabs(a.h - b.h) < 0.5f;
}
// Two circles overlap when their centres are closer than the sum of the radii, and two boxes when
// they share more than half a pixel on both axes. Boxes spanning x 0 to 10 and 10 to 20 share
// nothing and pass.
bool overlap(const Element& a, const Element& b) {
    constexpr float E = 0.5f;  // touching edges are no overlap
    if (a.round && b.round) {
        const float dx = (a.r.x + a.r.w / 2) - (b.r.x + b.r.w / 2), dy = (a.r.y + a.r.h / 2) - (b.r.y + b.r.h / 2);
        return std::sqrt(dx * dx + dy * dy) < a.r.w / 2 + b.r.w / 2 - E;
    }
    if (a.round || b.round) {
        const Element& c = a.round ? a : b;
        const Rect& q = a.round ? b.r : a.r;
        const float cx = c.r.x + c.r.w / 2, cy = c.r.y + c.r.h / 2;
        // The point of the box nearest to the circle's centre. If the centre lies inside the box
        // this is the centre itself, the distance is 0 and the two overlap.
        const float nx = std::clamp(cx, q.x, q.x + q.w), ny = std::clamp(cy, q.y, q.y + q.h);
        return std::hypot(cx - nx, cy - ny) < c.r.w / 2 - E;
    }
    return std::min(a.r.x + a.r.w, b.r.x + b.r.w) - std::max(a.r.x, b.r.x) > E &&
           std::min(a.r.y + a.r.h, b.r.y + b.r.h) - std::max(a.r.y, b.r.y) > E;
}

// The elements of a draw: boxes and pictures not inside another box (a full-screen dimming
// is the backdrop, not a box); texts that stand inside no box, at their measured extent; the
// controls' discs inside their rims. Each is named by its first text, else by its picture.
std::vector<Element> elements(const UI& ui, const std::vector<DrawEntry>& hud, const std::vector<DrawEntry>& touch) {
    std::vector<Element> all;
    std::vector<size_t> order;  // where each of `all` and `texts` stands in the drawing
    std::vector<std::pair<Rect, std::string>> texts;
    std::vector<size_t> text_order;
    // Takes the entry's y as the baseline: the extent begins 0.75 of the size above it and ends
    // 0.2 below. Size 20 at y = 100 covers 85 to 104. Centred and right-aligned texts are first
    // shifted within their given width.
    auto text_rect = [&](const DrawEntry& e) {
        const Font& f = e.face == 0 ? ui.font : e.face == 1 ? ui.bold : ui.italic;
        // Without a usable font the width is estimated at 0.6 of the size per byte, so an accented
        // letter in UTF-8 counts twice.
        const float w = f.valid() ? f.measure(e.text, e.size) : 0.6f * e.size * float(e.text.size());
        float x = e.shape[0];
        if (e.width > 0 && e.align == 1) x += (e.width - w) / 2;
        if (e.width > 0 && e.align == 2) x += e.width - w;
        return Rect{x, e.shape[1] - 0.75f * e.size, w, 0.95f * e.size};
    };
    // Counts on through both logs, which places everything from the controls overlay after
    // everything from the HUD.
    size_t at = 0;
    for (const auto* log : {&hud, &touch}) {
        for (const DrawEntry& e : *log) {
            ++at;
            if (e.kind == "box" || e.kind == "rect" || e.kind == "image") {
                const Rect r{e.shape[0], e.shape[1], e.shape[2], e.shape[3]};
                if (r.w >= 1280 && r.h >= 720) continue;
                // Whatever box, rect or image the controls overlay draws is treated as a circle
                // that may hold others.
                const bool round = log == &touch;
                all.push_back({e.kind == "image" ? e.text : "", r, round, round || e.kind != "image"});
                order.push_back(at);
            } else if (e.kind == "text" && !e.text.empty()) {
                texts.push_back({text_rect(e), e.text});
                text_order.push_back(at);
            }
        }
    }
    std::vector<Element> out;
    for (size_t i = 0; i < all.size(); ++i) {
        // An entry inside a larger box is part of it and is dropped. Two with the same rectangle
        // are both kept, since each would otherwise remove the other and neither would be checked.
        bool part = false;
        for (size_t j = 0; j < all.size() && !part; ++j)
            part = j != i && all[j].box && inside(all[i].r, all[j].r) && !same(all[i].r, all[j].r);
        if (part) continue;
        Element e = all[i];
        for (size_t k = 0; k < texts.size(); ++k) {
            // Only a text drawn after the box can name it; one drawn earlier would lie beneath it.
            // The first that fits wins.
            if (text_order[k] > order[i] && inside(texts[k].first, e.r)) {
                e.name = texts[k].second;
                break;
            }
        }
        if (e.name.empty()) e.name = "box";
        out.push_back(e);
    }
    // Tested against every box, including those dropped as parts, so a text in a nested box is not
    // reported as standing free.
    for (const auto& [r, t] : texts) {
        bool held = false;
        for (const Element& e : all) held |= e.box && inside(r, e.r);
        if (!held) out.push_back({t, r, false, false});
    }
    return out;
}

TEST(HudLayout, NoTwoThingsTheHudDrawsOverlapInAnyState) {
    // Where a box is drawn over another on purpose: the first-time prompt over the drill's
    // goal, in the same place.
    const std::vector<std::pair<std::string, std::string>> layered = {{"Al primer toque", "Pases   "}};
    struct State {
        std::string name;
        std::function<void(OverlayRun&)> set;
        std::vector<std::string> shown;  // texts that must be drawn, so the state is the one meant
    };
    // Puts up a caption long enough to strain the layout and keeps it there for 100 s of the
    // speaking clock, well past the draws of one state.
    auto caption = [](OverlayRun& o, bool sponsored) {
        Audio& audio = *o.root().audio_node;
        audio.caption = "Este partido llega gracias a Teluvia, fibra hasta tu casa.";  // the bank's longest
        audio.until = audio.speak_clock + 100;
        audio.enabled = audio.narrate = true;
        audio.sponsored = sponsored;
    };
    BookingRecord booking;
    booking.id = 14;
    booking.gesture = Rules::CHEST;
    booking.draw = 0.83;
    booking.span = 2.48;
    booking.length = 5.88;
    booking.mode = Rules::SECOND_YELLOW;
    const std::vector<State> states = {
        {"live",
         [&](OverlayRun& o) {
             o.root().opening_ad = 2.4;  // the opening banner over the first seconds
             caption(o, true);
             // The visitors are set up without shirt numbers, so the carrier needs one here. Match
             // index 12 is visitor 1, as the second side begins at 11.
             o.root().visitors[1].shirt = 2;
             o.m().owner = 12;  // a visitor with a shirt number carries: both name cards
         },
         {"PRESENTA", "ATACAS  →"}},
        {"online",
         [&](OverlayRun& o) {
             o.root().mode = "online";
             o.root().opening_ad = 2.4;
             caption(o, true);
         },
         {"PRESENTA", "EN LÍNEA   /   1"}},
        {"watched",
         [&](OverlayRun& o) {
             o.root().watch = true;
             caption(o, false);
             o.m().owner = 3;
         },
         {"IA vs. IA    /    Profesional"}},
        {"first_time_prompt",
         [&](OverlayRun& o) {
             caption(o, false);
             o.m().receiver = o.m().active[0];
         },
         {"Al primer toque"}},
        {"drill",
         [&](OverlayRun& o) {
             o.root().mode = "drill";
             o.root().drill = 0;
             o.m().done_pass = 2;
             caption(o, false);
             // The controlled player is about to receive during the drill, which brings the prompt
             // up over the drill's goal: the one pair listed in layered.
             o.m().receiver = o.m().active[0];
         },
         {"Pases   2 / 5", "Al primer toque"}},
        {"penalty",
         [&](OverlayRun& o) {
             caption(o, false);
             o.m().penalty = true;
             o.m().pen_side = 0;
         },
         {"Penal   ·   Apunta y tira"}},
        {"booking",
         [&](OverlayRun& o) {
             caption(o, false);
             o.m().booking = booking;
             // Leaves 3.88 of the scene's 5.88, which puts it 2.0 in. That is after draw at 0.83
             // and before 3.31, where draw and span add up.
             o.m().freeze = booking.length - 2.0;
         },
         {"TIRO LIBRE   /   SEGUNDA AMARILLA"}},
        {"goal_scene",
         [&](OverlayRun& o) {
             caption(o, false);
             o.m().score = {1, 0};
             o.m().freeze = 5;
             o.m().banner = "¡GOL!";
             o.m().last = 9;
             // The same player as last, so the scene and the match agree on who scored.
             o.field->celebrating = 9;
         },
         {"¡GOL!    /    ATLÉTICO NORTE"}},
        {"replay",
         [&](OverlayRun& o) {
             o.replays->replay = true;
             o.replays->state.angle = "SEGUIMIENTO";
             o.replays->state.progress = 0.4;
             o.replays->state.current = ReplayCard{1, 37, "Visita 9", {1, 2}};
         },
         {"REPETICIÓN"}},
        {"half_time",
         [&](OverlayRun& o) {
             o.replays->show = true;
             o.m().interval_left = 22.85;
             o.replays->state.stage = "start";
             o.replays->state.clips = 1;
             o.replays->state.possession = 55;
         },
         {"AL DESCANSO"}},
        {"half_time_replay",
         [&](OverlayRun& o) {
             o.replays->show = true;
             o.m().interval_left = 17.85;
             ReplayView& v = o.replays->state;
             o.m().score = {1, 0};
             v.stage = "replay";
             v.slot = 0;
             v.clips = 1;
             v.progress = 0.3;
             v.angle = "TRIBUNA";
             v.current = ReplayCard{0, 12, "Local 9", {1, 0}};
             v.comment = "ht_tied";
         },
         {"LA JUGADA", "REPETICIÓN    /    01   DE   01"}},
        {"half_time_count",
         [&](OverlayRun& o) {
             o.replays->show = true;
             o.m().interval_left = 2.5;
             ReplayView& v = o.replays->state;
             v.stage = "count";
             v.count = 3;
             v.progress = 0.5;
         },
         {"3"}},
    };
    for (const State& st : states) {
        SCOPED_TRACE(st.name);
        // A fresh root for every state, so nothing set for one can show up in the next.
        OverlayRun o;
        ASSERT_TRUE(o.run.ok());
        st.set(o);
        o.draw();  // the controls overlay takes the state of this draw
        std::vector<DrawEntry> touch;
        ControlsOverlay& c = *o.run.ui().touch;
        c.draw_log = &touch;
        // The controls draw only on a change, and nothing changes between the two draws. Without
        // this request the log would stay empty and no button would be checked.
        c.request_redraw();
        const auto hud = o.draw();
        c.draw_log = nullptr;
        // A hidden overlay is not seen by the player, so what it may have logged must not count as
        // an overlap.
        if (!c.is_visible()) touch.clear();
        for (const std::string& t : st.shown) EXPECT_TRUE(find_text(hud, t)) << t;
        const std::vector<Element> found = elements(o.run.ui(), hud, touch);
        // Starting j after i compares each pair once and no element with itself.
        for (size_t i = 0; i < found.size(); ++i) {
            for (size_t j = i + 1; j < found.size(); ++j) {
                const Element &a = found[i], &b = found[j];
                if (!overlap(a, b)) continue;
                // Either of the two may come first in the list, so the permitted pair is tried
                // both ways round. Names are compared by their beginnings because the drill's text
                // goes on with its count.
                bool meant = false;
                for (const auto& [over, under] : layered)
                    meant |= (a.name.starts_with(over) && b.name.starts_with(under)) ||
                             (b.name.starts_with(over) && a.name.starts_with(under));
                EXPECT_TRUE(meant) << "\"" << a.name << "\" (" << a.r.x << ", " << a.r.y << ", " << a.r.w << ", "
                                   << a.r.h << ") overlaps \"" << b.name << "\" (" << b.r.x << ", " << b.r.y << ", "
                                   << b.r.w << ", " << b.r.h << ")";
            }
        }
        o.picture("hud_layout_" + st.name);
    }
}

// ---- Substitution screen ----

TEST(Lineup, RowsHintAndIds) {
    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    o.root().subs = 2;
    // Marks player 12 as already taken off, which adds "Salió" to his row on the bench.
    o.root().used = {12};
    o.root().go("lineup");
    o.root().selected = 3;
    auto log = o.draw();
    // The selected place is the primary row.
    int rows_seen = 0;
    for (const DrawEntry& e : log) {
        // x = 54 is the left edge of the pitch column. With rows of 43 from y = 190, place 3 lies
        // at 319 and place 4 at 362.
        if (e.kind != "box" || e.shape[0] != 54) continue;
        if (e.shape[1] == 190 + 43 * 3) {
            EXPECT_EQ(e.rgba, UI::LIME.to_rgba8());
            ++rows_seen;
        } else if (e.shape[1] == 190 + 43 * 4) {
            EXPECT_EQ(e.rgba, UI::CARD.to_rgba8());
            ++rows_seen;
        }
    }
    // Both rows must have been met; otherwise the colour checks inside the loop might never have
    // run.
    EXPECT_EQ(rows_seen, 2);
    EXPECT_TRUE(has_text_part(log, "Cambios disponibles  3"));
    const auto hit_ids = ids(o.run.ui());
    auto has = [&](const std::string& id) { return std::find(hit_ids.begin(), hit_ids.end(), id) != hit_ids.end(); };
    for (int p = 0; p < 11; ++p) EXPECT_TRUE(has("sub" + std::to_string(p)));
    for (int p = 11; p < 22; ++p) EXPECT_TRUE(has("sub" + std::to_string(p)));
    EXPECT_TRUE(has("pause"));
    // Shirt 13 and level 72 come from index 12 as OverlayRun fills the squad; index 3 likewise
    // gives 4 and 63.
    EXPECT_TRUE(find_text(log, "13    MED    Local 12     ·     72   ·   Salió"));
    EXPECT_TRUE(find_text(log, "4    MED    Local 3     ·     63"));
    // Rows of 43 for a bench of eleven, each button 3 shorter.
    for (const Hit& h : o.run.ui().hits) {
        if (h.id == "sub11") {
            EXPECT_FLOAT_EQ(h.rect.h, 40);
        }
    }
    o.picture("lineup");
    // Heights by column length; a five-a-side side lists five pitch rows.
    EXPECT_FLOAT_EQ(Hud::lineup_row_height(11), 43);
    EXPECT_FLOAT_EQ(Hud::lineup_row_height(15), 33);
    // 26 players less the 11 places before the bench make a bench of 15, for which the row height
    // falls to 33 and each button to 30.
    o.root().squad.resize(26, o.root().squad.back());
    o.m().setup(5, 180, 2, false, 0, false, 7);
    o.draw();
    int pitch = 0, bench = 0;
    for (const Hit& h : o.run.ui().hits) {
        if (h.id.rfind("sub", 0) != 0) continue;
        const int place = std::stoi(h.id.substr(3));
        // In a five-a-side match places 5 to 10 are neither on the pitch nor on the bench. The
        // bench still starts at 11, so these must not appear as rows.
        EXPECT_TRUE(place < 5 || place >= 11) << h.id;
        if (place < 5) ++pitch;
        if (place >= 11) {
            ++bench;
            EXPECT_FLOAT_EQ(h.rect.h, 30);
        }
    }
    EXPECT_EQ(pitch, 5);
    EXPECT_EQ(bench, 15);
}

// ---- Half-time show ----

TEST(HalfTimeHud, StagesOfAShowWithTwoGoals) {
    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    Match& m = o.m();
    m.score = {1, 1};
    m.stats[0].shots = 6;
    m.stats[1].shots = 2;
    o.replays->show = true;
    ReplayView& v = o.replays->state;
    v.clips = 2;
    // The value is side 0's share in percent; the other side is shown with the remainder, 100 - 63
    // = 37.
    v.possession = 63;

    // t = 0: the board.
    m.interval_left = 22.85;
    v.stage = "start";
    v.comment = "";
    auto log = o.draw();
    EXPECT_TRUE(find_text(log, "Se reanuda en   23 s"));
    EXPECT_TRUE(find_text(log, "PRIMER TIEMPO    /    45′"));
    EXPECT_TRUE(find_text(log, "A continuación   /   Repetición de los goles"));
    EXPECT_TRUE(find_text(log, "63 %"));
    EXPECT_TRUE(find_text(log, "37 %"));
    EXPECT_TRUE(find_text(log, "AL DESCANSO"));
    EXPECT_TRUE(find_text(log, "El partido se reanudará en breve."));
    EXPECT_EQ(ids(o.run.ui()), (std::vector<std::string>{"pause", "second_half"}));
    EXPECT_FALSE(o.run.ui().touch->is_visible());
    // Shots 6 and 2: fills of 148.5 and 49.5, growing outward from the middle.
    int fills = 0;
    // Each bar is 198 long and filled by the side's share of both: 6 of 8 shots give 148.5, 2 of 8
    // give 49.5. The left fill ends at x = 462 and the right one begins at 818. Both lengths are
    // exact in binary, so they can be compared with ==.
    for (const DrawEntry& e : log) {
        if (e.kind != "rect") continue;
        if (e.shape[2] == 148.5f && e.shape[0] + e.shape[2] == 240 + 24 + 198) ++fills;
        if (e.shape[2] == 49.5f && e.shape[0] == 240 + 800 - 24 - 198) ++fills;
    }
    EXPECT_EQ(fills, 2);
    o.picture("half_time_start");

    // t = 5: the first goal.
    m.interval_left = 17.85;
    v.stage = "replay";
    // Slots count from 0, so slot 0 of two clips reads "01 DE 02".
    v.slot = 0;
    v.progress = 0.02;
    v.angle = "TRIBUNA";
    v.current = ReplayCard{0, 12, "Local 9", {1, 0}};
    v.comment = "ht_tied";
    log = o.draw();
    EXPECT_TRUE(find_text(log, "REPETICIÓN    /    01   DE   02"));
    EXPECT_TRUE(find_text(log, "GOL   /   12′     ATLÉTICO NORTE"));
    EXPECT_TRUE(find_text(log, "1 - 0"));
    EXPECT_TRUE(find_text(log, "LA JUGADA"));
    EXPECT_TRUE(find_text(log, "TRIBUNA"));
    EXPECT_TRUE(find_text(log, "Empate al descanso."));  // the bank entry's first line
    o.picture("half_time_replay");

    // A slot without a clip: the board, "Segundo tiempo", the fallback line.
    v.current.reset();
    // The stage is still "replay", but with no card to show the HUD has to fall back to the board.
    // The empty comment likewise calls for the standard line.
    v.comment = "";
    log = o.draw();
    EXPECT_TRUE(find_text(log, "PRIMER TIEMPO    /    45′"));
    EXPECT_TRUE(find_text(log, "A continuación   /   Segundo tiempo"));
    EXPECT_TRUE(find_text(log, "AL DESCANSO"));

    // 2.5 s left: the dial, half way through the second, no buttons.
    m.interval_left = 2.5;
    v.stage = "count";
    v.count = 3;
    v.progress = 0.5;
    log = o.draw();
    const DrawEntry* dial = first_of(log, "disc");
    ASSERT_TRUE(dial);
    // The radius shrinks from 95 to 85 within each second, quickly at first: at half way 95 - 10 ×
    // (1 - 0.5³) = 86.25, not the 90 of an even pace.
    EXPECT_FLOAT_EQ(dial->shape[2], 86.25f);
    const DrawEntry* arc = first_of(log, "arc");
    ASSERT_TRUE(arc);
    // Half the second gone is half a turn, which is π.
    EXPECT_NEAR(arc->shape[4], M_PI, 1e-5);
    EXPECT_TRUE(find_text(log, "3"));
    EXPECT_TRUE(find_text(log, "Saca Deportivo Sur"));
    EXPECT_TRUE(o.run.ui().hits.empty());
    o.picture("half_time_count");
}

TEST(HalfTimeHud, HintsOnlineAndEmptyBars) {
    // Builds a view with nothing but a stage and a number of clips, the two values the hint is
    // tested on. No root is needed for it.
    auto hint = [](const char* stage, int clips) {
        ReplayView v;
        v.stage = stage;
        v.clips = clips;
        return Hud::half_time_hint(v);
    };
    EXPECT_EQ(hint("start", 0), "A continuación   /   Análisis del primer tiempo");
    EXPECT_EQ(hint("start", 1), "A continuación   /   Repetición del gol");
    EXPECT_EQ(hint("analysis", 2), "A continuación   /   Segundo tiempo");
    // The two ends of the dial's range, at the start and at the end of a second.
    EXPECT_DOUBLE_EQ(Hud::dial_radius(0), 95);
    EXPECT_DOUBLE_EQ(Hud::dial_radius(1), 85);

    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    o.root().mode = "online";
    o.replays->show = true;
    o.replays->state.stage = "analysis";
    o.replays->state.comment = "";
    o.m().interval_left = 6;
    auto log = o.draw();
    EXPECT_TRUE(find_text(log, "EN LÍNEA"));
    EXPECT_TRUE(find_text(log, "ANÁLISIS"));
    EXPECT_TRUE(o.run.ui().hits.empty());
    const DrawEntry* line = find_text(log, "El partido se reanudará en breve.");
    ASSERT_TRUE(line);
    // The width given to the line in this state, where no button is drawn.
    EXPECT_FLOAT_EQ(line->width, 1206);
    // Both values 0: the tracks only, no fill.
    for (const DrawEntry& e : log)
        EXPECT_FALSE(e.kind == "rect" && e.shape[3] == 6 && e.rgba == Color::hex("2f6fd6").to_rgba8() &&
                     e.shape[1] > 300);
    o.picture("half_time_online");
}

// The game's own replays behind the port: a goalless show read end to end by the HUD.
TEST(HalfTimeHud, ReadsTheGameShow) {
    OverlayRun o;
    ASSERT_TRUE(o.run.ok());
    Main& r = o.root();
    r.flow->interval = make_match_replays(r, false);
    o.replays = nullptr;
    Match& m = o.m();
    // Possession is kept as an amount per side, and the show turns it into a share: 30 of 40 is 75
    // %.
    m.stats[0].possession = 30;
    m.stats[1].possession = 10;
    m.interval_left = m.interval_length();
    EXPECT_NEAR(m.interval_left, 13.55, 1e-9);
    // The show works out its stage from the time left when it is ticked. It has to be ticked after
    // every change of interval_left and before the draw, or the HUD would read the previous stage.
    r.flow->interval->tick();
    auto log = o.draw();
    EXPECT_TRUE(find_text(log, "Se reanuda en   14 s"));
    EXPECT_TRUE(find_text(log, "A continuación   /   Análisis del primer tiempo"));
    EXPECT_TRUE(find_text(log, "75 %"));
    EXPECT_TRUE(find_text(log, "25 %"));
    EXPECT_FALSE(has_text_part(log, "REPETICIÓN"));
    m.interval_left = 2.5;
    r.flow->interval->tick();
    log = o.draw();
    const DrawEntry* dial = first_of(log, "disc");
    ASSERT_TRUE(dial);
    EXPECT_FLOAT_EQ(dial->shape[2], 86.25f);
    EXPECT_TRUE(find_text(log, "3"));
    EXPECT_TRUE(o.run.ui().hits.empty());
    // Destroys the show while the root it was made from still exists. The reset in the destructor
    // of OverlayRun then finds nothing left to do.
    r.flow->interval.reset();
}

}  // namespace
