// The match HUD and its panels on the real root, offscreen: the intro, the scoreboard and
// its side hint, the seat online, penalty lines, the booking card through its gesture,
// the goal card, a watched friendly, the opening banner, the sponsor box, the radar, and
// the pause and result panels by kind of match. Each view is also written to the gallery.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "commentary/sound.h"
#include "shell/hud.h"
#include "shell/root_flow.h"
#include "shell_fixture.h"
#include "figures/strips.h"
#include "simulation/referee.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

// Matches any substring of a text entry, which suits absence checks where the rest of the line is
// unknown: searching for "Local 9" also finds "10    Local 9".
bool has_text_part(const std::vector<DrawEntry>& log, const std::string& part) {
    for (const DrawEntry& e : log) {
        if (e.kind == "text" && e.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// Returns the first box or rect whose packed colour is exactly equal, or null. The pointer leads
// into the caller's log, so that vector must stay alive and unchanged while the result is used;
// hence the tests keep the log in a local before reading shapes.
const DrawEntry* find_box(const std::vector<DrawEntry>& log, uint32_t rgba) {
    for (const DrawEntry& e : log) {
        if ((e.kind == "box" || e.kind == "rect") && e.rgba == rgba) return &e;
    }
    return nullptr;
}

// Keeps the order in which the hits stand in the UI, so the comparisons below check the order of
// the buttons as well as which ones exist.
std::vector<std::string> ids(const UI& ui) {
    std::vector<std::string> out;
    for (const Hit& h : ui.hits) out.push_back(h.id);
    return out;
}

int count(const std::vector<DrawEntry>& log, const std::string& kind) {
    int n = 0;
    for (const DrawEntry& e : log) n += e.kind == kind;
    return n;
}

// A scene that only answers who celebrates.
struct StubField : MatchField {
    // Index of the player whose goal is being celebrated, handed out by scorer(); −1 means nobody.
    // The goal test sets it through HudRun::field.
    int celebrating = -1;
    void prepare(const FieldSetup&) override {}
    std::vector<LoadTask> plan(const Match&, int, const std::array<std::string, 2>&) override { return {}; }
    void build(const Match&, int, const std::array<std::string, 2>&) override {}
    bool compact() const override { return false; }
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
};

// A root on the match screen with an eleven-a-side match set up by hand, kick-off intro over.
struct HudRun {
    ShellRun run{test_run()};
    Main& root() { return *run.root; }
    Match& m() { return *run.root->match; }
    // Non-owning: the stub belongs to the root's flow. It stays null when the run could not start
    // and dangles once the destructor has reset the flow's field.
    StubField* field = nullptr;
    // Returns before touching the root when the run is not ok, leaving the fixture half built.
    // Each test that builds a HudRun therefore asserts h.run.ok() before anything else.
    HudRun() {
        if (!run.ok()) return;
        Main& r = root();
        r.match = std::make_unique<Match>();
        r.match->setup(11, 180, 2, false, 0, false, 7);
        r.mode = "quick";
        r.watch = false;
        r.names = {"Atlético Norte", "Deportivo Sur"};
        r.colors = {"2f6fd6", "d63a2f"};
        // Twenty records a side, although eleven play. Only the home squad gets shirts, so home
        // player 9 reads "10    Local 9", while the visitors exercise the case of a record without
        // a shirt.
        r.squad.assign(20, PlayerRecord{});
        r.visitors.assign(20, PlayerRecord{});
        for (int i = 0; i < 20; ++i) {
            r.squad[size_t(i)].name = "Local " + std::to_string(i);
            r.squad[size_t(i)].shirt = i + 1;
            r.visitors[size_t(i)].name = "Visita " + std::to_string(i);
        }
        r.match->freeze = 0;  // open play, nobody on the ball
        r.match->banner.clear();
        r.match->owner = -1;
        // A positive value here would bring up the intro, and opening_ad the sponsor banner; both
        // are zeroed so that a test sees them only after setting them itself.
        r.intro_left = 0;
        r.opening_ad = 0;
        auto f = std::make_unique<StubField>();
        // The raw pointer has to be taken before the move, since f is empty afterwards.
        field = f.get();
        r.flow->field = std::move(f);
        // The screen is entered last, when the match, the names and the stub field are all in
        // place.
        r.go("match");
    }
    // The body runs before the member run is destroyed, so the stub is released while the root
    // that holds it still exists.
    ~HudRun() {
        if (run.ok()) root().flow->field.reset();
    }
    std::vector<DrawEntry> draw() { return run.draw_logged(); }
    // Writes the gallery image under the given name and prints its path, so the picture can be
    // found from the test output.
    std::string picture(const std::string& name) {
        const std::string path = run.render(name);
        std::cout << "picture: " << path << std::endl;
        return path;
    }
};

TEST(MatchHud, IntroShowsOnlyItsCaptionsAndSkip) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    // Overrides the zero set by HudRun, which puts the HUD in its intro state.
    h.root().intro_left = 3;
    h.root().venue = 1;
    h.m().rainy = true;
    const auto log = h.draw();
    EXPECT_TRUE(has_text_part(log, "ZARVO FC    /    "));
    EXPECT_TRUE(find_text(log, "Atlético Norte   VS   Deportivo Sur"));
    EXPECT_TRUE(find_text(log, "LLUVIA"));
    EXPECT_FALSE(has_text_part(log, "ATACAS"));
    EXPECT_EQ(count(log, "disc"), 0);  // no radar
    // The whole list is compared, so a pause button offered during the intro would fail here too.
    EXPECT_EQ(ids(h.run.ui()), std::vector<std::string>{"skip"});
    EXPECT_FALSE(h.run.ui().show_controls);
    h.picture("hud_intro");
}

TEST(MatchHud, ScoreboardSideHintAndSeat) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    auto log = h.draw();
    const DrawEntry* score = find_text(log, "0 - 0");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->rgba, UI::INK.to_rgba8());
    // The score sits on a LIME box.
    const DrawEntry* lime = find_box(log, UI::LIME.to_rgba8());
    ASSERT_TRUE(lime);
    // For a box, shape is left, top, width, height. The score's left edge may lie up to one pixel
    // outside the box, and its vertical position must be above the box's bottom edge.
    EXPECT_GT(score->shape[0] + 1, lime->shape[0]);
    EXPECT_LT(score->shape[1], lime->shape[1] + lime->shape[3]);
    EXPECT_TRUE(find_text(log, "ATACAS  →"));
    EXPECT_EQ(ids(h.run.ui()), std::vector<std::string>{"pause"});
    EXPECT_TRUE(h.run.ui().show_controls);
    h.picture("hud_live");

    // The teams change ends with the half: side 0 attacks to the right in half 0 and to the left
    // in half 1, so the arrow has to flip and the old hint has to go.
    h.m().half = 1;
    log = h.draw();
    EXPECT_TRUE(find_text(log, "←  ATACAS"));
    EXPECT_FALSE(find_text(log, "ATACAS  →"));

    // Online, second seat: the seat label and no id at all.
    h.m().half = 0;
    h.root().mode = "online";
    // local counts from zero while the label counts from one, so seat 1 reads "2".
    h.root().local = 1;
    log = h.draw();
    const DrawEntry* seat = find_text(log, "EN LÍNEA   /   2");
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->rgba, UI::LIME.to_rgba8());
    EXPECT_TRUE(find_text(log, "←  ATACAS"));  // side 1 attacks −x in the first half
    EXPECT_TRUE(h.run.ui().hits.empty());
    h.root().mode = "quick";
    h.root().local = 0;
}

