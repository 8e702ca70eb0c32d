// The player studio and the kit viewer on the real root, with the 3D studio view stood in
// by a recording double: the dispatcher's ids, the figures each screen asks for, the
// appearance editor and its saves, and the two overlays' draw logs.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "club/football_data.h"
#include "figures/strips.h"
#include "shell/root_flow.h"
#include "shell/studio.h"
#include "shell_fixture.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

// What the stood-in studio views were asked, across rebuilds.
struct StudioLog {
    struct Build {
        std::string kit;
        int64_t id;
        int number;
        int club;
    };
    struct Dress {
        int team, variant;
        bool keeper;
        int64_t id;
        int number;
    };
    struct Shot {
        float fov;
        Vec3 eye, target;
    };
    std::vector<Build> builds;
    std::vector<Dress> dressed;
    std::vector<std::pair<double, bool>> turns;  // target facing, at once
    std::vector<AppearanceProfile> applied;
    std::vector<Shot> shots;
    int ticks = 0;
    int alive = 0;
    bool visible = true;
};

class FakeStudio final : public StudioField {
  public:
    FakeStudio(StudioLog& log, StudioSetup setup) : log_(log), setup_(std::move(setup)) { ++log_.alive; }
    ~FakeStudio() override { --log_.alive; }
    Node* node() override { return &node_; }
    void build(const Match& m, const std::string& kit, int64_t id, int number) override {
        log_.builds.push_back({kit, id, number, m.club_ids[0]});
        auto it = setup_.appearances.find(id);
        profile_ = Identity::profile(id, it == setup_.appearances.end() ? AppearancePrefs{} : it->second);
    }
    void dress(int team, int variant, bool keeper, const PlayerRecord& p, int number) override {
        log_.dressed.push_back({team, variant, keeper, p.id, number});
    }
    void tick(double) override { ++log_.ticks; }
    void turn_to(double yaw, bool at_once) override {
        yaw_ = yaw;
        log_.turns.push_back({yaw, at_once});
    }
    double yaw_target() const override { return yaw_; }
    int mood() const override { return mood_; }
    void set_mood(int m) override { mood_ = m; }
    bool zoom() const override { return zoom_; }
    void set_zoom(bool on) override { zoom_ = on; }
    bool fest() const override { return fest_; }
    int preview_index() const override { return preview_; }
    void preview_goal() override {
        fest_ = true;
        preview_ = preview_ % 8 + 1;
    }
    void stop_preview() override { fest_ = false; }
    std::string celebration() const override { return fest_ ? "El avión" : ""; }
    std::optional<AppearanceProfile> profile() const override { return profile_; }
    void apply_appearance(const AppearanceProfile& p) override {
        profile_ = p;
        log_.applied.push_back(p);
    }
    double height_scale() const override { return 1.02; }
    void place_camera(float fov, Vec3 eye, Vec3 target) override { log_.shots.push_back({fov, eye, target}); }
    void set_visible(bool shown) override { log_.visible = shown; }

  private:
    StudioLog& log_;
    StudioSetup setup_;
    Node node_{"Studio"};
    double yaw_ = 0.28;
    int mood_ = 0;
    bool zoom_ = false, fest_ = false;
    int preview_ = 0;
    std::optional<AppearanceProfile> profile_;
};

struct StudioRun : ShellRun {
    explicit StudioRun(FixedPlatform p = test_run()) : ShellRun(std::move(p)) {
        if (!ok()) return;
        root->studio->make_view = [this](const StudioSetup& s) { return std::make_unique<FakeStudio>(log, s); };
    }
    Studio& studio() { return *root->studio; }
    StudioLog log;
};

// The first team of the national teams with official kits, and a fictional club without.
int kit_team() {
    for (int id : Atlas::groups(1))
        if (Strips::outfits(id)) return id;
    return -1;
}

bool has_hit(const UI& ui, const std::string& id) {
    for (const Hit& h : ui.hits)
        if (h.id == id) return true;
    return false;
}

// The text drawn right after `caption` (a value under its caption).
std::string text_after(const std::vector<DrawEntry>& log, const std::string& caption, size_t skip = 0) {
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].kind == "text" && log[i].text == caption) {
            size_t seen = 0;
            for (size_t j = i + 1; j < log.size(); ++j) {
                if (log[j].kind != "text") continue;
                if (seen++ == skip) return log[j].text;
            }
        }
    }
    return "";
}

