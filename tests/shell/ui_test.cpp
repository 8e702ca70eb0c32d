// The interface on the real root: the hit list, label fitting, the navigation bar and the
// notice bar by screen, the home cover, and the gallery of every screen the router knows.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "shell_fixture.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

std::vector<std::string> ids(const UI& ui) {
    std::vector<std::string> out;
    for (const Hit& h : ui.hits) out.push_back(h.id);
    return out;
}

TEST(Interface, HitRulesAtTheEdges) {
    UI ui;
    EXPECT_EQ(ui.hit({10, 10}), "");  // an empty list
    ui.add_hit({100, 100, 50, 20}, "card");
    ui.add_hit({120, 105, 20, 10}, "sheet");  // appended later, over the card
    struct Case {
        Vec2f at;
        const char* id;
    };
    const Case cases[] = {
        {{100, 100}, "card"}, {{149.9f, 119.9f}, "card"}, {{150, 110}, ""}, {{110, 120}, ""},
        {{99.9f, 110}, ""},   {{125, 110}, "sheet"},      {{120, 105}, "sheet"}, {{140, 110}, "card"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui.hit(c.at), c.id) << c.at.x << "," << c.at.y;
}

TEST(Interface, LabelsFitTheirWidth) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    UI& ui = run.ui();
    const std::string text = "Preparando a los jugadores";
    // A text that needs about 130 units at 20 in a width of 100 (and one that never fits).
    const float wide = ui.bold.measure(text, 20);
    const float width = 100 * wide / 130;
    std::vector<DrawEntry> log;
    ui.draw_log = &log;
    const float size = ui.label(0, 0, text, 20, UI::WHITE, 1, width);
    const float tiny = ui.label(0, 0, text, 20, UI::WHITE, 1, 10);
    const float small = ui.label(0, 0, text, 11, UI::WHITE, 1, 10);
    const float free = ui.label(0, 0, text, 20, UI::WHITE, 1);
    ui.draw_log = nullptr;
    EXPECT_LT(size, 20);
    EXPECT_GE(size, 12);
    EXPECT_LE(ui.bold.measure(text, size), width);
    EXPECT_GT(ui.bold.measure(text, size + 1), width);
    EXPECT_EQ(tiny, 12);   // still too wide at 12: drawn at 12
    EXPECT_EQ(small, 11);  // 12 or less is never changed
    EXPECT_EQ(free, 20);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].size, size);
    EXPECT_EQ(log[0].face, 1);
}

TEST(Interface, TheBarAndTheNoticeByScreen) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    const std::vector<std::string> tabs = {"home", "club", "events", "online", "settings"};
    for (const UI::Row& row : UI::ROUTES) {
        root.go(std::string(row.screen));
        root.toast("Fichaje completado");
        const auto log = run.draw_logged();
        const std::vector<std::string> got = ids(run.ui());
        const bool tabs_first = got.size() >= 5 && std::equal(tabs.begin(), tabs.end(), got.begin());
        EXPECT_EQ(tabs_first, row.bar) << row.screen;
        EXPECT_EQ(find_text(log, "EN LÍNEA") != nullptr, row.bar) << row.screen;
        EXPECT_EQ(find_text(log, "Fichaje completado") != nullptr, row.toast) << row.screen;
        if (row.bar) {
            // The tab of the screen shown is LIME; the others WHITE.
            for (size_t i = 0; i < 5; ++i) {
                const DrawEntry* t = find_text(log, std::string(UI::TAGS[i]));
                ASSERT_TRUE(t);
                EXPECT_EQ(t->rgba, (UI::MENU[i] == row.screen ? UI::LIME : UI::WHITE).to_rgba8()) << row.screen;
            }
        }
    }
    // The notice registers no hit: on the credits the list is the tabs and the way back.
    root.go("credits");
    root.toast("Mejora completada");
    run.draw_logged();
    std::vector<std::string> credits = tabs;
    credits.push_back("settings");
    EXPECT_EQ(ids(run.ui()), credits);
    EXPECT_EQ(run.ui().hit({640, 660}), "");
    // A screen value outside the table: the fill, the bar and the notice.
    root.go("vestuario");
    root.toast("Mejora completada");
    const auto log = run.draw_logged();
    EXPECT_EQ(ids(run.ui()), tabs);
    EXPECT_TRUE(find_text(log, "Mejora completada"));
}