TEST(MatchHud, DrillGoalsAndCrestPlaces) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    // In a drill the goal line depends on root().drill. Only drill 0 uses done_pass, so the 3 set
    // below shows up as "3 / 5" and in neither of the other two lines.
    h.root().mode = "drill";
    h.m().done_pass = 3;
    const std::pair<int, std::string> drills[] = {{0, "Pases   3 / 5"}, {1, "Consigue un gol"}, {2, "Gana la tanda"}};
    for (const auto& [drill, goal] : drills) {
        h.root().drill = drill;
        const auto log = h.draw();
        const DrawEntry* line = find_text(log, goal);
        ASSERT_TRUE(line) << goal;
        EXPECT_EQ(line->rgba, UI::LIME.to_rgba8());
        // Clear of the caption strip (283, 83, 714, 39) that sponsor reads and events use.
        EXPECT_GT(line->shape[0], 283 + 714) << goal;
    }
    h.root().mode = "quick";

    // Neither team with a kit row: no crest places and wider name boxes; one with a row
    // reserves both places.
    int kitted = -1, plain = -1;
    // Finds the first team with a kit row and the first without one, stopping as soon as both are
    // known. No team number is written into the test, so the kit table can change as long as both
    // kinds occur among the first 400.
    for (int team = 0; team < 400 && (kitted < 0 || plain < 0); ++team) {
        if (Strips::outfits(team)) {
            if (kitted < 0) kitted = team;
        } else if (plain < 0) {
            plain = team;
        }
    }
    ASSERT_GE(kitted, 0);
    ASSERT_GE(plain, 0);
    // Both teams without a kit row give the reference width; afterwards only team_a changes, so
    // any narrowing comes from that one row.
    h.root().team_a = plain;
    h.root().team_b = plain;
    const auto plain_log = h.draw();
    ASSERT_TRUE(find_text(plain_log, "Atlético Norte"));
    const float wide = find_text(plain_log, "Atlético Norte")->width;
    h.root().team_a = kitted;
    const auto log = h.draw();
    const float narrow = find_text(log, "Atlético Norte")->width;
    EXPECT_LT(narrow, wide);
    // The visitors still have no kit row, yet their name box shrinks by the same amount, which
    // keeps the two halves of the scoreboard even.
    EXPECT_FLOAT_EQ(find_text(log, "Deportivo Sur")->width, narrow);
    // A kit row does not guarantee a badge, so the crest image is demanded only when the badge
    // exists. Its log entry carries the team number, as in "crest:" followed by kitted.
    if (Strips::badge(kitted)) {
        bool crest = false;
        for (const DrawEntry& e : log) crest |= e.kind == "image" && e.text == "crest:" + std::to_string(kitted);
        EXPECT_TRUE(crest);
    }
    h.picture("hud_crests");
}