TEST(PlayerStudio, BrowsesTheSquadWrappingAndBuildsEachFigure) {
    StudioRun run;
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.go("club");
    root.selected = 3;
    root.tap("portrait");
    EXPECT_EQ(root.current_screen(), "portrait");
    EXPECT_EQ(root.portrait_index, 3);
    ASSERT_EQ(run.log.builds.size(), 1u);
    const PlayerRecord& p3 = root.d->team[3];
    EXPECT_EQ(run.log.builds[0].id, p3.id);
    EXPECT_EQ(run.log.builds[0].number, 4);  // the squad place, not a stored number
    EXPECT_EQ(run.log.builds[0].kit, root.club->color_of(root.d->club));
    EXPECT_EQ(run.log.builds[0].club, root.d->club);
    EXPECT_EQ(root.field, run.studio().view()->node());

    // From place 0 backwards to the last place, then forwards past it to the first; the
    // keeper at place 0 in the keeper kit.
    struct Step {
        int from;
        const char* id;
        int lands;
    };
    for (const Step s : {Step{0, "prev_portrait", 21}, Step{21, "next_portrait", 0}, Step{5, "next_portrait", 6}}) {
        root.portrait_index = s.from;
        root.tap(s.id);
        EXPECT_EQ(root.portrait_index, s.lands) << s.id;
        EXPECT_EQ(root.current_screen(), "portrait");
        EXPECT_EQ(run.log.builds.back().number, s.lands + 1);
    }
    EXPECT_EQ(run.log.alive, 1);  // each new figure replaced the view before
    root.portrait_index = 1;
    root.tap("prev_portrait");
    ASSERT_EQ(root.d->team[0].pos, "POR");
    EXPECT_EQ(run.log.builds.back().kit, Studio::KEEPER);
    EXPECT_TRUE(run.log.dressed.back().keeper);
    EXPECT_EQ(run.log.dressed.back().variant, 0);

    // The overlay of place 0.
    auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "JUGADOR    01   /   22"));
    EXPECT_TRUE(find_text(log, "TITULAR"));
    EXPECT_EQ(text_after(log, "DORSAL"), "1");  // the place + 1
    EXPECT_EQ(text_after(log, "NIVEL"), std::to_string(root.d->team[0].level));
    EXPECT_TRUE(find_text(log, "Ver festejo de gol"));
    EXPECT_TRUE(find_text(log, "Gesto    /    Reposo   ›"));
    EXPECT_TRUE(find_text(log, "Acercar"));
    EXPECT_FALSE(find_text(log, "ZARVO"));  // no navigation bar
    EXPECT_TRUE(find_text(log, root.d->team[0].name));
    std::cout << "portrait: " << run.render("studio_portrait") << std::endl;

    root.portrait_index = 14;
    root.tap("next_portrait");
    log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "SUPLENTE"));
    EXPECT_TRUE(find_text(log, "JUGADOR    16   /   22"));

    // Leaving drops the view.
    root.tap("club");
    EXPECT_EQ(root.current_screen(), "club");
    EXPECT_EQ(run.log.alive, 0);
    EXPECT_EQ(root.field, nullptr);
}

TEST(PlayerStudio, TurnZoomGestureAndCelebrationButtons) {
    StudioRun run;
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.go("club");
    root.tap("portrait");
    ASSERT_NE(run.studio().view(), nullptr);
    StudioField& v = *run.studio().view();
    const int saves = root.saves;
    root.tap("rotate");
    EXPECT_NEAR(v.yaw_target(), 0.28 + Studio::TURN, 1e-9);
    EXPECT_FALSE(run.log.turns.back().second);  // turned smoothly, not at once
    root.tap("expression");
    root.tap("zoom_player");
    auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "Gesto    /    Concentración   ›"));
    EXPECT_TRUE(find_text(log, "Alejar"));
    // The celebration preview: its name over the figure, the buttons' second readings.
    root.tap("preview_goal");
    log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "EL AVIÓN"));
    EXPECT_TRUE(find_text(log, "Otro festejo   ›"));
    EXPECT_TRUE(find_text(log, "Volver al gesto"));
    // The gesture button stops it and keeps the mood; zoom stops a running preview too.
    root.tap("expression");
    EXPECT_FALSE(v.fest());
    EXPECT_EQ(v.mood(), 1);
    root.tap("preview_goal");
    EXPECT_EQ(v.preview_index(), 2);
    root.tap("zoom_player");
    EXPECT_FALSE(v.fest());
    EXPECT_FALSE(v.zoom());
    for (int i = 0; i < 4; ++i) root.tap("expression");
    EXPECT_EQ(v.mood(), 0);  // five moods, wrapping
    EXPECT_EQ(run.log.builds.size(), 1u);
    EXPECT_EQ(root.saves, saves + 11);  // every studio id reaches the save
    // The frame loop moves the studio on.
    const int ticks = run.log.ticks;
    run.frame();
    EXPECT_EQ(run.log.ticks, ticks + 1);
}

