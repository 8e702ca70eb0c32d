// The match menus on the real root: the friendly set-up, the pickers, the catalogues and
// the squad sheet, drawn and driven through the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "club/competitions.h"
#include "club/football_data.h"
#include "shell/menus.h"
#include "shell_fixture.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

// The hit ids after the five tabs of the navigation bar.
std::vector<std::string> screen_ids(const UI& ui) {
    // Hits come in drawing order, so the tabs are skipped by index. A screen with five hits or
    // fewer yields an empty list, which makes this usable only where the navigation bar is drawn.
    std::vector<std::string> out;
    for (size_t i = 5; i < ui.hits.size(); ++i) out.push_back(ui.hits[i].id);
    return out;
}

// A category of the database with more than 16 teams.
int big_category() {
    // The first match is enough: the paging test needs just one category that spills onto a second
    // page, so 17 teams qualify and 16 do not.
    for (int c = 2; c <= 16; ++c)
        if (Atlas::groups(c).size() > 16) return c;
    // The caller asserts the result is not negative, so a database without such a category fails
    // there instead of being indexed with -1.
    return -1;
}

TEST(Menus, TheFriendlySetUpByDefaultAndAfterItsOptions) {
    ShellRun run(test_run());
    // A fatal check: it leaves the test before the root is dereferenced when the shell did not
    // start.
    ASSERT_TRUE(run.ok());
    run.root->tap("quick");
    auto log = run.draw_logged();
    for (const char* t : {"Partido rápido", "FORMATO", "11 contra 11", "POR TIEMPO", "3 minutos", "DIFICULTAD",
                          "Profesional", "INICIAR PARTIDO   →", "LOCAL", "VISITANTE", "Control   /   Jugar   ›"})
        EXPECT_TRUE(find_text(log, t)) << t;
    EXPECT_EQ(find_text(log, "INICIAR PARTIDO   →")->rgba, UI::INK.to_rgba8());  // the primary button
    // The comparison covers order and repeats as well as names: each side's next_club id is
    // registered twice, before its sheet id. A control added, dropped or moved on the screen has
    // to be reflected here.
    const std::vector<std::string> expected = {"next_club0", "next_club0", "sheet_home", "next_club1", "next_club1",
                                               "sheet_away", "format",     "time",       "set0",       "venue",
                                               "weather_0",  "weather_1",  "weather_2",  "help",       "watch",
                                               "start"};
    EXPECT_EQ(screen_ids(run.ui()), expected);
    std::cout << "quick: " << run.render("menus_quick") << std::endl;

    const int saves = run.root->saves;
    run.root->tap("format");
    run.root->tap("watch");
    run.root->tap("weather_2");
    // The log is a snapshot of one drawing, so it is taken again after the taps; the earlier one
    // still holds the default texts.
    log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "5 contra 5"));
    EXPECT_TRUE(find_text(log, "2 minutos"));
    EXPECT_TRUE(find_text(log, "Control   /   Ver IA vs. IA   ›"));
    EXPECT_TRUE(find_text(log, "Más deslizamiento y menos bote del balón."));
    // Each of the three taps above counts as one save, hence exactly three more.
    EXPECT_EQ(run.root->saves, saves + 3);
    // Five a side keeps its half length; eleven a side gets back the one chosen before.
    run.root->tap("time");
    // In this format the tap only leaves a notice.
    EXPECT_EQ(run.root->notice, "En 5 contra 5 se juegan dos tiempos de dos minutos.");
    run.root->tap("format");
    run.root->tap("time");
    // The 3 minutes shown at first came back with eleven a side, and the one "time" tap after that
    // moved them to 5. Had the two minutes of five a side been kept, the step would have started
    // from there.
    EXPECT_EQ(run.root->minutes(), 5);
    // "quick" resets format, venue, weather and watching, not the teams or the length.
    run.root->tap("quick");
    // Watching was on and the weather was 2 before this tap, so those two checks see a real
    // change, while the 5 minutes survive.
    EXPECT_EQ(run.root->format, 1);
    EXPECT_FALSE(run.root->watch);
    EXPECT_EQ(run.root->weather_idx, 0);
    EXPECT_EQ(run.root->minutes(), 5);
}