TEST(MatchHud, PenaltyLinesForTakerAndKeeper) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    struct Case {
        bool shootout;
        // The side taking the kick. The local player is side 0 here, so 0 asks him to aim and
        // shoot and 1 asks him to choose where to dive.
        int pen_side;
        std::string line;
    };
    const Case cases[] = {
        {true, 0, "Penales  2 – 1   ·   Apunta y tira"},
        {true, 1, "Penales  2 – 1   ·   Elige dónde atajar"},
        {false, 0, "Penal   ·   Apunta y tira"},
    };
    for (const Case& c : cases) {
        h.m().penalty = true;
        // The prompt is shown only until the ball is kicked, so any flight must be cleared before
        // each case is drawn.
        h.m().penalty_flight.reset();
        h.m().shootout = c.shootout;
        h.m().pens = {2, 1};
        h.m().pen_side = c.pen_side;
        const auto log = h.draw();
        const DrawEntry* line = find_text(log, c.line);
        ASSERT_TRUE(line) << c.line;
        EXPECT_EQ(line->rgba, UI::LIME.to_rgba8());
        if (c.shootout && c.pen_side == 0) {
            EXPECT_TRUE(find_text(log, "120′"));
            h.picture("hud_penalty");
        }
    }
    // Once kicked, no banner.
    h.m().penalty_flight = PenaltyFlight{};
    EXPECT_FALSE(has_text_part(h.draw(), "Apunta y tira"));
}