// A friendly against a team with kits; the sheet of the away side.
struct KitSheet : StudioRun {
    explicit KitSheet(FixedPlatform p = test_run()) : StudioRun(std::move(p)) {
        if (!ok()) return;
        root->team_b = kit_team();
        root->tap("quick");
        root->tap("sheet_away");
    }
};

TEST(KitViewer, KitViewOfTheAwaySideFollowsTheAutomaticRuleAndConfirms) {
    KitSheet run;
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    const int team = root.team_b;
    ASSERT_GE(team, 0);
    ASSERT_EQ(root.current_screen(), "sheet");
    root.tap("show_kit");
    ASSERT_EQ(root.current_screen(), "kit");
    EXPECT_FALSE(root.kit_face);
    EXPECT_EQ(root.kit_player, 1);  // the first outfield player
    const int automatic = Strips::visitor(team, Color::hex(root.club->color_of(root.team_a)));
    EXPECT_EQ(root.kit_style, automatic);
    ASSERT_EQ(run.log.builds.size(), 1u);
    const PlayerRecord& entry = *run.studio().kit_entry();
    EXPECT_EQ(run.log.builds[0].id, entry.id);
    EXPECT_EQ(run.log.dressed.back().team, team);
    EXPECT_EQ(run.log.dressed.back().variant, automatic);
    EXPECT_EQ(run.log.turns.back(), std::make_pair(Studio::FRONT_YAW, true));
    // The kit framing for the figure's height.
    ASSERT_FALSE(run.log.shots.empty());
    EXPECT_FLOAT_EQ(run.log.shots.back().fov, 23);
    EXPECT_FLOAT_EQ(run.log.shots.back().eye.y, 1.253f * 1.02f);
    EXPECT_FLOAT_EQ(run.log.shots.back().eye.z, 1.96f * 1.02f);

    auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "ZARVO FC    /    EQUIPACIÓN"));
    EXPECT_TRUE(find_text(log, "Ver rostro"));
    EXPECT_TRUE(find_text(log, automatic ? "ALTERNATIVA" : "TITULAR"));
    EXPECT_TRUE(find_text(log, "ESPALDA     /     " + Strips::back(entry)));
    EXPECT_TRUE(find_text(log, "Usar en el amistoso"));
    const StripRow& row = Strips::outfits(team)->variants[size_t(automatic)];
    int swatches = 0;
    for (const DrawEntry& e : log) {
        if (e.kind == "box" && e.shape.size() == 4 && e.shape[2] == 29 && e.shape[3] == 29) {
            const std::string_view want = swatches == 0 ? row.shirt : swatches == 1 ? row.shorts : row.socks;
            EXPECT_EQ(e.rgba, Color::hex(want).to_rgba8()) << swatches;
            ++swatches;
        }
    }
    EXPECT_EQ(swatches, 3);
    std::cout << "kit: " << run.render("studio_kit") << std::endl;

    // Back and front turn smoothly; the other variant builds a new figure.
    root.tap("kit_back");
    EXPECT_EQ(run.log.turns.back(), std::make_pair(Studio::BACK_YAW, false));
    EXPECT_TRUE(find_text(run.draw_logged(), "Ver frente"));
    root.tap("kit_back");
    EXPECT_EQ(run.log.turns.back(), std::make_pair(Studio::FRONT_YAW, false));
    root.tap("kit_style");
    EXPECT_EQ(root.kit_style, 1 - automatic);
    EXPECT_EQ(run.log.builds.size(), 2u);
    EXPECT_EQ(run.log.dressed.back().variant, 1 - automatic);
    // The viewer's frame holds its framing against the studio's own easing.
    const size_t shots = run.log.shots.size();
    run.frame();
    EXPECT_EQ(run.log.shots.size(), shots + 1);

    root.tap("kit_confirm");
    EXPECT_EQ(root.current_screen(), "quick");
    EXPECT_EQ(root.strip_choice[1], 1 - automatic);
    EXPECT_EQ(root.strip_choice[0], -1);
    EXPECT_EQ(run.log.alive, 0);
    // Opened again, the chosen variant shows; cancelling keeps the choice.
    root.tap("sheet_away");
    root.tap("show_kit");
    EXPECT_EQ(root.kit_style, 1 - automatic);
    root.tap("kit_style");
    root.tap("kit_cancel");
    EXPECT_EQ(root.current_screen(), "sheet");
    EXPECT_EQ(root.strip_choice[1], 1 - automatic);
}

