// The career screens on the real root: the academy, my club with its coin economy, the
// championship hub in its phases and the closing dialog, drawn and driven through the
// dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "club/championship.h"
#include "club/competitions.h"
#include "club/football_data.h"
#include "shell_fixture.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

// The hit ids after the five tabs of the navigation bar.
std::vector<std::string> screen_ids(const UI& ui) {
    std::vector<std::string> out;
    // With five hits or fewer the loop doesn't run and the result is empty; comparing `i` with the
    // size also avoids an unsigned subtraction that could wrap.
    for (size_t i = 5; i < ui.hits.size(); ++i) out.push_back(ui.hits[i].id);
    return out;
}

// Searches the hits left by the last draw, so a test draws first and then asks whether a button
// was offered.
bool has_id(const UI& ui, const std::string& id) {
    const auto ids = screen_ids(ui);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The texts of a draw log that begin with `prefix`, in drawing order.
std::vector<const DrawEntry*> texts_from(const std::vector<DrawEntry>& log, const std::string& prefix) {
    // The pointers refer to entries of the caller's log. They dangle once that log is reassigned
    // or destroyed, so use them before the next `log = run.draw_logged()`.
    std::vector<const DrawEntry*> out;
    for (const DrawEntry& e : log)
        if (e.kind == "text" && e.text.starts_with(prefix)) out.push_back(&e);
    return out;
}

// A league among the coded competitions with more than 16 entrants and no group phase.
int long_league() {
    for (int code : Competitions::COMPETITIONS) {
        // Skips the codes below 3 and the two named competitions before the entrant count is
        // looked at; the first code left with at least 17 entrants wins.
        if (code < 3 || code == Competitions::COL_II || code == Competitions::COL_I) continue;
        if (Competitions::entrants(code).size() > 16) return code;
    }
    // No real code is negative for the caller, which stops on this value with `ASSERT_GE(code, 0)`
    // before asking for entrants.
    return -1;
}

// A knockout day of `games` games between database teams.
EventRecord knockout_day(int games) {
    EventRecord e;
    // The same kind that tapping "create1" gives, so the hub draws the record as a cup.
    e.kind = 1;
    std::vector<int> teams;
    // Whole groups are appended, so the list can pass the 2 × games teams needed: 15 games need
    // 30, and the group that reaches 30 may bring more. The `resize` below cuts the surplus.
    for (int c = 1; c <= 16 && int(teams.size()) < 2 * games; ++c)
        for (int id : Atlas::groups(c)) teams.push_back(id);
    teams.resize(size_t(2 * games));
    e.ids = teams;
    // A single round, with the day left at its default, which the hub shows as "FECHA  1".
    e.rounds = {Competitions::bracket(teams)};
    return e;
}

TEST(ClubScreens, TheAcademyShowsItsDrillsAndTheirReward) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    run.root->d->training = 1;  // the passing drill has paid its reward
    run.root->tap("practice");
    const auto log = run.draw_logged();
    // The vectors are compared whole, so an extra hit, a missing one or a different order fails.
    EXPECT_EQ(screen_ids(run.ui()), (std::vector<std::string>{"drill0", "drill1", "drill2", "help"}));
    EXPECT_TRUE(find_text(log, "Practicar"));
    // Three drills are listed and one has already paid, so the reward label remains on two.
    EXPECT_EQ(texts_from(log, "Empezar   +100").size(), 2u);
    for (const char* t : {"01", "Pase y control", "Definición", "Penales", "Gana una tanda de penales."})
        EXPECT_TRUE(find_text(log, t)) << t;
    std::cout << "practice: " << run.render("club_practice") << std::endl;
}