TEST(Menus, TheVenuePickerAndItsChoice) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    run.root->tap("quick");
    run.root->tap("venue");
    ASSERT_EQ(run.root->current_screen(), "picker");
    auto log = run.draw_logged();
    std::vector<std::string> expected = {"cancel_pick"};
    for (int v = 0; v < 16; ++v) expected.push_back("choose_" + std::to_string(v));
    EXPECT_EQ(screen_ids(run.ui()), expected);
    EXPECT_TRUE(find_text(log, "Elegir cancha"));
    // The current venue's card is LIME.
    const Hit& one = run.ui().hits[5 + 2];
    // Hit 5 + 2 is choose_1: the five tabs take 0 to 4, cancel_pick is 5 and choose_0 is 6. The
    // log has no ids, so the card is found as the first box with the same top left corner; the
    // size test must precede the indexing.
    const auto lime = std::find_if(log.begin(), log.end(), [&](const DrawEntry& e) {
        return e.kind == "box" && e.shape.size() >= 2 && e.shape[0] == one.rect.x && e.shape[1] == one.rect.y;
    });
    ASSERT_NE(lime, log.end());
    EXPECT_EQ(lime->rgba, UI::LIME.to_rgba8());
    std::cout << "venues: " << run.render("menus_venues") << std::endl;
    run.root->tap("choose_7");
    EXPECT_EQ(run.root->venue, 7);
    EXPECT_EQ(run.root->current_screen(), "quick");
    // An entry the picker does not list changes nothing and is not saved.
    run.root->tap("venue");
    // Counted after the picker is open, so that a save made by opening it could not disturb the
    // comparison.
    const int saves = run.root->saves;
    run.root->tap("choose_99");
    run.root->tap("choose_x");
    EXPECT_EQ(run.root->venue, 7);
    EXPECT_EQ(run.root->saves, saves);
}

TEST(Menus, PickingTheRivalSwapsTheSidesAndTheirKits) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("quick");
    r.team_a = 0;
    r.team_b = 5;
    r.strip_choice = {0, 1};
    // The side in the id decides which team the next choose_ tap replaces: 0 is home, 1 is away.
    r.tap("next_club0");
    EXPECT_EQ(r.picker, "home");
    EXPECT_EQ(r.region, 0);
    auto log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "Rival actual"));
    r.tap("choose_5");
    // Choosing the rival trades places instead of leaving one team on both sides: teams 0 and 5
    // become 5 and 0, and the kits {0, 1} travel with them as {1, 0}.
    EXPECT_EQ(r.team_a, 5);
    EXPECT_EQ(r.team_b, 0);
    EXPECT_EQ(r.strip_choice, (std::array<int, 2>{1, 0}));
    // Its own team again changes nothing; a new team drops that side's kit choice.
    r.tap("next_club0");
    r.tap("choose_5");
    EXPECT_EQ(r.team_a, 5);
    EXPECT_EQ(r.strip_choice, (std::array<int, 2>{1, 0}));
    r.tap("next_club1");
    r.tap("choose_3");
    EXPECT_EQ(r.team_b, 3);
    // Away goes from team 0 to team 3, so its kit 0 falls back to -1, no choice made; home keeps
    // its 1.
    EXPECT_EQ(r.strip_choice, (std::array<int, 2>{1, -1}));
}

TEST(Menus, ALongListPagesSixteenAtATime) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    const int category = big_category();
    ASSERT_GE(category, 0);
    const size_t teams = Atlas::groups(category).size();
    r.tap("quick");
    r.tap("next_club1");
    r.tap("region_" + std::to_string(category));
    ASSERT_EQ(r.current_screen(), "picker");
    auto log = run.draw_logged();
    // The division rounds up: 17 teams give (17 + 15) / 16 = 2 pages, 32 also give 2, and 33 give
    // 3.
    const std::string pages = "Página  1 / " + std::to_string((teams + 15) / 16) + "   ›";
    EXPECT_TRUE(find_text(log, pages)) << pages;
    // Counts the cards of the latest drawing, so the screen must be drawn again after a page turn
    // before this is called.
    auto cards = [&] {
        const auto ids = screen_ids(run.ui());
        return std::count_if(ids.begin(), ids.end(), [](const std::string& id) { return id.starts_with("choose_"); });
    };
    EXPECT_EQ(cards(), 16);
    std::cout << "teams: " << run.render("menus_teams") << std::endl;
    r.tap("pick_page");
    run.draw_logged();
    // The second page holds what is left, up to 16: one card for 17 teams, 16 for 40. The size is
    // made signed to match the type of the count.
    EXPECT_EQ(cards(), std::min<long>(16, long(teams) - 16));
    r.tap("pick_page");
    // Pages count from 0. The second tap reaches page 2 only if there is a third page; with 32
    // teams or fewer it wraps to the first.
    EXPECT_EQ(r.pick_page, teams > 32 ? 2 : 0);
    // Outside its range a family is an unknown id: nothing changes.
    r.tap("region_17");
    EXPECT_EQ(r.region, category);
}