TEST(KitViewer, FromTheChampionshipSheetTheKitViewOnlyGoesBack) {
    KitSheet run;
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.sheet_back = "events";
    root.tap("show_kit");
    ASSERT_EQ(root.current_screen(), "kit");
    EXPECT_EQ(root.kit_style, 0);  // no friendly kit rule outside the friendly
    EXPECT_EQ(int(root.kit_roster.size()), int(Club::roster(root.team_b).size()));
    auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "Volver a la plantilla"));
    EXPECT_FALSE(has_hit(run.ui(), "kit_confirm"));
    root.tap("kit_confirm");  // not offered: nothing happens
    EXPECT_EQ(root.current_screen(), "kit");
    EXPECT_EQ(root.strip_choice[1], -1);
    // Switching to the face view and back frames each view.
    root.tap("kit_face");
    EXPECT_TRUE(root.kit_face);
    EXPECT_FLOAT_EQ(run.log.shots.back().fov, 27);
    EXPECT_FLOAT_EQ(run.log.shots.back().eye.z, 1.015f * 1.02f);
    EXPECT_EQ(run.log.turns.back(), std::make_pair(Studio::OPEN_YAW, false));
    EXPECT_TRUE(find_text(run.draw_logged(), "ZARVO FC    /    ASPECTO"));
    root.tap("kit_face");
    EXPECT_FALSE(root.kit_face);
    EXPECT_FLOAT_EQ(run.log.shots.back().fov, 23);
    EXPECT_EQ(run.log.builds.size(), 1u);  // the same figure throughout
}

TEST(KitViewer, ATeamWithoutKitsOpensOnTheAppearanceViewAndWrapsTheCounter) {
    StudioRun run;
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.tap("quick");
    ASSERT_EQ(Strips::outfits(root.team_a), nullptr);
    root.tap("sheet_home");
    root.tap("show_kit");
    ASSERT_EQ(root.current_screen(), "kit");
    EXPECT_TRUE(root.kit_face);
    auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "ZARVO FC    /    ASPECTO"));
    EXPECT_FALSE(has_hit(run.ui(), "kit_face"));
    bool logo = false;
    for (const DrawEntry& e : log) logo = logo || (e.kind == "image" && e.text == "icon.png");
    EXPECT_TRUE(logo);
    EXPECT_TRUE(find_text(log, "JUGADOR    02   /   22"));
    EXPECT_TRUE(find_text(log, "Los cambios se guardan en este dispositivo"));
    root.tap("kit_face");  // not offered: the view stays
    EXPECT_TRUE(root.kit_face);

    // "›" on the last of 22 shows the first, counter back at 01; "‹" goes back to 22.
    root.kit_player = 21;
    root.tap("kit_next");
    EXPECT_EQ(run.studio().kit_entry()->id, root.kit_roster[0].id);
    EXPECT_TRUE(find_text(run.draw_logged(), "JUGADOR    01   /   22"));
    root.tap("kit_prev");
    EXPECT_TRUE(find_text(run.draw_logged(), "JUGADOR    22   /   22"));
    EXPECT_EQ(run.log.builds.back().id, root.kit_roster[21].id);

    // Six turns of 60° bring the face back to its opening facing, each within −π..π.
    for (int i = 0; i < 6; ++i) {
        root.tap("kit_turn");
        EXPECT_LE(std::abs(root.kit_yaw), Studio::BACK_YAW);
    }
    EXPECT_NEAR(root.kit_yaw, Studio::OPEN_YAW, 1e-9);
    EXPECT_NEAR(run.log.turns.back().first, Studio::OPEN_YAW, 1e-9);
    std::cout << "appearance: " << run.render("studio_appearance") << std::endl;
}