TEST(Interface, ButtonsAndOptionRows) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    UI& ui = run.ui();
    std::vector<DrawEntry> log;
    ui.draw_log = &log;
    ui.hits.clear();
    ui.mouse = {-50, -50};
    ui.btn("start", 100, 200, 300, 61, "JUGAR", true, 20);
    ui.btn("venue", 100, 300, 300, 60, "Cancha", false);
    ui.mouse = {100, 300};  // on the second button's top left corner: inside
    ui.btn("venue", 100, 300, 300, 60, "Cancha", false);
    ui.option("set2", 100, 400, 500, "SONIDO", "Audio y narración");
    ui.draw_log = nullptr;
    ASSERT_EQ(log.size(), 10u);
    // A primary button: LIME with INK text at (x + 8, y + ⌊h/2⌋ + 0.34 sz), centred in w − 16.
    EXPECT_EQ(log[0].kind, "box");
    EXPECT_EQ(log[0].rgba, UI::LIME.to_rgba8());
    EXPECT_EQ(log[0].width, 10);
    EXPECT_EQ(log[1].rgba, UI::INK.to_rgba8());
    EXPECT_FLOAT_EQ(log[1].shape[0], 108);
    EXPECT_FLOAT_EQ(log[1].shape[1], 200 + 30 + 0.34f * 20);
    EXPECT_EQ(log[1].width, 284);
    EXPECT_EQ(log[1].align, 1);
    EXPECT_EQ(log[1].face, 1);
    // The others: CARD with WHITE text, lightened by 0.09 under the mouse.
    EXPECT_EQ(log[2].rgba, UI::CARD.to_rgba8());
    EXPECT_EQ(log[3].rgba, UI::WHITE.to_rgba8());
    EXPECT_EQ(log[4].rgba, UI::CARD.lightened(0.09f).to_rgba8());
    // The option row: a CARD box, the title in SOFT, the value in WHITE, a LIME chevron.
    EXPECT_EQ(log[6].rgba, UI::CARD.to_rgba8());
    EXPECT_EQ(log[7].text, "SONIDO");
    EXPECT_EQ(log[7].rgba, UI::SOFT.to_rgba8());
    EXPECT_EQ(log[8].text, "Audio y narración");
    EXPECT_EQ(log[9].text, "›");
    EXPECT_EQ(log[9].rgba, UI::LIME.to_rgba8());
    EXPECT_EQ(ids(ui), (std::vector<std::string>{"start", "venue", "venue", "set2"}));
    EXPECT_EQ(ui.hit({599, 475}), "set2");
}

TEST(Interface, ShieldsDrawACrestOrNothing) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    UI& ui = run.ui();
    int asked = 0;
    ui.crest = [&](int team) -> std::shared_ptr<Texture> {
        ++asked;
        if (team != 7) return nullptr;
        return Texture::from_image(Image(8, 8, ImageFormat::RGBA8, Color{1, 0, 0, 1}));
    };
    std::vector<DrawEntry> log;
    ui.draw_log = &log;
    ui.shield(7, 10, 20, 64);
    ui.shield(3, 10, 20, 64);
    ui.shield(7, 10, 20, 64);
    ui.shield(3, 10, 20, 64);
    ui.draw_log = nullptr;
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, "image");
    EXPECT_EQ(log[0].shape, (std::vector<float>{10, 20, 64, 64}));
    EXPECT_EQ(asked, 2);  // each team's crest is looked up once
}

TEST(Interface, PressesGoThroughTheHitList) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.go("credits");
    run.frame();
    run.click({290 + 152 + 10, 30});  // the second tab
    EXPECT_EQ(root.current_screen(), "club");
    run.frame();
    run.click({640, 400});  // nothing there
    EXPECT_EQ(root.current_screen(), "club");
    // A touch press acts like a left click; a right click does not.
    InputEvent right;
    right.type = InputType::MOUSE_DOWN;
    right.button = MOUSE_RIGHT;
    right.pos = {290 + 10, 30};
    run.engine->inject(right);
    EXPECT_EQ(root.current_screen(), "club");
    InputEvent touch;
    touch.type = InputType::TOUCH_DOWN;
    touch.pos = {290 + 4 * 152 + 10, 30};
    run.engine->inject(touch);
    EXPECT_EQ(root.current_screen(), "settings");
}