TEST(Menus, TheCataloguesOfCategoriesAndCompetitions) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    // The whole map is replaced, so just these two competitions have titles. The values 1 and 2
    // exercise the singular and the plural.
    r.d->titles = std::map<int, int64_t>{{Competitions::COMPETITIONS[0], 1}, {Competitions::COMPETITIONS[1], 2}};
    r.tap("events");
    r.tap("competitions");
    ASSERT_EQ(r.current_screen(), "competitions");
    auto log = run.draw_logged();
    std::vector<std::string> expected = {"events"};
    for (int code : Competitions::COMPETITIONS) expected.push_back("competition_" + std::to_string(code));
    EXPECT_EQ(screen_ids(run.ui()), expected);
    int one = 0, two = 0;
    for (const DrawEntry& e : log) {
        if (e.kind != "text") continue;
        // The separator is part of the suffix, so a count such as 11 could not pass for 1.
        one += e.text.ends_with("   ·   1 título");
        two += e.text.ends_with("   ·   2 títulos");
    }
    EXPECT_EQ(one, 1);
    EXPECT_EQ(two, 1);
    std::cout << "competitions: " << run.render("menus_competitions") << std::endl;
    r.tap("competition_" + std::to_string(Competitions::COMPETITIONS[0]));
    EXPECT_EQ(r.picker, "event");
    EXPECT_EQ(r.current_screen(), "picker");
    std::cout << "entry: " << run.render("menus_entry") << std::endl;
    r.tap("cancel_pick");
    // Cancelling returns to the catalogue the picker was opened from, not to the friendly set-up.
    EXPECT_EQ(r.current_screen(), "competitions");
    r.tap("competition_12345");
    EXPECT_EQ(r.current_screen(), "competitions");

    r.tap("quick");
    r.tap("next_club0");
    r.tap("regions");
    log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "Equipos por liga"));
    // One id per label, plus one more control.
    EXPECT_EQ(screen_ids(run.ui()).size(), 1 + Atlas::LABELS.size());
    std::cout << "regions: " << run.render("menus_regions") << std::endl;
    r.tap("region_1");
    EXPECT_EQ(r.region, 1);
    EXPECT_EQ(r.current_screen(), "picker");
}

TEST(Menus, TheSquadSheetPaintsItsStarters) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("quick");
    r.tap("format");  // five a side: five starters
    r.tap("sheet_home");
    ASSERT_EQ(r.current_screen(), "sheet");
    const auto log = run.draw_logged();
    // A starter is recognised by its number being drawn in LIME. Texts are compared whole, so 1 is
    // not found inside 11.
    int lime_numbers = 0;
    for (int i = 1; i <= 22; ++i) {
        for (const DrawEntry& e : log)
            if (e.kind == "text" && e.text == std::to_string(i) && e.rgba == UI::LIME.to_rgba8()) ++lime_numbers;
    }
    EXPECT_EQ(lime_numbers, 5);
    const auto ids = screen_ids(run.ui());
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](const std::string& id) { return id.starts_with("look_"); }),
              22 + 1);
    std::cout << "sheet: " << run.render("menus_sheet") << std::endl;
    r.tap("back_sheet");
    EXPECT_EQ(r.current_screen(), "quick");
}

TEST(Menus, TheLoadingScreenFillsItsTrack) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.load_frame = nullptr;  // the loader stands still while the screen is drawn
    r.names = {"Atlético Río", "Cóndores"};
    r.go("loading");
    // 98 tasks and the two fixed steps: one step is one per cent.
    for (int i = 0; i < 98; ++i) r.loading->jobs.push_back({"scene", [] {}});
    struct Case {
        int step, warmup;
        float fill;
    };
    // The bar is 940 wide when full. 37 % of that is 347.8, drawn as 348; at 0 % a stub of 10
    // remains; 98 tasks and 2 warm-up steps fill it.
    for (const Case c : {Case{0, 0, 10}, Case{37, 0, 348}, Case{98, 2, 940}}) {
        r.loading->step = c.step;
        r.loading->warmup = c.warmup;
        const int percent = r.loading->percent();
        const auto log = run.draw_logged();
        const DrawEntry* text = find_text(log, std::to_string(percent) + " %");
        ASSERT_TRUE(text) << percent;
        EXPECT_EQ(text->align, 2);
        EXPECT_EQ(text->rgba, UI::LIME.to_rgba8());
        // The fill is picked out by its top edge at 556 and its colour; shape[2] is its width.
        const auto fill = std::find_if(log.begin(), log.end(), [](const DrawEntry& e) {
            return e.kind == "box" && e.shape[1] == 556 && e.rgba == UI::LIME.to_rgba8();
        });
        ASSERT_NE(fill, log.end());
        EXPECT_FLOAT_EQ(fill->shape[2], c.fill) << percent;
        // Without crests the sides show their lettered discs.
        EXPECT_TRUE(find_text(log, "AT"));
        // The disc takes the first two letters of the name in capitals, not its initials, and
        // keeps the accent. Cutting by bytes would split the Ó, which takes two in UTF-8.
        EXPECT_TRUE(find_text(log, "CÓ"));
        // The hits are read directly because screen_ids would skip this single one and return
        // nothing.
        ASSERT_EQ(run.ui().hits.size(), 1u);  // no navigation bar here
        EXPECT_EQ(run.ui().hits[0].id, "cancel_load");
        if (percent == 37) std::cout << "loading: " << run.render("menus_loading") << std::endl;
    }
    EXPECT_EQ(r.current_screen(), "loading");
}

}  // namespace