TEST(KitViewer, FiveASideSheetNumbersEntriesByTheirPlace) {
    KitSheet run;
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.format = 0;
    root.tap("look_3");
    ASSERT_EQ(root.current_screen(), "kit");
    EXPECT_TRUE(root.kit_face);
    const std::vector<PlayerRecord> five = root.flow->sheet(root.team_b, 5);
    ASSERT_EQ(root.kit_roster.size(), five.size());
    for (size_t i = 0; i < five.size(); ++i) {
        EXPECT_EQ(root.kit_roster[i].id, five[i].id);
        EXPECT_EQ(*root.kit_roster[i].shirt, five[i].shirt.value_or(int(i) + 1));
    }
    EXPECT_EQ(run.log.builds.back().id, five[3].id);
    EXPECT_EQ(run.log.builds.back().number, *root.kit_roster[3].shirt);
}

TEST(AppearanceEditor, EachStepWrapsSavesAndRebuildsOnlyForANewHairStyle) {
    StudioRun run(FixedPlatform{});  // a run that saves its career
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.tap("quick");
    root.tap("sheet_home");
    root.tap("look_4");
    ASSERT_EQ(root.current_screen(), "kit");
    const int64_t id = root.kit_roster[4].id;
    const AppearanceProfile generated = Identity::profile(id);
    auto saved = [&]() -> std::optional<AppearancePrefs> {
        Club reread(run.user.path);
        auto it = reread.data.appearances.find(id);
        if (it == reread.data.appearances.end()) return std::nullopt;
        return it->second;
    };

    // "reset" erases the saved choices; on a person without choices it shows the same look.
    AppearancePrefs chosen;
    chosen.beard = (generated.beard + 1) % 6;
    root.d->appearances[id] = chosen;
    ASSERT_TRUE(root.club->save());
    run.studio().show_strip();
    ASSERT_TRUE(saved());
    root.tap("edit_reset");
    EXPECT_FALSE(saved());
    EXPECT_EQ(run.log.applied.back(), generated);
    const size_t built = run.log.builds.size();
    root.tap("edit_reset");
    EXPECT_FALSE(saved());
    EXPECT_EQ(run.log.applied.back(), generated);
    EXPECT_EQ(run.log.builds.size(), built);

    struct Case {
        const char* action;
        int face, style, dye, beard;  // the look before the step (−2: leave as it is)
        int expect;                   // the stored value of the part stepped
    };
    const Case cases[] = {
        {"face_next", 31, -2, -2, -2, 0}, {"face_prev", 0, -2, -2, -2, 31},
        {"dye_next", -2, -2, 7, -2, -1},  {"dye_prev", -2, -2, -1, -2, 7},
        {"beard_prev", -2, -2, -2, 0, 5}, {"beard_next", -2, -2, -2, 5, 0},
    };
    for (const Case& c : cases) {
        AppearancePrefs start;
        if (c.face != -2) start.face = c.face;
        if (c.dye != -2) start.dye = c.dye;
        if (c.beard != -2) start.beard = c.beard;
        root.d->appearances[id] = start;
        run.studio().show_strip();  // the figure shows those choices
        const size_t builds = run.log.builds.size();
        root.tap(std::string("edit_") + c.action);
        const auto stored = saved();
        ASSERT_TRUE(stored) << c.action;
        const std::string part = std::string(c.action).substr(0, 4);
        const std::optional<int> value = part == "face" ? stored->face : part == "dye_" ? stored->dye : stored->beard;
        EXPECT_EQ(value, c.expect) << c.action;
        EXPECT_EQ(run.log.builds.size(), builds) << c.action;  // the same figure, re-applied
        const AppearanceProfile shown = *run.studio().view()->profile();
        EXPECT_EQ(shown, Identity::profile(id, *stored)) << c.action;
    }
    // A new hair style builds a new figure, and the row shows its name.
    root.d->appearances.erase(id);
    run.studio().show_strip();
    const size_t builds = run.log.builds.size();
    root.tap("edit_style_next");
    EXPECT_EQ(run.log.builds.size(), builds + 1);
    const int style = (generated.style + 1) % 18;
    EXPECT_EQ(saved()->style, style);
    auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, std::string(Identity::LABELS[size_t(style)])));
    // Natural hair shows "Natural" with a swatch in the hair's own colour.
    EXPECT_TRUE(find_text(log, "Natural"));
    bool swatch = false;
    for (const DrawEntry& e : log)
        swatch = swatch || (e.kind == "box" && e.shape[2] == 23 && e.rgba == generated.hue.to_rgba8());
    EXPECT_TRUE(swatch);
    char face[32];
    std::snprintf(face, sizeof face, "%02d   /   32", generated.index + 1);
    EXPECT_TRUE(find_text(log, face));

    // An unknown part changes and saves nothing; the editor is not the kit view's.
    const auto before = root.d->appearances;
    const int saves = root.saves;
    root.tap("edit_nose_next");
    EXPECT_EQ(root.d->appearances, before);
    EXPECT_EQ(root.saves, saves);
    EXPECT_EQ(run.log.builds.size(), builds + 1);
}