TEST(ClubScreens, MyClubBeforeAndAfterASelectionAndAnUpgrade) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("club");
    auto log = run.draw_logged();
    std::vector<std::string> expected = {"portrait", "rename"};
    // Places 0 to 10 are the starters and 11 to 21 the bench; all 22 can be tapped.
    for (int i = 0; i < 22; ++i) expected.push_back("player" + std::to_string(i));
    for (const char* id : {"form", "tactic", "color", "auto", "academy", "stadium"}) expected.push_back(id);
    EXPECT_EQ(screen_ids(run.ui()), expected);
    for (const char* t : {"Mi club", "TITULARES", "SUPLENTES", "4-3-3", "Equilibrada", "Academia 0 · 650",
                          "Estadio 0 · 800", "Selecciona un jugador para entrenarlo", "Trofeos   0      Partidos   0"})
        EXPECT_TRUE(find_text(log, t)) << t;
    std::cout << "club: " << run.render("club_team") << std::endl;

    r.tap("player5");
    log = run.draw_logged();
    const PlayerRecord& five = r.d->team[5];
    EXPECT_TRUE(find_text(log, "Entrenar · 120"));
    // The price follows the level of the player being replaced: at level 70 it is 220 + 3 × 70 =
    // 430.
    EXPECT_TRUE(find_text(log, "Fichar +4 · " + std::to_string(220 + 3 * five.level)));
    EXPECT_TRUE(find_text(log, five.name + "   /   " + five.pos));
    EXPECT_FALSE(find_text(log, "Selecciona un jugador para entrenarlo"));
    // `name` points into the current `log`, so its colour is read before the log is replaced
    // further down.
    const DrawEntry* name = find_text(log, five.name);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->rgba, UI::INK.to_rgba8());  // the selected row is LIME with INK texts
    std::cout << "club selected: " << run.render("club_selected") << std::endl;

    r.tap("player5");  // again: the selection clears
    // -1 stands for no selection; tapping the selected place again returns to it.
    EXPECT_EQ(r.selected, -1);
    r.tap("academy");
    log = run.draw_logged();
    EXPECT_EQ(r.notice, "Mejora completada");
    EXPECT_TRUE(find_text(log, "Mejora completada"));
    // The academy costs 650, so 550 left means the club started with 1200. The label checked next
    // still asks 650 at level 1: the price doesn't grow with the level.
    EXPECT_TRUE(find_text(log, "550"));  // the coin chip
    EXPECT_TRUE(find_text(log, "Academia 1 · 650"));
    std::cout << "club upgraded: " << run.render("club_upgraded") << std::endl;

    // The cycles of the club's choices.
    r.d->color = 15;
    // Form, like the colour above and the tactic below, is put at its last value, so one tap has
    // to wrap it to 0. The highest values are 15 for the colour, 3 for the form and 2 for the
    // tactic.
    r.d->form = 3;
    r.d->tactic = 2;
    r.tap("color");
    r.tap("form");
    r.tap("tactic");
    EXPECT_EQ(r.d->color, 0);
    EXPECT_EQ(r.d->form, 0);
    EXPECT_EQ(r.d->tactic, 0);
}

TEST(ClubScreens, TheCoinEconomyAtItsEdges) {
    struct Case {
        const char* id;
        int64_t balance;
        int academy, stadium, level;  // level of the selected place 3
        bool accepted;
        int64_t balance_after;
        int academy_after, stadium_after, level_after;
    };
    // Each limit is tried from both sides. An academy upgrade passes with exactly 650 and fails
    // with 649, and level 5 refuses even with coins to spare. Training costs 120 (500 leaves 380)
    // and raises level 60 to 62 with academy 3; a player at 98 reaches 99, and one at 99 is
    // refused without being charged.
    const Case cases[] = {
        {"academy", 1000, 5, 0, 50, false, 1000, 5, 0, 50},
        {"academy", 650, 4, 0, 50, true, 0, 5, 0, 50},
        {"academy", 649, 0, 0, 50, false, 649, 0, 0, 50},
        {"stadium", 800, 0, 4, 50, true, 0, 0, 5, 50},
        {"stadium", 5000, 0, 5, 50, false, 5000, 0, 5, 50},
        {"upgrade", 120, 4, 0, 98, true, 0, 4, 0, 99},
        {"upgrade", 5000, 4, 0, 99, false, 5000, 4, 0, 99},
        {"upgrade", 119, 0, 0, 60, false, 119, 0, 0, 60},
        {"upgrade", 500, 3, 0, 60, true, 380, 3, 0, 62},
    };
    for (const Case& c : cases) {
        // A new run for each row keeps the balance, selection and save count of one case out of
        // the next.
        ShellRun run(test_run());
        ASSERT_TRUE(run.ok());
        Main& r = *run.root;
        r.tap("club");
        r.d->balance = c.balance;
        r.d->academy = c.academy;
        r.d->stadium = c.stadium;
        r.d->team[3].level = c.level;
        // Training acts on the selected place, so place 3 is chosen for all rows; the academy and
        // stadium rows pass through the same step without depending on it.
        r.tap("player3");
        // Read after the selection because taps save too; the later check must count just the tap
        // under test.
        const int saves = r.saves;
        r.tap(c.id);
        const std::string label = std::string(c.id) + " at " + std::to_string(c.balance);
        EXPECT_EQ(r.d->balance, c.balance_after) << label;
        EXPECT_EQ(r.d->academy, c.academy_after) << label;
        EXPECT_EQ(r.d->stadium, c.stadium_after) << label;
        EXPECT_EQ(r.d->team[3].level, c.level_after) << label;
        if (!c.accepted) { EXPECT_EQ(r.notice, "Saldo insuficiente o nivel máximo") << label; }
        EXPECT_EQ(r.saves, saves + 1) << label;  // saved whether taken or refused
    }
}

