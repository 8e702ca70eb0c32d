// The settings, credits and controls help on the real root, the start-up screen of the
// shader warm-up, and the layout rules every menu screen keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "club/championship.h"
#include "shell/graphics.h"
#include "shell/settings_screens.h"
#include "shell_fixture.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

// Ids in hit order, without the first five hits, so an expected list names just what the screen
// itself adds. With five hits or fewer the result is empty.
std::vector<std::string> screen_ids(const UI& ui) {
    std::vector<std::string> out;
    for (size_t i = 5; i < ui.hits.size(); ++i) out.push_back(ui.hits[i].id);
    return out;
}

// The button drawn with `text`: true when it is in the primary style (INK on LIME).
bool primary(const std::vector<DrawEntry>& log, const std::string& text) {
    // find_text returns the first exact match, and only the text's colour is compared, not the box
    // behind it. False therefore means either another style or a text that isn't in the log.
    const DrawEntry* e = find_text(log, text);
    return e && e->rgba == UI::INK.to_rgba8();
}

TEST(SettingsScreens, TheDesktopSettingsAndAManualLevel) {
    ShellRun run(test_run());
    // When the engine fails to start the root stays null, so the test has to stop here, before the
    // root is dereferenced.
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("settings");
    auto log = run.draw_logged();
    std::vector<std::string> expected = {"quality_auto", "quality0", "quality1", "quality2", "quality3"};
    for (int k = 0; k < 10; ++k) expected.push_back("set" + std::to_string(k));
    for (const char* id : {"defaults", "match_intro", "credits", "help"}) expected.push_back(id);
    // The whole list is compared, so order counts too: 5 quality ids, 10 options and 4 further
    // buttons make 19.
    EXPECT_EQ(screen_ids(run.ui()), expected);
    for (const char* t : {"Ajustes", "CALIDAD GRÁFICA", "Automática · Alta", "OpenGL 3", "Profesional", "60 FPS",
                          "LÍMITE DE CUADROS", "Inicio con presentación   ›", "Créditos de Zarvo FC"})
        EXPECT_TRUE(find_text(log, t)) << t;
    EXPECT_EQ(find_text(log, "OpenGL 3")->rgba, UI::BLUE.to_rgba8());
    // The highlight follows the saved choice, not the level in effect: automatic resolves to
    // "Alta" here, yet only "Auto" is lit.
    EXPECT_TRUE(primary(log, "Auto"));
    EXPECT_FALSE(primary(log, "Alta"));
    // render draws the screen once more and writes its files; the path is printed for a person to
    // look at, and nothing is compared with the picture.
    std::cout << "settings: " << run.render("settings_desktop") << std::endl;

    r.tap("quality1");
    // A log is a copy of one drawn frame, so the screen must be drawn again before the effect of a
    // tap can be read.
    log = run.draw_logged();
    EXPECT_EQ(r.d->graphics, 1);
    EXPECT_EQ(r.quality, Graphics::MEDIUM);
    EXPECT_TRUE(find_text(log, std::string(Graphics::HINTS[1])));
    EXPECT_TRUE(primary(log, "Media"));
    EXPECT_FALSE(primary(log, "Auto"));
    std::cout << "settings medium: " << run.render("settings_medium") << std::endl;
    // The level that a player on a slow machine wants.
    r.tap("quality0");
    EXPECT_EQ(r.quality, Graphics::LOW);
    r.tap("quality_auto");
    // -1 is the stored value for automatic, while quality holds the level worked out from it, HIGH
    // on this desktop run.
    EXPECT_EQ(r.d->graphics, -1);
    EXPECT_EQ(r.quality, Graphics::HIGH);
    // Outside 0..3 a level is an unknown id.
    r.tap("quality4");
    // This id begins with a valid digit: if only the 1 were read, level 1 would be stored and the
    // check for -1 would fail.
    r.tap("quality12");
    EXPECT_EQ(r.d->graphics, -1);
}