TEST(Portraits, WritesOnePictureASquadMemberAndQuits) {
    TempDir place;
    const auto game = place.path / "game";
    std::filesystem::create_directories(game);
    FixedPlatform p;
    p.args = {"--portraits", "--test"};
    ShellRun run(p, {}, game.string());
    ASSERT_TRUE(run.ok());
    for (int i = 0; i < 600 && !run.engine->quitting(); ++i) run.frame();
    EXPECT_TRUE(run.engine->quitting());
    EXPECT_EQ(run.root->exit_status, 0);
    EXPECT_EQ(run.root->portrait_index, 21);  // the studio walked the whole squad
    for (int i = 0; i < 22; ++i) {
        const auto path = place.path / "build" / ("retrato-" + std::to_string(i) + ".png");
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(place.path / "build" / "retrato-22.png"));
    EXPECT_TRUE(files_in(run.user.path).empty());
}

}  // namespace

namespace {

// The share of pixels of the rectangle that differ from the studio's dark backdrop.
double lit_share(const Pixels& px, int x0, int y0, int x1, int y1) {
    int lit = 0, all = 0;
    for (int y = y0; y < y1; y += 6) {
        for (int x = x0; x < x1; x += 6) {
            const uint32_t p = px.at(x * px.width / 1280, y * px.height / 720);
            const int r = int(p >> 24), g = int((p >> 16) & 255), b = int((p >> 8) & 255);
            ++all;
            lit += r + g + b > 150;
        }
    }
    return all ? double(lit) / all : 0;
}

TEST(StudioScene, TheFigureStandsLeftOfBothPanels) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.quality = 0;  // the software renderer draws the whole window: no post effects
    // A few long frames let the studio's easing settle.
    auto settle = [&run] {
        for (int i = 0; i < 3; ++i) run.frame(0.4);
    };
    root.go("club");
    root.tap("portrait");
    ASSERT_NE(run.root->studio->view(), nullptr);
    const StudioField& v = *root.studio->view();
    ASSERT_TRUE(v.profile());  // the figure was built
    EXPECT_NEAR(v.height_scale(), v.profile()->height, 1e-6);
    settle();
    std::cout << "portrait 3D: " << run.render("studio_portrait_3d") << std::endl;
    EXPECT_GT(lit_share(run.engine->last_frame_pixels(), 250, 150, 550, 600), 0.1);  // the face and the shirt
    root.tap("preview_goal");
    settle();
    EXPECT_TRUE(find_text(run.draw_logged(), "Otro festejo   ›"));
    std::cout << "celebration 3D: " << run.render("studio_celebration_3d") << std::endl;

    // The kit view of a team with kits, from behind, then its face view.
    root.team_b = kit_team();
    root.tap("quick");
    root.tap("sheet_away");
    root.tap("show_kit");
    ASSERT_EQ(root.current_screen(), "kit");
    settle();
    std::cout << "kit 3D: " << run.render("studio_kit_3d") << std::endl;
    EXPECT_GT(lit_share(run.engine->last_frame_pixels(), 200, 150, 600, 650), 0.1);
    root.tap("kit_back");
    settle();
    std::cout << "kit back 3D: " << run.render("studio_kit_back_3d") << std::endl;
    root.tap("kit_face");
    settle();
    std::cout << "face 3D: " << run.render("studio_face_3d") << std::endl;
    root.tap("kit_cancel");
    EXPECT_EQ(root.field, nullptr);
}

}  // namespace