TEST(MatchHud, BookingCardThroughTheGesture) {
    // Chest gesture: colour at 1.55 s, a second yellow turns red at 3.98 s.
    BookingRecord b;
    // Players are numbered through both teams, eleven to a side: 14 is the visitors' record 14 −
    // 11 = 3.
    b.id = 14;
    b.gesture = Rules::CHEST;
    b.draw = 0.83;
    b.span = 2.48;
    b.length = 5.88;
    b.mode = Rules::SECOND_YELLOW;
    struct Case {
        int mode;
        double e;
        std::string status, accent;
    };
    // The times sit just either side of the two switches: 1.5 and 1.6 around 1.55 s, 3.9 and 4.0
    // around 3.98 s. Before the first switch the card names only the foul and gives no accent;
    // only the second yellow changes its text twice.
    const Case cases[] = {
        {Rules::SECOND_YELLOW, 1.5, "Tiro libre", ""},
        {Rules::SECOND_YELLOW, 1.6, "Tiro libre   /   Segunda amarilla", "ffe422"},
        {Rules::SECOND_YELLOW, 3.9, "Tiro libre   /   Segunda amarilla", "ffe422"},
        {Rules::SECOND_YELLOW, 4.0, "Tiro libre   /   Expulsión", "ff3942"},
        {Rules::DIRECT_RED, 1.6, "Tiro libre   /   Expulsión", "ff3942"},
        {Rules::CAUTION, 5.0, "Tiro libre   /   Amarilla", "ffe422"},
    };
    for (const Case& c : cases) {
        b.mode = c.mode;
        // booking_look is called without a Hud instance and takes the elapsed seconds directly, so
        // these cases need no root or match.
        const Hud::BookingLook look = Hud::booking_look(b, c.e);
        EXPECT_EQ(look.status, c.status) << c.e;
        EXPECT_EQ(look.accent, c.accent) << c.e;
    }
    b.mode = Rules::CAUTION;
    // A simulated foul changes the base status itself, already visible at 0 s, before any card is
    // shown.
    b.fake = true;
    EXPECT_EQ(Hud::booking_look(b, 0).status, "Simulación");

    HudRun h;
    ASSERT_TRUE(h.run.ok());
    // The same record is reused for the drawn card, so the fake flag and the mode left by the
    // checks above have to be put back first.
    b.fake = false;
    b.mode = Rules::SECOND_YELLOW;
    h.m().booking = b;
    h.m().banner = "Falta";
    struct Step {
        double e;
        std::string text;
        uint32_t rgba;
    };
    // At 1.0 s there is no accent yet, and the status takes the visitors' own colour, d63a2f, the
    // booked player's team. From then on it takes the card's colour. The drawn text is the status
    // in capitals.
    const Step steps[] = {
        {1.0, "TIRO LIBRE", Color::hex("d63a2f").to_rgba8()},
        {2.0, "TIRO LIBRE   /   SEGUNDA AMARILLA", Color::hex("ffe422").to_rgba8()},
        {4.5, "TIRO LIBRE   /   EXPULSIÓN", Color::hex("ff3942").to_rgba8()},
    };
    for (const Step& s : steps) {
        // freeze counts down from the gesture's length, so the elapsed time is length − freeze:
        // for e = 2.0 it is set to 5.88 − 2.0 = 3.88.
        h.m().freeze = b.length - s.e;
        const auto log = h.draw();
        const DrawEntry* status = find_text(log, s.text);
        ASSERT_TRUE(status) << s.text;
        EXPECT_EQ(status->rgba, s.rgba) << s.text;
        // The visitors have no shirts, so the number falls back to the record's index plus one:
        // record 3 gives "04".
        EXPECT_TRUE(find_text(log, "04    Visita 3"));  // num of player 14, record 3 of the visitors
        EXPECT_FALSE(h.run.ui().show_controls);
        EXPECT_FALSE(find_text(log, "Falta"));  // the card stands in for the banner
        if (s.e == 2.0) h.picture("hud_booking");
    }
}