TEST(SettingsScreens, OptionsStepWrapAndReturnToTheirDefaults) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("settings");
    // Counted after the screen is open, so the difference further down comes from the option taps
    // alone.
    const int saves = r.saves;
    r.tap("set0");
    EXPECT_EQ((*r.cfg)[0], 3);
    r.tap("set0");
    r.tap("set0");
    // Option 0 has five values: it starts at 2, and the three taps give 3, 4 and then 0.
    EXPECT_EQ((*r.cfg)[0], 0);  // wrapped after "Leyenda"
    r.tap("set6");
    EXPECT_EQ((*r.cfg)[6], 1);
    auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "30 FPS"));
    EXPECT_TRUE(find_text(log, "Iniciación"));
    // Three taps on set0 and one on set6, each saved once.
    EXPECT_EQ(r.saves, saves + 4);
    r.tap("set10");
    r.tap("setx");
    // Comparing the whole array shows that neither id touched a neighbour: only option 0, wrapped
    // to 0, and option 6, now 1, were changed by the taps above.
    EXPECT_EQ(r.d->settings, (std::array<int, 10>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    // The intro choice flips what matches now do.
    r.tap("match_intro");
    // The choice starts out unset and a desktop match then plays the intro, so the first tap
    // stores an explicit false.
    EXPECT_EQ(r.d->match_intro, std::optional<bool>(false));
    log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "Inicio directo al campo   ›"));
    // Set directly, so that "defaults" has a manual level and a protected start to clear;
    // otherwise the checks below would prove little.
    r.d->graphics = 3;
    r.startup->recovering = true;
    r.tap("defaults");
    EXPECT_EQ(r.d->settings, Career::DEFAULT_SETTINGS);
    EXPECT_EQ(r.d->graphics, -1);
    // This asks whether the optional is empty, not whether it holds false. A stored false would
    // fail here, because the defaults must leave the choice unset again.
    EXPECT_FALSE(r.d->match_intro);
    EXPECT_FALSE(r.startup->recovering);
}

TEST(SettingsScreens, AProtectedStartShowsTheLowProtection) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.d->graphics = 2;  // a manual level saved
    r.startup->recovering = true;
    // The fields above were written without a tap, so the settings have to be applied by hand
    // before the screen is opened. The saved level 2 stays in place while the protection overrides
    // it.
    r.apply_settings();
    r.tap("settings");
    const auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "Protección · Baja"));
    EXPECT_TRUE(primary(log, "Auto"));
    EXPECT_FALSE(primary(log, "Alta"));
    std::cout << "settings protected: " << run.render("settings_protected") << std::endl;
    // Picking a level ends the protection.
    r.tap("quality2");
    // Level 2 was already the saved value, so the tap must take effect even when it stores the
    // same number: it clears the flag and brings quality from the protection back to HIGH.
    EXPECT_FALSE(r.startup->recovering);
    EXPECT_EQ(r.quality, Graphics::HIGH);
}

TEST(SettingsScreens, TheCompactProfileKeepsItsFrameCap) {
    // 3 GiB of memory; the LL matters because the shift would overflow a 32-bit int.
    ShellRun run(android_phone(3LL << 30, RendererKind::MOBILE));
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    ASSERT_EQ(r.quality, Graphics::LOW);
    ASSERT_TRUE(r.compact_profile());
    (*r.cfg)[6] = 0;  // "60 FPS" saved
    r.tap("settings");
    auto log = run.draw_logged();
    // The cap is laid over the saved option: the value stays 0, which reads "60 FPS" elsewhere,
    // but the screen shows the rate really used.
    EXPECT_TRUE(find_text(log, "30 FPS · Baja"));
    EXPECT_FALSE(find_text(log, "60 FPS"));
    EXPECT_TRUE(find_text(log, "Motor automático · OpenGL ES 3.0"));
    EXPECT_TRUE(find_text(log, "Inicio directo al campo   ›"));  // never saved: no intro on Android
    std::cout << "settings compact: " << run.render("settings_compact") << std::endl;
    const int saves = r.saves;
    r.tap("set6");
    // A refused tap answers with a notice and leaves both the option and the save count as they
    // were.
    EXPECT_EQ(r.notice, "El perfil bajo en Android utiliza 30 FPS");
    EXPECT_EQ((*r.cfg)[6], 0);
    EXPECT_EQ(r.saves, saves);
    // Another option still steps and saves.
    r.tap("set7");
    EXPECT_EQ((*r.cfg)[7], 1);
    EXPECT_EQ(r.saves, saves + 1);
}