TEST(ClubScreens, TransfersAndTrainingNeedASelection) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("club");
    // With this many coins a refusal can't be due to the price, which leaves the missing selection
    // as its cause.
    r.d->balance = 100000;
    const int64_t before = r.d->balance;
    r.tap("upgrade");  // nobody selected
    r.tap("buy");
    // The notice is the one from "buy", which came last; the unchanged balance below covers
    // "upgrade" as well.
    EXPECT_EQ(r.notice, "Saldo insuficiente o nivel máximo");
    EXPECT_EQ(r.d->balance, before);
    r.tap("player4");
    // Level and id are copied before the purchase, since "buy" puts another player in the same
    // place and the price depends on the old level.
    const int level = r.d->team[4].level;
    const int64_t id = r.d->team[4].id;
    r.tap("buy");
    EXPECT_EQ(r.notice, "Fichaje completado");
    EXPECT_EQ(r.d->balance, before - (220 + 3 * level));
    EXPECT_NE(r.d->team[4].id, id);
    // The newcomer is four levels better, but never above 95: level 80 gives 84, while 93 gives 95
    // and not 97.
    EXPECT_EQ(r.d->team[4].level, std::min(level + 4, 95));
    // A player at 95 can't be replaced.
    r.d->team[6].level = 95;
    // Place 6 ends up selected whether or not the purchase cleared place 4, because tapping a
    // second starter moves the selection.
    r.tap("player6");
    // Still far above the 220 + 3 × 95 = 505 this transfer would cost, so the refusal comes from
    // the level.
    const int64_t balance = r.d->balance;
    r.tap("buy");
    EXPECT_EQ(r.notice, "Saldo insuficiente o nivel máximo");
    EXPECT_EQ(r.d->balance, balance);
}