TEST(MatchHud, GoalCardAndOwnGoal) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    h.m().score = {1, 0};
    h.m().freeze = 5;
    h.m().banner = "¡GOL!";
    // The scorer comes from the field, while match.last tells who touched the ball last. With both
    // at 9 the goal is an ordinary one for side 0.
    h.field->celebrating = 9;
    h.m().last = 9;
    auto log = h.draw();
    EXPECT_TRUE(find_text(log, "¡GOL!    /    ATLÉTICO NORTE"));
    EXPECT_TRUE(find_text(log, "10    Local 9"));
    EXPECT_EQ(ids(h.run.ui()), (std::vector<std::string>{"pause", "skip_goal"}));
    EXPECT_FALSE(h.run.ui().show_controls);
    EXPECT_EQ(count(log, "disc"), 0);
    h.picture("hud_goal");

    // An own goal: the last touch was the other side's.
    h.m().last = 14;
    log = h.draw();
    EXPECT_TRUE(find_text(log, "Gol en propia puerta"));
    EXPECT_FALSE(has_text_part(log, "Local 9"));

    // Online: no skip.
    h.root().mode = "online";
    h.draw();
    // The empty list covers pause as well as skip_goal: neither is offered online.
    EXPECT_TRUE(h.run.ui().hits.empty());
    h.root().mode = "quick";
}

TEST(MatchHud, WatchedFriendlyShowsTheAiCaptionsOnly) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    h.root().watch = true;
    h.m().owner = -1;
    // With no owner the caption falls back to the side of the last touch: 13 is a visitor, hence
    // "DEPORTIVO SUR".
    h.m().last = 13;
    h.m().sound_event = "through";
    h.m().ball = {-30, 0};  // beyond −0.43 w: the card goes right
    const auto log = h.draw();
    EXPECT_TRUE(find_text(log, "IA vs. IA    /    Profesional"));
    const DrawEntry* first = find_text(log, "DEPORTIVO SUR   PASE FILTRADO");
    ASSERT_TRUE(first);
    // 640 is the middle of the layout, the same axis the caption strip is centred on: 283 + 714 /
    // 2 = 640.
    EXPECT_GT(first->shape[0], 640);
    EXPECT_FALSE(has_text_part(log, "ATACAS"));
    EXPECT_EQ(count(log, "disc"), 0);
    EXPECT_FALSE(h.run.ui().show_controls);
    h.picture("hud_watched");
}

TEST(MatchHud, NameCardsAndCaption) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    const int a = h.m().active[0];
    h.m().owner = 12;  // a visitor carries: visitors have no shirts, so one card
    auto log = h.draw();
    // The remainder by 11 turns a match player index into a row of his own team's squad.
    const PlayerRecord& mine = h.root().squad[size_t(a % 11)];
    char line[64];
    // Two digits, three spaces and the name, as in "10   Local 9". The shirt can be dereferenced
    // because HudRun gives one to every home record.
    std::snprintf(line, sizeof line, "%02d   %s", *mine.shirt, mine.name.c_str());
    ASSERT_TRUE(find_text(log, line));
    // Player 12 is visitor record 1. As a substring check this also rules out "Visita 10" to
    // "Visita 19".
    EXPECT_FALSE(has_text_part(log, "Visita 1"));

    Audio& audio = *h.root().audio_node;
    audio.caption = "Gran pase al espacio";
    // The caption counts as live while until is ahead of speak_clock, so it is set relative to
    // that clock, with room for the several draws that follow.
    audio.until = audio.speak_clock + 100;
    audio.enabled = true;
    audio.narrate = true;
    audio.sponsored = false;
    log = h.draw();
    EXPECT_TRUE(find_text(log, "Gran pase al espacio"));
    h.picture("hud_caption");
    // With the sound off no caption box.
    audio.enabled = false;
    EXPECT_FALSE(find_text(h.draw(), "Gran pase al espacio"));
    // A sponsor read: the sponsor box over (283, 83, 714, 39), its logo kept to its ratio.
    audio.enabled = true;
    audio.sponsored = true;
    audio.caption = "Gran pase al espacio";
    audio.until = audio.speak_clock + 100;
    log = h.draw();
    const DrawEntry* back = find_box(log, Color::hex("111d2df5").to_rgba8());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shape, (std::vector<float>{283, 83, 714, 39}));
    const DrawEntry* inset = find_box(log, Color::hex("bc0010").to_rgba8());
    ASSERT_TRUE(inset);
    // The inset is the logo at a height of 27 with its own ratio, plus 26 of padding. With a ratio
    // of 4 it would be 27 × 4 + 26 = 134 wide, and the text would start at 283 + 134 + 8 = 425.
    EXPECT_NEAR(inset->shape[2], 27 * h.root().hud->logo_aspect() + 26, 0.01);
    const DrawEntry* text = find_text(log, "Gran pase al espacio");
    ASSERT_TRUE(text);
    EXPECT_NEAR(text->shape[0], 283 + inset->shape[2] + 8, 0.01);
    audio.until = 0;
}