TEST(SettingsScreens, CreditsAndControlsHelp) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("settings");
    r.tap("credits");
    ASSERT_EQ(r.current_screen(), "credits");
    auto log = run.draw_logged();
    EXPECT_EQ(screen_ids(run.ui()), std::vector<std::string>{"settings"});
    for (const char* t : {"Cuerpo y movimiento", "Escaneos adaptados al rostro", "Expresiones y animación",
                          "Gritos de gol · remezclas de Zarvo FC", "Zarvo FC adaptó proporciones, ropa y movimientos.",
                          "Voz humana editada y llamadas breves con IA."})
        EXPECT_TRUE(find_text(log, t)) << t;
    // The licence panel: one canvas line per licence line, empty lines included, evenly spaced.
    std::vector<const DrawEntry*> licence;
    // The panel's lines are picked out by their left edge, x = 648. Another text drawn at that x
    // would be counted too and break the total of 21.
    for (const DrawEntry& e : log)
        if (e.kind == "text" && e.shape[0] == 648) licence.push_back(&e);
    // Fatal on purpose: the checks below index both the collected lines and the licence text by
    // position.
    ASSERT_EQ(licence.size(), 21u);
    for (size_t i = 0; i < licence.size(); ++i) {
        EXPECT_EQ(licence[i]->text, SettingsScreens::FONT_LICENCE[i]);
        if (i > 0) { EXPECT_FLOAT_EQ(licence[i]->shape[1] - licence[i - 1]->shape[1], 19); }
    }
    EXPECT_TRUE(licence[1]->text.find("Bitstream") != std::string::npos);
    std::cout << "credits: " << run.render("settings_credits") << std::endl;
    r.tap("settings");
    EXPECT_EQ(r.current_screen(), "settings");

    r.tap("help");
    log = run.draw_logged();
    EXPECT_EQ(screen_ids(run.ui()), (std::vector<std::string>{"quick", "practice"}));
    for (const char* t : {"TECLA", "EN ATAQUE", "EN DEFENSA", "J   /   Botón inferior", "Correr", "Esc   /   P",
                          "Mantén para sacar al arquero"})
        EXPECT_TRUE(find_text(log, t)) << t;
    int bands = 0;
    // Table rows are recognised by their size alone, 1172 by 42, so a change to the row's measures
    // must be made here as well.
    for (const DrawEntry& e : log) bands += e.kind == "box" && e.shape[2] == 1172 && e.shape[3] == 42;
    EXPECT_EQ(bands, 7);
    std::cout << "help: " << run.render("settings_help") << std::endl;
}

TEST(SettingsScreens, TheStartUpScreenFollowsTheWarmUp) {
    ShellRun run(android_phone(3LL << 30, RendererKind::COMPATIBILITY));
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.root->programs);
    const char* captions[3] = {"Preparando la cancha", "Preparando la lluvia y las redes", "Preparando los uniformes"};
    for (int step = 0; step < 3; ++step) {
        const auto log = run.draw_logged();
        // Checked after the draw: the programs must outlive all three drawn steps, and only the
        // plain frame after the loop lets them go.
        ASSERT_TRUE(run.root->programs);
        EXPECT_TRUE(run.ui().hits.empty());
        const DrawEntry* caption = find_text(log, captions[step]);
        ASSERT_TRUE(caption) << step;
        // The log holds the size after fitting, so 23 at every step means that the longest caption
        // isn't shrunk below the others.
        EXPECT_EQ(caption->size, 23) << step;
        EXPECT_TRUE(find_text(log, "ZARVO"));
        EXPECT_TRUE(find_text(log, "FC"));
        int lime = 0, segments = 0;
        for (const DrawEntry& e : log) {
            // Boxes 144 wide are the segments of the progress bar. All three are drawn at each
            // step, and 1, 2 and then 3 of them are lime.
            if (e.kind != "box" || e.shape[2] != 144) continue;
            ++segments;
            lime += e.rgba == UI::LIME.to_rgba8();
        }
        EXPECT_EQ(segments, 3);
        EXPECT_EQ(lime, step + 1);
    }
    run.frame();
    EXPECT_FALSE(run.root->programs);
    // The picture of the first step, from a run of its own (each drawn frame is a step).
    ShellRun again(android_phone(3LL << 30, RendererKind::COMPATIBILITY));
    ASSERT_TRUE(again.ok());
    std::cout << "startup: " << again.render("settings_startup") << std::endl;
}

// Which ids the dispatcher saves after: every id of the screens' families and fixed ids,
// refused or unknown ones included; never a navigation tab, and not where the store has
// saved the change itself (a new championship, an exchange, a simulated day).
TEST(SettingsScreens, WhichIdsTheDispatcherSavesAfter) {
    struct Case {
        const char* screen;
        const char* id;
        int saves;
    };
    // One family can appear on both sides: "create9" expects a save by the dispatcher, "create0"
    // expects none.
    const Case cases[] = {
        {"club", "color", 1},        {"club", "player3", 1},         {"club", "upgrade", 1},
        {"club", "stadium", 1},      {"club", "create9", 1},         {"events", "group", 1},
        {"events", "table_page", 1}, {"events", "simulate", 1},      {"settings", "quality2", 1},
        {"settings", "set3", 1},     {"settings", "defaults", 1},    {"settings", "match_intro", 1},
        {"settings", "credits", 0},  {"events", "create0", 0},       {"home", "settings", 0},
    };
    for (const Case& c : cases) {
        // A new run for each case, so no career change or count carries over from the case before.
        ShellRun run(test_run());
        ASSERT_TRUE(run.ok());
        Main& r = *run.root;
        r.tap(c.screen);
        // Read once the screen is open, so that only the second tap is measured.
        const int before = r.saves;
        r.tap(c.id);
        EXPECT_EQ(r.saves - before, c.saves) << c.screen << " / " << c.id;
    }
}