TEST(ClubScreens, TheSelectionRuleAndTheAutomaticLineUp) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    // A reference to the live team, so the exchanges made by later taps are visible through it.
    auto& team = r.d->team;
    r.tap("club");
    // Two starters in a row move the selection; a starter then a bench player exchange.
    r.tap("player1");
    r.tap("player2");
    EXPECT_EQ(r.selected, 2);
    // The ids are copied first because the exchange changes which player each place holds.
    const int64_t two = team[2].id, twelve = team[12].id;
    // If the bench player were a keeper, the exchange would fall under the refusal tested further
    // down.
    ASSERT_NE(team[12].pos, "POR");
    r.tap("player12");
    EXPECT_EQ(team[2].id, twelve);
    EXPECT_EQ(team[12].id, two);
    EXPECT_EQ(r.selected, -1);
    // A keeper against an outfield player is refused, and the selection clears.
    ASSERT_EQ(team[0].pos, "POR");
    r.tap("player0");
    // Place 13 has to hold an outfield player for this pair to be mixed; two keepers could be
    // exchanged.
    r.tap("player13");
    EXPECT_EQ(r.notice, "Comprueba que los dos sean arqueros o jugadores de campo.");
    EXPECT_EQ(team[0].pos, "POR");
    EXPECT_EQ(r.selected, -1);
    // Outside 0..21 the family is an unknown id: nothing changes, and it is saved.
    const int saves = r.saves;
    // 22 is one past the last place, and the bare "player" has no number at all. Both reach the
    // dispatcher and are counted as a save, hence the + 2.
    r.tap("player22");
    r.tap("player");
    EXPECT_EQ(r.selected, -1);
    EXPECT_EQ(r.saves, saves + 2);

    // The automatic line-up: of two bench players of the starter's position and the same
    // better level, the one in the lower place comes in.
    const std::string pos = team[5].pos;
    // Below the 80 given to the two candidates, so that a replacement is worthwhile.
    team[5].level = 40;
    // Other starters of the same position could otherwise claim one of the two candidates, and
    // place 5 would no longer decide the tie.
    for (int i = 0; i < 11; ++i)
        if (i != 5 && team[size_t(i)].pos == pos) team[size_t(i)].level = 99;  // nobody better for them
    // Bench players who share the position get a made-up one each, such as "XX11", which leaves
    // places 15 and 18 as the sole candidates.
    for (int b = 11; b < 22; ++b)
        if (team[size_t(b)].pos == pos) team[size_t(b)].pos = "XX" + std::to_string(b);
    team[15].pos = pos;
    team[15].level = 80;
    team[18].pos = pos;
    team[18].level = 80;
    const int64_t fifteen = team[15].id, eighteen = team[18].id;
    r.tap("auto");
    EXPECT_EQ(team[5].id, fifteen);
    // The loser of the tie stays on the bench in its own place; with equal levels the search keeps
    // the first one found.
    EXPECT_EQ(team[18].id, eighteen);
    EXPECT_EQ(team[5].level, 80);
}

TEST(ClubScreens, RenameOpensTheEditorWithItsTextSelected) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("club");
    r.tap("rename");
    EXPECT_TRUE(r.editor->is_visible());
    EXPECT_EQ(r.editor->text(), r.d->name);
    EXPECT_TRUE(r.editor->has_selection());
    // The outer spaces are there to be trimmed when the name is committed; the one between the
    // words must survive.
    r.editor->set_text("  Deportivo Sur ");
    r.tap("rename");  // commits and closes only
    EXPECT_FALSE(r.editor->is_visible());
    EXPECT_EQ(r.d->name, "Deportivo Sur");
}

TEST(ClubScreens, TheHubWithoutAChampionshipAndTheOneAtATimeRule) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    // Three different counts, in the order league, cup, groups, so a title count shown under the
    // wrong format would be noticed.
    r.d->cups = {1, 0, 2};
    r.tap("events");
    auto log = run.draw_logged();
    EXPECT_EQ(screen_ids(run.ui()), (std::vector<std::string>{"create0", "create1", "create2", "competitions"}));
    for (const char* t : {"LIGA", "COPA", "GRUPOS", "Liga de los Ríos", "1 títulos", "0 títulos", "2 títulos",
                          "Ligas y copas de América     ›", "30 fechas · Ida y vuelta"})
        EXPECT_TRUE(find_text(log, t)) << t;
    EXPECT_EQ(find_text(log, "COPA")->rgba, UI::RED.to_rgba8());
    std::cout << "events idle: " << run.render("club_events_idle") << std::endl;

    // The formats run from 0 to 2, so this id creates nothing.
    r.tap("create3");
    EXPECT_FALSE(r.d->event);
    r.tap("create1");
    // Fatal on failure, because the lines that follow dereference the optional event.
    ASSERT_TRUE(r.d->event);
    EXPECT_EQ(r.d->event->kind, 1);
    EXPECT_EQ(r.current_screen(), "events");
    // A running championship is never overwritten, neither by a new one nor by an entry.
    const EventRecord running = *r.d->event;
    // The whole record is compared with the copy taken above, so even a partial change to the
    // running championship is caught.
    r.tap("create0");
    EXPECT_EQ(*r.d->event, running);
    r.tap("competitions");
    r.tap("competition_" + std::to_string(Competitions::COMPETITIONS[0]));
    r.tap("choose_" + std::to_string(Competitions::entrants(Competitions::COMPETITIONS[0])[0]));
    EXPECT_EQ(*r.d->event, running);

    // Closing it through the dialog.
    r.tap("events");
    r.tap("confirm");
    log = run.draw_logged();
    // The dialog offers two ways out: "events" goes back and keeps the championship, "reset_event"
    // deletes it. Both are followed below.
    EXPECT_EQ(screen_ids(run.ui()), (std::vector<std::string>{"events", "reset_event"}));
    EXPECT_TRUE(find_text(log, "¿Cerrar el campeonato?"));
    std::cout << "confirm: " << run.render("club_confirm") << std::endl;
    r.tap("events");
    EXPECT_EQ(*r.d->event, running);
    r.tap("confirm");
    r.tap("reset_event");
    EXPECT_FALSE(r.d->event);
    EXPECT_EQ(r.current_screen(), "events");
}