TEST(Cover, HitIdsInOrderAndTheSlides) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.cover_time = 0;
    auto log = run.draw_logged();
    EXPECT_EQ(ids(run.ui()),
              (std::vector<std::string>{"club", "quick", "events", "practice", "online", "club", "help", "settings"}));
    // At t = 0 the entries stand 115 units left of their place and the title 105.
    const float entry_x = run.ui().hits[1].rect.x;
    const DrawEntry* word = find_text(log, "ZARVO");
    ASSERT_TRUE(word);
    const float word_x = word->shape[0];

    // Streaks: 76 lines, streak 0 from (0, 0) to (1.2, -0.72) at t = 0.
    std::vector<const DrawEntry*> streaks;
    for (const DrawEntry& e : log) {
        if (e.kind == "line") streaks.push_back(&e);
    }
    ASSERT_EQ(streaks.size(), 76u);
    EXPECT_NEAR(streaks[0]->shape[0], 0, 1e-4);
    EXPECT_NEAR(streaks[0]->shape[1], 0, 1e-4);
    EXPECT_NEAR(streaks[0]->shape[2], 1.2, 1e-4);
    EXPECT_NEAR(streaks[0]->shape[3], -0.72, 1e-4);
    EXPECT_NEAR(streaks[0]->width, 0.6, 1e-6);

    // A streak that passes y = 0 comes back just under 735.
    root.cover_time = 0.01;  // streak 0 rises by 0.18 units
    log = run.draw_logged();
    for (const DrawEntry& e : log) {
        if (e.kind != "line") continue;
        EXPECT_NEAR(e.shape[1], 735 - 0.18, 1e-3);
        break;
    }

    struct Case {
        double t;
        float entry_shift;
        float title_shift;
    };
    const Case cases[] = {{0.36, -14.375f, -105 * 0.25f * 0.25f * 0.25f}, {0.48, -115 * std::pow(1 - 0.34f / 0.44f, 3.0f), 0},
                          {0.58, 0, 0},
                          {0.14, -115, -105 * std::pow(1 - 0.14f / 0.48f, 3.0f)}};
    for (const Case& c : cases) {
        root.cover_time = c.t;
        log = run.draw_logged();
        EXPECT_NEAR(run.ui().hits[1].rect.x - (entry_x + 115), c.entry_shift, 1e-3) << c.t;
        const DrawEntry* w = find_text(log, "ZARVO");
        ASSERT_TRUE(w);
        EXPECT_NEAR(w->shape[0] - (word_x + 105), c.title_shift, 1e-3) << c.t;
    }

    // A press during the slide lands on the entry where it is drawn in that frame.
    root.cover_time = 0.3;
    run.draw_logged();
    const Rect second = run.ui().hits[2].rect;
    run.click({second.x + 2, second.y + second.h / 2});
    EXPECT_EQ(root.current_screen(), "events");
}

TEST(Cover, TheMouseLightsOneEntryAtATime) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.cover_time = 5;
    run.draw_logged();
    const std::vector<Hit> hits = run.ui().hits;
    auto centre = [](const Rect& r) { return Vec2f{r.x + r.w / 2, r.y + r.h / 2}; };
    const Rect academy = hits[3].rect, events = hits[2].rect;
    struct Case {
        const char* where;
        Vec2f mouse;
        std::array<bool, 4> lit;
        int shortcut_lime;  // index among the shortcuts, -1 none
    };
    const Case cases[] = {
        {"untouched", {-50, -50}, {true, false, false, false}, -1},
        {"academy", centre(academy), {false, false, true, false}, -1},
        {"gap 2-3", {events.x + 20, events.y + events.h + 4}, {false, false, false, false}, -1},
        {"shortcut", centre(hits[6].rect), {true, false, false, false}, 1},
        {"club badge", centre(hits[0].rect), {true, false, false, false}, -1},
    };
    const char* entry_texts[4] = {"JUGAR PARTIDO", "CAMPEONATOS", "ACADEMIA", "DUELO EN LÍNEA"};
    const char* shortcut_texts[3] = {"MI PLANTILLA", "CONTROLES", "AJUSTES"};
    for (const Case& c : cases) {
        run.ui().mouse = c.mouse;
        const auto log = run.draw_logged();
        for (int k = 0; k < 4; ++k) {
            const DrawEntry* t = find_text(log, entry_texts[k]);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->rgba, (c.lit[size_t(k)] ? UI::INK : UI::WHITE).to_rgba8()) << c.where << " " << k;
        }
        for (int k = 0; k < 3; ++k) {
            const DrawEntry* t = find_text(log, shortcut_texts[k]);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->rgba, (k == c.shortcut_lime ? UI::LIME : UI::WHITE).to_rgba8()) << c.where << " " << k;
        }
    }
}

TEST(Gallery, EveryScreenOfTheRouterAndAnUnknownOne) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    std::vector<std::string> screens;
    for (const UI::Row& r : UI::ROUTES) screens.emplace_back(r.screen);
    screens.emplace_back("vestuario");  // outside the table
    for (const std::string& s : screens) {
        if (s == "home") {
            root.home();
            root.cover_time = 2;
        } else {
            root.go(s);
        }
        root.toast("Mejora completada");
        const std::string path = run.render("screen-" + s);
        std::cout << "screen " << s << ": " << path << std::endl;
        ASSERT_TRUE(std::filesystem::exists(path));
        const Pixels& px = run.engine->last_frame_pixels();
        EXPECT_EQ(px.width, 1280);
        EXPECT_EQ(px.height, 720);
    }
}

}  // namespace