TEST(MatchHud, OpeningBannerSlidesOut) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    struct Case {
        double t;
        std::string mode;
        float left, top, line;
    };
    // The line shrinks in proportion to the time left out of 4.8 s: half the time gives 256 / 2 =
    // 128, and 0.1 s about 5.33. At 0.1 s the banner has almost left: top −63 plus height 64
    // leaves one pixel on screen. Online the banner starts further left and its full line is 216.
    const Case cases[] = {
        {4.8, "quick", 718, 16, 256},
        {2.4, "quick", 718, 16, 128},
        {0.1, "quick", 718, -63, float(256 * 0.1 / 4.8)},
        {4.8, "online", 686, 16, 216},
    };
    for (const Case& c : cases) {
        h.root().mode = c.mode;
        h.root().opening_ad = c.t;
        const auto log = h.draw();
        const DrawEntry* banner = find_box(log, Color::hex("061525f7").to_rgba8());
        ASSERT_TRUE(banner) << c.t;
        EXPECT_FLOAT_EQ(banner->shape[0], c.left);
        EXPECT_FLOAT_EQ(banner->shape[1], c.top) << c.t;
        EXPECT_FLOAT_EQ(banner->shape[3], 64);
        const DrawEntry* line = find_box(log, Color::hex("e6303d").to_rgba8());
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->shape[2], c.line, 0.01) << c.t;
        EXPECT_TRUE(find_text(log, "El fútbol nos conecta"));  // sponsor_round −1
        if (c.t == 2.4) h.picture("hud_opening");
    }
    h.root().mode = "quick";
}

TEST(MatchHud, RadarDotsAndSetting) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    h.m().ball = {-26.25, 17};
    h.m().players[3].cards = 2;  // sent off: no dot
    (*h.root().cfg)[8] = 0;
    auto log = h.draw();
    // Pointers into log, so log must not be assigned a new frame until the last of them has been
    // read.
    std::vector<const DrawEntry*> discs;
    for (const DrawEntry& e : log)
        if (e.kind == "disc") discs.push_back(&e);
    ASSERT_EQ(discs.size(), 22u);  // 21 players and the ball
    // The ball is drawn after the players, so it is the last disc and lies on top of them.
    EXPECT_FLOAT_EQ(discs.back()->shape[0], 591);
    EXPECT_FLOAT_EQ(discs.back()->shape[1], 674.5);
    EXPECT_FLOAT_EQ(discs.back()->shape[2], 3.7f);
    const Vec2f goal_line = Hud::radar_point(h.m(), {h.m().w, 0});
    EXPECT_FLOAT_EQ(goal_line.x, 738);
    h.picture("hud_radar");
    // Hidden radar, and the shooting drill's view.
    (*h.root().cfg)[8] = 1;
    EXPECT_EQ(count(h.draw(), "disc"), 0);
    (*h.root().cfg)[8] = 0;
    // The setting is back at 0, which shows the radar, so its absence here comes from
    // shooting_view alone.
    h.root().shooting_view = true;
    EXPECT_EQ(count(h.draw(), "disc"), 0);
    h.root().shooting_view = false;
}