TEST(ClubScreens, ALongLeagueOnBothTablePages) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    const int code = long_league();
    ASSERT_GE(code, 0);
    const auto entrants = Competitions::entrants(code);
    // Enters the competition directly through the club instead of tapping "competitions" and the
    // choices after it.
    ASSERT_TRUE(r.club->enter(code, entrants[3]));
    r.tap("events");
    // Plays the first day, so the table has results and the heading moves on to day 2.
    r.tap("simulate");
    auto log = run.draw_logged();
    const size_t teams = entrants.size();
    EXPECT_TRUE(find_text(log, "FECHA  2     /     CLASIFICACIÓN"));
    EXPECT_TRUE(find_text(log, "Página 1 / 2  ›"));
    EXPECT_TRUE(has_id(run.ui(), "play_day"));
    EXPECT_TRUE(has_id(run.ui(), "simulate"));
    EXPECT_FALSE(has_id(run.ui(), "group"));
    // Matching from the start of the text keeps rank 11 out: "11.   " doesn't begin with "1.   ".
    EXPECT_EQ(texts_from(log, "1.   ").size(), 1u);
    EXPECT_EQ(texts_from(log, "16.   ").size(), 1u);
    EXPECT_TRUE(texts_from(log, "17.   ").empty());
    // The competitor's row, on one of the two pages, shows its name in LIME.
    const std::string own = ".   " + r.club->name_of(entrants[3]);
    // The ".   " before the name ties the match to a table row, so the club's name elsewhere on
    // the screen isn't counted.
    auto lime_rows = [&](const std::vector<DrawEntry>& entries) {
        int n = 0;
        for (const DrawEntry& e : entries)
            if (e.kind == "text" && e.text.ends_with(own) && e.rgba == UI::LIME.to_rgba8()) ++n;
        return n;
    };
    // Counted now because `log` is replaced when the page turns. The simulated result decides
    // which page holds the row, so the test later expects the two counts to add up to 1.
    int lime = lime_rows(log);
    EXPECT_TRUE(find_text(log, "PARTIDOS   /   " + std::to_string(teams / 2)));
    std::cout << "league page 1: " << run.render("club_events_league1") << std::endl;
    r.tap("table_page");
    log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "Página 2 / 2  ›"));
    EXPECT_EQ(texts_from(log, "17.   ").size(), 1u);
    // The last rank equals the number of entrants, so page 2 runs from 17 to the end of the table.
    EXPECT_EQ(texts_from(log, std::to_string(teams) + ".   ").size(), 1u);
    EXPECT_TRUE(texts_from(log, "16.   ").empty());
    EXPECT_EQ(lime + lime_rows(log), 1);
    std::cout << "league page 2: " << run.render("club_events_league2") << std::endl;
}