// Every menu screen keeps its texts inside the canvas at size 12 or more, and no two of its
// buttons overlap.
TEST(SettingsScreens, EveryMenuScreenKeepsItsLayout) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    struct Step {
        const char* name;
        std::function<void()> go;
    };
    // The steps share one run and depend on their order: "picker" taps an id of the quick screen,
    // and "champion" simulates the cup set just before it until champ is no longer negative.
    // Moving or removing a step changes what the later ones start from.
    const std::vector<Step> steps = {
        {"quick", [&] { r.tap("quick"); }},
        {"picker", [&] { r.tap("next_club1"); }},
        {"regions", [&] { r.tap("regions"); }},
        {"venues", [&] { r.tap("quick"); r.tap("venue"); }},
        {"sheet", [&] { r.tap("quick"); r.tap("sheet_away"); }},
        {"practice", [&] { r.tap("practice"); }},
        {"club", [&] { r.tap("club"); }},
        {"club selected", [&] { r.tap("player14"); }},
        {"events idle", [&] { r.tap("events"); }},
        {"competitions", [&] { r.tap("competitions"); }},
        {"league", [&] { r.club->enter(Competitions::COMPETITIONS[6], Competitions::entrants(Competitions::COMPETITIONS[6])[0]); r.tap("events"); }},
        {"groups", [&] { r.d->event = Championship::custom(2, 9); r.tap("events"); }},
        {"cup", [&] { r.d->event = Championship::custom(1, 9); r.tap("events"); }},
        {"champion", [&] { while (r.d->event->champ < 0) r.tap("simulate"); }},
        {"confirm", [&] { r.tap("confirm"); }},
        {"settings", [&] { r.tap("settings"); }},
        {"credits", [&] { r.tap("credits"); }},
        {"help", [&] { r.tap("help"); }},
    };
    for (const Step& s : steps) {
        s.go();
        // Ends any notice the taps raised, so that the screen's own texts are what gets measured.
        r.notice_time = 0;
        const auto log = run.draw_logged();
        for (const DrawEntry& e : log) {
            if (e.kind != "text" || e.text.empty()) continue;
            EXPECT_GE(e.size, 12.f) << s.name << ": " << e.text;
            EXPECT_GE(e.shape[0], 0.f) << s.name << ": " << e.text;
            EXPECT_LE(e.shape[1], 716.f) << s.name << ": " << e.text;
            // The right edge comes from the width a text was fitted to: one at x = 648 may have at
            // most 632. A width of 0 gives no edge to check.
            if (e.width > 0) { EXPECT_LE(e.shape[0] + e.width, 1280.f) << s.name << ": " << e.text; }
        }
        const auto& hits = run.ui().hits;
        // The first five hits are skipped as in screen_ids, and b starts after a so that each pair
        // is compared once: 8 hits give the pairs 5-6, 5-7 and 6-7.
        for (size_t a = 5; a < hits.size(); ++a) {
            for (size_t b = a + 1; b < hits.size(); ++b) {
                const Rect& p = hits[a].rect;
                const Rect& q = hits[b].rect;
                // A button inside a card of the same id is one control (the friendly's team cards).
                if (hits[a].id == hits[b].id) continue;
                // True only when the later hit lies wholly within the earlier one. The quick
                // screen may nest buttons this way; a later hit that covers an earlier, smaller
                // one still counts as an overlap.
                const bool inside = (q.x >= p.x && q.y >= p.y && q.x + q.w <= p.x + p.w && q.y + q.h <= p.y + p.h);
                if (inside && r.current_screen() == "quick") continue;
                // Strict comparisons let neighbours touch: a button from x = 100 to 150 and one
                // starting at 150 share an edge but don't overlap.
                const bool overlap = p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
                EXPECT_FALSE(overlap) << s.name << ": " << hits[a].id << " and " << hits[b].id;
            }
        }
    }
}

}  // namespace