TEST(MatchPanels, ButtonsByKindOfMatch) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    h.m().finished = true;
    h.root().summary = "Victoria 2-1";
    struct Case {
        std::string mode;
        std::vector<std::string> ids;
        std::string stands_in;
    };
    const Case cases[] = {
        {"quick", {"leave", "retry"}, "DEFENSA RIVAL"},
        {"drill", {"leave", "retry"}, "Academia"},
        {"event", {"leave"}, "DEFENSA RIVAL"},
        {"online", {"leave"}, "Duelo privado"},
    };
    // The same finished match is shown under each mode, so the differences in buttons and text
    // come from the mode alone. A rematch is offered only for quick matches and drills.
    for (const Case& c : cases) {
        h.root().mode = c.mode;
        h.root().go("result");
        const auto log = h.draw();
        EXPECT_EQ(ids(h.run.ui()), c.ids) << c.mode;
        EXPECT_TRUE(find_text(log, "FIN DEL PARTIDO"));
        EXPECT_TRUE(find_text(log, "Continuar"));
        // Ties the "Revancha" label to the second button: it must be drawn with two ids and absent
        // with one.
        EXPECT_EQ(find_text(log, "Revancha") != nullptr, c.ids.size() == 2) << c.mode;
        EXPECT_TRUE(find_text(log, c.stands_in)) << c.mode;
        if (c.mode == "quick") h.picture("panel_result_friendly");
        if (c.mode == "event") {
            // One wide button.
            EXPECT_GT(h.run.ui().hits[0].rect.w, 700);
        }
    }
    // The pause panel: mentality only in local matches.
    h.m().finished = false;
    h.root().mode = "quick";
    h.root().go("pause");
    auto log = h.draw();
    EXPECT_EQ(ids(h.run.ui()), (std::vector<std::string>{"mentality", "resume", "lineup", "leave"}));
    EXPECT_TRUE(find_text(log, "Plan   /   Equilibrado   ›"));
    EXPECT_TRUE(find_text(log, "PARTIDO EN PAUSA"));
    h.picture("panel_pause");
    // The pause screen is not entered again: only the mode changes, so the panel has to choose its
    // buttons and text anew at each draw.
    h.root().mode = "drill";
    log = h.draw();
    EXPECT_EQ(ids(h.run.ui()), (std::vector<std::string>{"resume", "lineup", "leave"}));
    EXPECT_TRUE(find_text(log, "Pases completos"));
    h.root().mode = "quick";
}

TEST(MatchPanels, ShootOutSponsorReadAndWatchedReading) {
    HudRun h;
    ASSERT_TRUE(h.run.ok());
    h.m().finished = true;
    h.m().shootout = true;
    h.m().pens = {4, 3};
    h.root().summary = "Empate 1-1";
    h.root().go("result");
    Audio& audio = *h.root().audio_node;
    audio.caption = "Gracias a Teluvia por acompañarnos";
    // Keeps the sponsor read running through the draws below, so that when the strip disappears it
    // is because of enabled and not because the caption ran out.
    audio.until = audio.speak_clock + 100;
    audio.sponsored = true;
    audio.narrate = true;
    audio.enabled = true;
    auto log = h.draw();
    EXPECT_TRUE(find_text(log, "Empate 1-1     ·     Penales 4 – 3"));
    const DrawEntry* back = find_box(log, Color::hex("111d2df5").to_rgba8());
    ASSERT_TRUE(back);
    // On the result panel the sponsor strip has its own place and size, unlike the (283, 83, 714,
    // 39) used during play.
    EXPECT_EQ(back->shape, (std::vector<float>{236, 527, 808, 48}));
    h.picture("panel_result_sponsor");
    // With the sound off only the separator.
    audio.enabled = false;
    EXPECT_FALSE(find_box(h.draw(), Color::hex("111d2df5").to_rgba8()));

    // A watched friendly reads the human's "tu" as "la".
    h.root().watch = true;
    h.m().brains[0].history = History{};  // nothing observed yet: "Observando tu salida"
    log = h.draw();
    EXPECT_TRUE(find_text(log, "Observando la salida"));
    // Checked besides the new wording so that the human's form cannot remain in some other line of
    // the panel.
    EXPECT_FALSE(has_text_part(log, "tu salida"));
    audio.until = 0;
}

TEST(MatchPanels, PossessionShares) {
    // With no possession on either side the total is zero, and the share must be "0 %" instead of
    // a division by zero. Otherwise it is the first value over the sum, rounded to the nearest
    // whole: 20 / 30 = 66.7 gives 67, and 10 / 30 = 33.3 gives 33.
    EXPECT_EQ(Hud::share(0, 0), "0 %");
    EXPECT_EQ(Hud::share(20, 10), "67 %");
    EXPECT_EQ(Hud::share(10, 20), "33 %");
    EXPECT_EQ(Hud::share(1, 1), "50 %");
}

}  // namespace