TEST(ClubScreens, AGroupPhaseShowsFourRowsAndStepsItsGroups) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("events");
    r.tap("create2");
    auto log = run.draw_logged();
    const std::vector<int> ids = r.club->group_ids();
    ASSERT_EQ(ids.size(), 16u);
    // Sixteen ids lie group after group, four to each, so the index divided by 4 gives the group:
    // index 9 is group 2, letter C.
    const int own = int(std::find(ids.begin(), ids.end(), r.club->competitor()) - ids.begin()) / 4;
    const std::string letters = "ABCD";
    EXPECT_TRUE(find_text(log, std::string("Grupo ") + letters[size_t(own)] + "  ›"));
    EXPECT_EQ(texts_from(log, "4.   ").size(), 1u);
    EXPECT_TRUE(texts_from(log, "5.   ").empty());
    EXPECT_FALSE(has_id(run.ui(), "table_page"));
    std::cout << "groups: " << run.render("club_events_groups") << std::endl;
    // Starting from C the taps show D, A, B and C again; the fourth step proves the wrap.
    for (int step = 1; step <= 4; ++step) {
        r.tap("group");
        log = run.draw_logged();
        EXPECT_TRUE(find_text(log, std::string("Grupo ") + letters[size_t((own + step) % 4)] + "  ›")) << step;
    }
    // The offset is relative to the competitor's own group and returns to 0 after four steps
    // instead of growing to 4.
    EXPECT_EQ(r.group_offset, 0);
    // Without a group phase "group" changes nothing.
    r.d->event = Championship::custom(0, 5);
    r.group_offset = 0;
    r.tap("group");
    EXPECT_EQ(r.group_offset, 0);
}

TEST(ClubScreens, KnockoutDaysByTheirNumberOfGames) {
    struct Case {
        int games;
        const char* phase;
        // `height` is the vertical distance between two rows and `size` the text size of the team
        // names.
        float height, size;
    };
    // Rows shrink as the games grow: 8 rows of 38 take 304, 15 of 22 take 330 and 16 of 20 take
    // 320, where the text drops to 15 as well. Fifteen games match none of the named phases and
    // share the general title.
    const Case cases[] = {{16, "ELIMINACIÓN", 20, 15}, {15, "ELIMINACIÓN", 22, 17}, {8, "OCTAVOS", 38, 17},
                          {4, "CUARTOS", 38, 17},      {2, "SEMIFINALES", 38, 17},  {1, "FINAL", 38, 17}};
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("events");
    for (const Case& c : cases) {
        // The event is replaced under the open hub, so one run serves all cases and the next draw
        // picks up the new record.
        r.d->event = knockout_day(c.games);
        const auto log = run.draw_logged();
        const std::string label = std::to_string(c.games) + " games";
        EXPECT_TRUE(find_text(log, std::string("FECHA  1     /     ") + c.phase)) << label;
        EXPECT_TRUE(find_text(log, "PARTIDOS   /   " + std::to_string(c.games))) << label;
        EXPECT_TRUE(find_text(log, "Últimos resultados   /   " + r.club->name_of(r.club->competitor()))) << label;
        // The home names, one a row.
        std::vector<const DrawEntry*> homes;
        for (const FixtureRow& game : r.d->event->rounds[0]) homes.push_back(find_text(log, r.club->name_of(game[0])));
        // "VS" stands in a game without a score, and none of these has been played, so there is
        // one for each game.
        ASSERT_EQ(texts_from(log, "VS").size(), size_t(c.games)) << label;
        for (size_t k = 0; k < homes.size(); ++k) {
            // A name that wasn't drawn leaves a null pointer in `homes`; the test must stop here
            // before reading its size and position.
            ASSERT_TRUE(homes[k]) << label;
            EXPECT_FLOAT_EQ(homes[k]->size, c.size) << label;
            // The first row has no predecessor; from the second on, the vertical positions are
            // compared pairwise.
            if (k > 0) { EXPECT_NEAR(homes[k]->shape[1] - homes[k - 1]->shape[1], c.height, 0.01) << label; }
        }
        // Nobody of the player's side plays here: only the simulation is offered.
        EXPECT_FALSE(has_id(run.ui(), "play_day")) << label;
        EXPECT_TRUE(has_id(run.ui(), "simulate")) << label;
        if (c.games == 16 || c.games == 15)
            std::cout << label << ": " << run.render("club_events_ko" + std::to_string(c.games)) << std::endl;
    }
}

TEST(ClubScreens, ACupToItsFinalAndAnEliminatedCompetitor) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("events");
    // Until the player's club goes out: it then sees only the simulation, and empty lines
    // for the days after its elimination.
    bool out = false;
    // The results depend on the seed, so seeds are tried until one eliminates the club early; once
    // `out` is set, the loop ends and that event stays in place for the checks below.
    for (int seed = 1; seed < 40 && !out; ++seed) {
        r.d->event = Championship::custom(1, seed);
        // A cup of this kind has four days: 8, 4, 2 and 1 games.
        for (int day = 0; day < 4 && r.d->event->champ < 0; ++day) {
            r.tap("simulate");
            // A missing fixture alone could also mean the cup is over; a champion still below 0
            // shows that it goes on without the club.
            if (r.d->event->champ < 0 && !r.club->fixture()) {
                out = true;
                break;
            }
        }
    }
    ASSERT_TRUE(out);
    auto log = run.draw_logged();
    EXPECT_FALSE(has_id(run.ui(), "play_day"));
    EXPECT_TRUE(has_id(run.ui(), "simulate"));
    EXPECT_TRUE(find_text(log, "Premio anterior   +" + std::to_string(r.d->event->reward) + " monedas"));
    std::cout << "eliminated: " << run.render("club_events_out") << std::endl;

    while (r.d->event->champ < 0) r.tap("simulate");
    // A reference to the live record, not a copy, so it follows later changes to the event.
    const EventRecord& e = *r.d->event;
    EXPECT_EQ(size_t(e.day), e.rounds.size());  // past the last day
    log = run.draw_logged();
    EXPECT_TRUE(find_text(log, "CAMPEÓN"));
    EXPECT_TRUE(find_text(log, r.club->name_of(e.champ)));
    // The day now equals the number of rounds, and the heading stays on the last one: after four
    // rounds it reads 4, not 5.
    EXPECT_TRUE(find_text(log, "FECHA  " + std::to_string(e.rounds.size()) + "     /     FINAL"));
    EXPECT_TRUE(find_text(log, "PARTIDOS   /   1"));
    EXPECT_TRUE(texts_from(log, "VS").empty());  // the final shows its score
    EXPECT_FALSE(has_id(run.ui(), "play_day"));
    EXPECT_FALSE(has_id(run.ui(), "simulate"));
    std::cout << "champion: " << run.render("club_events_final") << std::endl;
    // "simulate" after the final changes nothing.
    const EventRecord done = e;
    r.tap("simulate");
    // Compared with the copy `done`; `e` refers to the same record and would always match.
    EXPECT_EQ(*r.d->event, done);
}

TEST(ClubScreens, TheRecentResultsOfAPlayingCompetitor) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    Main& r = *run.root;
    r.tap("events");
    // A cup the player's club keeps winning: scores given for its own games.
    r.d->event = Championship::custom(1, 3);
    for (int day = 0; day < 2; ++day) {
        // On the second pass this also proves that the first 3–0 took the club through, since an
        // eliminated club has no fixture.
        ASSERT_TRUE(r.club->fixture());
        ASSERT_TRUE(r.club->resolve_day(ScorePair{3, 0}));
    }
    const auto log = run.draw_logged();
    // The club may play at home or away, so both orders of the score count as one of its results.
    int recent = 0;
    for (const DrawEntry& e : log)
        if (e.kind == "text" && (e.text.find("   3 – 0   ") != std::string::npos ||
                                 e.text.find("   0 – 3   ") != std::string::npos))
            ++recent;
    EXPECT_EQ(recent, 2);
    // Two rounds reduce 16 clubs to 4, so the third day is the semifinal, and "play_day" below
    // shows the club is still in it.
    EXPECT_TRUE(find_text(log, "FECHA  3     /     SEMIFINALES"));
    EXPECT_TRUE(has_id(run.ui(), "play_day"));
    std::cout << "semifinal: " << run.render("club_events_semis") << std::endl;
}

}  // namespace
