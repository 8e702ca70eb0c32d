/*
 * Draws the match setup, picker, league and competition catalogs, roster sheet and loading
 * screens, and answers the button ids that most of them emit. The constructor registers a draw
 * function per screen and one action handler with the shared Main object, where the selection
 * state lives. Drawing only reads that state and lays out clickable areas tagged with string ids.
 * A click comes back to act as such an id, which changes the state and usually moves to another
 * screen. The picker serves home team, away team, venue and championship entry alike, and
 * root_.picker says which one is in progress, so it must be set before the list of ids is built.
 */
#include "shell/menus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"
#include "club/competitions.h"
#include "club/football_data.h"
#include "figures/strips.h"
#include "club/venues.h"
#include "shell/club_screens.h"
#include "shell/match_flow.h"
#include "shell/root_flow.h"
#include "shell/settings_screens.h"
#include "shell/ui.h"
#include "simulation/tactics.h"

namespace zarvo {
namespace {

// Cards per picker page, drawn as four columns by four rows. open_picker, the pick_page action and
// pick_list all divide by it, so they agree on which page holds a given entry.
constexpr int PAGE = 16;
const Color FRAME = Color::hex("35546b");

// Indexed by weather_idx clamped to 0..2, so the order has to match the weather buttons drawn
// above the line.
constexpr const char* WEATHER_LINES[3] = {"El clima se sortea al comenzar el partido.",
                                          "Césped firme y mayor agarre al girar.",
                                          "Más deslizamiento y menos bote del balón."};

// A null outfit means the team has no kit art; the screens check this before drawing a shield and
// shift or replace the text when it is false.
bool has_kits(int team) {
    return Strips::outfits(team) != nullptr;
}

Color team_color(const Main& root, int team) {
    return Color::hex(root.club->color_of(team), UI::CARD);
}

// The accent of a venue as a colour.
Color venue_accent(int venue) {
    const VenueColour c = Venues::info(venue).accent;
    return Color{c.r, c.g, c.b, 1};
}

// Suffix appended to the region label in the picker heading. It carries its own leading separator,
// so category 0 can return an empty string and leave no stray slash.
std::string season(int category) {
    if (category == 0) return "";
    if (category == 1) return "   /   Copa América 2024";
    return "   /   2026";
}

// Builds a catalog card's second line from the entrant count, a format phrase chosen by code, and
// the titles won. With 16 entrants, code 0 and one title it reads "16 equipos   ·   Grupos 2024
// ·   1 título".
std::string competition_detail(const Career& d, int code) {
    std::string t = std::to_string(Competitions::entrants(code).size()) + " equipos";
    if (code == Competitions::COL_I)
        t += "   ·   Cuartos 2026";
    else if (code == Competitions::COL_II)
        t += "   ·   Cuadrangulares 2026";
    else if (code == 0)
        t += "   ·   Grupos 2024";
    else if (code == 1 || code == 2)
        t += "   ·   Grupos 2026";
    else
        t += "   ·   Ida y vuelta";
    // The titles table may be absent, so it is tested before use. Lookup goes through find, which
    // adds no entry, and a count of zero prints nothing.
    if (d.titles) {
        auto it = d.titles->find(code);
        if (it != d.titles->end() && it->second > 0)
            t += "   ·   " + std::to_string(it->second) + (it->second == 1 ? " título" : " títulos");
    }
    return t;
}

std::string category_detail(int category) {
    std::string t = std::to_string(Atlas::groups(category).size()) + " equipos";
    t += category == 0 ? "   ·   Zarvo FC" : category == 1 ? "   ·   2024" : "   ·   2026";
    return t;
}

}  // namespace

// Strict parser for ids such as "choose_12": each digit is folded in as n * 10 + digit, so 1
// becomes 12. An empty suffix, a sign or any other non-digit gives nullopt, which means a returned
// value is never negative.
std::optional<int> id_number(const std::string& id, std::string_view prefix) {
    // At most nine digits are accepted, so the largest result is 999999999 and the multiplication
    // below cannot overflow a 32-bit int.
    if (!id.starts_with(prefix) || id.size() == prefix.size() || id.size() > prefix.size() + 9) return std::nullopt;
    int n = 0;
    for (size_t i = prefix.size(); i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return std::nullopt;
        n = n * 10 + (id[i] - '0');
    }
    return n;
}

// The registered lambdas capture this, so the object must stay at the same address and outlive any
// use of those screens and actions. root.ui is dereferenced at once and has to exist already.
Menus::Menus(Main& root) : root_(root) {
    UI& ui = *root.ui;
    ui.screens["quick"] = [this](UI& u) { quick(u); };
    ui.screens["picker"] = [this](UI& u) { pick_list(u); };
    ui.screens["regions"] = [this](UI& u) { catalog(u, false); };
    ui.screens["competitions"] = [this](UI& u) { catalog(u, true); };
    ui.screens["sheet"] = [this](UI& u) { roster_sheet(u); };
    ui.screens["loading"] = [this](UI& u) { loading_view(u); };
    root.actions.push_back([this](const std::string& id) { return act(id); });
    club_ = std::make_unique<ClubScreens>(root);
    settings_ = std::make_unique<SettingsScreens>(root);
}

// Defined here because destroying the unique_ptr members needs the complete ClubScreens and
// SettingsScreens types, whose headers this source includes.
Menus::~Menus() = default;

// Lists the selectable ids for the current picker: venue numbers, the entrants of
// root_.competition, or the teams of root_.region. A position in this list determines both the
// page and the card slot, so drawing, paging and click checks all call it rather than keep their
// own copy.
std::vector<int> Menus::pick_ids() const {
    std::vector<int> ids;
    if (root_.picker == "venue") {
        for (int v = 0; v < Venues::COUNT; ++v) ids.push_back(v);
    } else if (root_.picker == "event") {
        const auto entrants = Competitions::entrants(root_.competition);
        ids.assign(entrants.begin(), entrants.end());
    } else {
        const auto group = Atlas::groups(root_.region);
        ids.assign(group.begin(), group.end());
    }
    return ids;
}

// Starts a selection. For a team it also switches the region to the one holding the current team
// and opens on the page where that team appears; venue and event picks start on page 0.
void Menus::open_picker(const std::string& target) {
    root_.picker = target;
    root_.pick_page = 0;
    if (target == "home" || target == "away") {
        const int team = target == "home" ? root_.team_a : root_.team_b;
        // The region must be set before pick_ids runs, since the list is built from it.
        root_.region = Club::category(team);
        const std::vector<int> ids = pick_ids();
        const auto at = std::find(ids.begin(), ids.end(), team);
        // Integer division turns a position into a page: position 20 lands on page 1, the second
        // one. A team missing from the list leaves page 0.
        if (at != ids.end()) root_.pick_page = int(at - ids.begin()) / PAGE;
    }
    root_.go("picker");
}

// Applies a choice that act has already checked against the current list, then leaves the picker.
// The exception is a refused championship entry, which shows a message and stays on the screen.
void Menus::pick(int n) {
    Main& r = root_;
    if (r.picker == "event") {
        // The one championship at a time is never overwritten by a new entry.
        if (r.d->event && r.d->event->champ < 0) {
            r.toast("Termina o reinicia el campeonato actual antes de inscribirte en otro.");
            return;
        }
        r.club->enter(r.competition, n);  // saves by itself
        // Puts the championship screen's group and table views back at the start, since old
        // offsets belonged to the previous event.
        r.group_offset = 0;
        r.table_page = 0;
        r.go("events");
        return;
    }
    if (r.picker == "venue") {
        r.venue = n;
        r.go("quick");
        return;
    }
    const bool home = r.picker == "home";
    // References let one code path serve both sides: writing mine or theirs changes team_a or
    // team_b directly.
    int& mine = home ? r.team_a : r.team_b;
    int& theirs = home ? r.team_b : r.team_a;
    const int side = home ? 0 : 1;
    // Picking the opponent swaps the two sides, so the strip choices swap too and stay with their
    // clubs. A different club resets this side's strip to -1, no explicit choice, and re-picking
    // the same club keeps it. These tests need the old ids, so they come before the assignments.
    if (n == theirs) {
        std::swap(r.strip_choice[0], r.strip_choice[1]);
    } else if (n != mine) {
        r.strip_choice[size_t(side)] = -1;
    }
    // The opponent takes over the old team before it is overwritten. With home 3 and away 7,
    // picking 7 for home gives home 7 and away 3, so this never makes both sides the same club.
    if (n == theirs) theirs = mine;
    mine = n;
    r.go("quick");
}

// Maps a clicked id to a state change. NO means the id was not handled here, SAVE that it was
// handled and the state should be stored, NO_SAVE that it was handled with nothing for the caller
// to store.
Main::Taken Menus::act(const std::string& id) {
    using T = Main::Taken;
    Main& r = root_;
    const std::string& screen = r.current_screen();
    // Families.
    if (id.starts_with("choose_") && screen == "picker") {
        const auto n = id_number(id, "choose_");
        const std::vector<int> ids = pick_ids();
        // The number must be in the list currently offered; otherwise the click is consumed
        // without effect.
        if (!n || std::find(ids.begin(), ids.end(), *n) == ids.end()) return T::NO_SAVE;
        pick(*n);
        // Championship entry saves by itself, and a refused entry changes nothing, so neither
        // needs another save.
        return r.picker == "event" ? T::NO_SAVE : T::SAVE;
    }
    if (id.starts_with("region_")) {
        const auto n = id_number(id, "region_");
        // id_number never yields a negative value, so only the upper bound is checked; regions run
        // from 0 to 16. The picker target is left alone, so a home or away selection continues in
        // the new region.
        if (!n || *n > 16) return T::NO;
        r.region = *n;
        r.pick_page = 0;
        r.go("picker");
        return T::SAVE;
    }
    if (id.starts_with("competition_")) {
        const auto n = id_number(id, "competition_");
        const auto& codes = Competitions::COMPETITIONS;
        // Competition codes are matched against the table rather than a range, and the code must
        // be stored before open_picker because the entrants depend on it.
        if (!n || std::find(codes.begin(), codes.end(), *n) == codes.end()) return T::NO;
        r.competition = *n;
        open_picker("event");
        return T::SAVE;
    }
    if (id == "sheet_home" || id == "sheet_away" || id == "sheet_event") {
        r.sheet_id = id == "sheet_home" ? r.team_a : id == "sheet_away" ? r.team_b : r.club->competitor();
        // The originating screen is stored before go changes it. back_sheet returns there, and
        // roster_sheet also uses it to decide how many starters to mark.
        r.sheet_back = screen;
        r.go("sheet");
        return T::SAVE;
    }
    if (id.starts_with("weather_") && screen == "quick") {
        const auto n = id_number(id, "weather_");
        if (!n) return T::NO;
        // An out-of-range number is pulled to the nearest valid weather instead of being refused,
        // so 9 becomes 2.
        r.weather_idx = std::clamp(*n, 0, 2);
        return T::SAVE;
    }
    // Fixed ids.
    if (id == "next_club0" || id == "next_club1") {
        open_picker(id == "next_club0" ? "home" : "away");
    } else if (id == "venue") {
        open_picker("venue");
    } else if (id == "format") {
        // Toggles between 0 and 1; 1 is eleven-a-side.
        r.format = 1 - r.format;
    } else if (id == "time") {
        // Only eleven-a-side cycles through the three durations; the other format keeps its fixed
        // length and explains that in a toast.
        if (r.format == 1)
            r.time_idx = (r.time_idx + 1) % 3;
        else
            r.toast("En 5 contra 5 se juegan dos tiempos de dos minutos.");
    } else if (id == "watch") {
        r.watch = !r.watch;
    } else if (id == "cancel_pick") {
        r.go(r.picker == "event" ? "competitions" : "quick");
    } else if (id == "regions") {
        r.go("regions");
    } else if (id == "pick_page") {
        // Rounds the page count up: 33 entries give (33 + 15) / 16 = 3 pages. The button then
        // wraps from the last page to the first, and the check below avoids a modulo by zero on an
        // empty list.
        const int pages = (int(pick_ids().size()) + PAGE - 1) / PAGE;
        if (pages > 0) r.pick_page = (r.pick_page + 1) % pages;
        // Discards the clickable areas of the page just left. The list check for choose_ ids
        // covers all pages, so it would not reject a click on an old card.
        r.ui->hits.clear();
    } else if (id == "back_picker") {
        r.go("picker");
    } else if (id == "competitions") {
        r.go("competitions");
    } else if (id == "back_sheet") {
        r.go(r.sheet_back);
    } else {
        return T::NO;
    }
    return T::SAVE;
}

// ---- Screens ---------------------------------------------------------------------------

void Menus::quick(UI& ui) const {
    const Main& r = root_;
    ui.head("Partido rápido", "Toca un equipo o la cancha para ver la lista completa.");
    // The two team cards.
    for (int side = 0; side < 2; ++side) {
        const int team = side == 0 ? r.team_a : r.team_b;
        const float x = side == 0 ? 54.f : 666.f, y = 200, w = 560, h = 150;
        const std::string id = side == 0 ? "next_club0" : "next_club1";
        ui.box(x, y, w, h, Rect{x, y, w, h}.contains(ui.mouse) ? UI::CARD.lightened(0.06f) : UI::CARD, 14);
        ui.box(x, y, 10, h, team_color(r, team), 4);
        float tx = x + 32;
        if (has_kits(team)) {
            ui.shield(team, x + 28, y + 30, 88);
            // Text starts further right when a shield is drawn. The name's width limit below is
            // computed from this position, so it ends before the arrow button in either case.
            tx = x + 134;
        }
        std::string word = side == 0 ? "LOCAL" : "VISITANTE";
        const int choice = r.strip_choice[size_t(side)];
        // Only strip values 0 and 1 are named; -1 adds nothing to the side label.
        if (has_kits(team) && (choice == 0 || choice == 1)) word += choice == 0 ? "   /   TITULAR" : "   /   ALTERNATIVA";
        ui.label(tx, y + 44, word, 15, UI::SOFT, 1);
        ui.label(tx, y + 92, r.club->name_of(team), 32, UI::WHITE, 2, x + w - 90 - tx);
        ui.btn(id, x + w - 70, y + 18, 52, 52, "›", false, 30);
        // The whole card carries the same id as its arrow button, so either one opens the picker
        // for that side.
        ui.add_hit({x, y, w, h}, id);
        ui.box(x + w - 194, y + h - 58, 176, 44, FRAME, 11);
        ui.btn(side == 0 ? "sheet_home" : "sheet_away", x + w - 192, y + h - 56, 172, 40, "Plantilla", false, 17);
    }
    // The option rows.
    const int difficulty = std::clamp(r.cfg ? (*r.cfg)[0] : 2, 0, 4);
    const int light = Venues::BLOCKS[size_t(std::clamp(r.venue, 0, Venues::COUNT - 1))].light;
    ui.option("format", 54, 372, 275, "FORMATO", r.format == 1 ? "11 contra 11" : "5 contra 5");
    ui.option("time", 349, 372, 275, "POR TIEMPO", std::to_string(r.minutes()) + " minutos");
    ui.option("set0", 644, 372, 275, "DIFICULTAD", Main::CHOICES[0][size_t(difficulty)]);
    ui.option("venue", 939, 372, 287, "CANCHA   /   " + upper_es(Venues::TIMES[size_t(light)]),
              Venues::NAMES[size_t(std::clamp(r.venue, 0, Venues::COUNT - 1))]);
    ui.label(644, 476, Tactics::TITLES[size_t(difficulty)], 16, UI::BLUE, 0, 582);
    // Weather.
    ui.label(54, 512, "CLIMA", 14, UI::SOFT, 1);
    for (int k = 0; k < 3; ++k) {
        ui.btn("weather_" + std::to_string(k), 54 + 190.f * float(k), 526, 176, 50, Main::WEATHER[size_t(k)],
               k == r.weather_idx, 19);
    }
    ui.label(54, 608, WEATHER_LINES[std::clamp(r.weather_idx, 0, 2)], 16, UI::SOFT, 0, 560);
    // Buttons.
    ui.btn("help", 666, 526, 270, 50, "Ver controles", false, 18);
    ui.btn("watch", 956, 526, 270, 50,
           std::string("Control   /   ") + (r.watch ? "Ver IA vs. IA" : "Jugar") + "   ›", false, 18);
    ui.btn("start", 666, 592, 560, 62, "INICIAR PARTIDO   →", true, 23);
}

void Menus::pick_list(UI& ui) const {
    const Main& r = root_;
    // Uses the same list as act, so each card drawn here carries an id that act will accept while
    // the selection state is unchanged.
    const std::vector<int> ids = pick_ids();
    const bool venue = r.picker == "venue", event = r.picker == "event";
    const bool home = r.picker == "home";
    if (venue) {
        ui.head("Elegir cancha", "Las 16 canchas admiten ambos formatos.");
    } else if (event) {
        ui.head(Club::competition_title(r.competition),
                "Elige tu equipo para jugar o simular el campeonato. Se guardará tu progreso.");
    } else {
        const std::string hint = std::string(Atlas::LABELS[size_t(std::clamp(r.region, 0, 16))]) + season(r.region) +
                                 "     ·     " + std::to_string(ids.size()) +
                                 " equipos     ·     Si eliges al rival, intercambian sus lugares.";
        ui.head(home ? "Equipo local" : "Equipo visitante", hint);
        // Shortcuts to two regions, offered for team picks only. They go through the same region_
        // handling as the catalog cards, which also returns to page 0.
        ui.btn("region_1", 220, 192, 170, 42, "Selecciones", r.region == 1, 18);
        ui.btn("region_2", 402, 192, 190, 42, "Clubes Colombia", r.region == 2, 17);
        ui.btn("regions", 604, 192, 220, 42, "Todas las ligas   ›", false, 18);
    }
    ui.btn("cancel_pick", 54, 192, 152, 42, "‹   Volver", false, 18);
    const int pages = (int(ids.size()) + PAGE - 1) / PAGE;
    // The stored page is clamped for drawing, in case it lies beyond a shorter list. An empty list
    // uses page 0 and the card loop stops at once.
    const int page = pages > 0 ? std::clamp(r.pick_page, 0, pages - 1) : 0;
    if (int(ids.size()) > PAGE) {
        char text[64];
        std::snprintf(text, sizeof text, "Página  %d / %d   ›", page + 1, pages);
        ui.btn("pick_page", 1026, 192, 200, 42, text, false, 17);
    }
    // A championship entry has no current choice, so -1 is used to leave the cards unhighlighted.
    const int current = venue ? r.venue : event ? -1 : home ? r.team_a : r.team_b;
    const int other = home ? r.team_b : r.team_a;
    for (int k = 0; k < PAGE; ++k) {
        // Position in the full list, not on the page; k alone gives the slot. Slot 6 is column 2,
        // row 1, so its card sits at x 646, y 354.
        const size_t at = size_t(page * PAGE + k);
        if (at >= ids.size()) break;
        const int n = ids[at];
        const float x = 54 + 296.f * float(k % 4), y = 250 + 104.f * float(k / 4), w = 284, h = 94;
        const bool chosen = n == current;
        const Rect rect{x, y, w, h};
        ui.box(x, y, w, h, chosen ? UI::LIME : rect.contains(ui.mouse) ? UI::CARD.lightened(0.08f) : UI::CARD, 12);
        ui.box(x, y, 8, h, venue ? venue_accent(n) : team_color(r, n), 4);
        float tx = x + 24;
        // Venue numbers are not team ids, so the kit lookup is skipped for them.
        if (!venue && has_kits(n)) {
            ui.shield(n, x + 20, y + 17, 60);
            tx = x + 92;
        }
        const Color ink = chosen ? UI::INK : UI::WHITE;
        const Color soft = chosen ? UI::INK : UI::SOFT;
        const std::string title = venue ? std::string(Venues::NAMES[size_t(n)]) : r.club->name_of(n);
        std::string detail;
        const int category = Club::category(n);
        if (venue) {
            detail = Venues::caption(n);
        } else if (event && r.competition < 3) {
            detail = std::string("Grupo ") + "ABCDEFGH"[std::min<size_t>(at / 4, 7)] + "   ·   " +
                     (r.competition == 0 ? std::string("2024") : std::string(Atlas::LABELS[size_t(category)]));
        } else if (!event && n == other) {
            detail = "Rival actual";
        } else if (category == 0) {
            char text[32];
            // Shown counting from one and padded to two digits: id 0 reads "Club 01".
            std::snprintf(text, sizeof text, "Club %02d", n + 1);
            detail = text;
        } else if (category == 1) {
            detail = "Selección   ·   2024";
        } else {
            detail = std::string(Atlas::LABELS[size_t(category)]) + "   ·   " +
                     std::to_string(Club::roster(n).size()) + " jugadores";
        }
        ui.label(tx, y + 42, title, 20, ink, 1, x + w - 14 - tx);
        ui.label(tx, y + 72, detail, 14, soft, 0, x + w - 14 - tx);
        ui.add_hit(rect, "choose_" + std::to_string(n));
    }
}

// One grid drawn from two sources: competition codes or region labels. The two modes differ in the
// text, the highlighted titles, the back button and the id prefix, which decides the branch act
// takes.
void Menus::catalog(UI& ui, bool tournaments) const {
    const Main& r = root_;
    if (tournaments) {
        ui.head("Ligas y copas de América",
                "Elige una competición y luego tu equipo. Formatos adaptados para Zarvo FC.");
    } else {
        ui.head("Equipos por liga", "Elige una liga o consulta las selecciones de la Copa América 2024.");
    }
    ui.btn(tournaments ? "events" : "back_picker", 54, 192, 152, 42, "‹   Volver", false, 18);
    const size_t count = tournaments ? Competitions::COMPETITIONS.size() : Atlas::LABELS.size();
    for (size_t k = 0; k < count; ++k) {
        const float x = 54 + 296.f * float(k % 4), y = 250 + 88.f * float(k / 4), w = 284, h = 80;
        const Rect rect{x, y, w, h};
        ui.box(x, y, w, h, rect.contains(ui.mouse) ? UI::CARD.lightened(0.1f) : UI::CARD, 12);
        std::string title, detail, id;
        bool lime = false;
        if (tournaments) {
            const int code = Competitions::COMPETITIONS[k];
            title = Club::competition_title(code);
            detail = competition_detail(*r.d, code);
            lime = code < 4 || code == Competitions::COL_I || code == Competitions::COL_II;
            id = "competition_" + std::to_string(code);
        } else {
            // The position in the label table is itself the region number, so reordering the
            // labels would change what each region_ id opens.
            const int category = int(k);
            title = std::string(Atlas::LABELS[k]);
            detail = category_detail(category);
            lime = category <= 1;
            id = "region_" + std::to_string(category);
        }
        ui.label(x + 18, y + 34, title, 22, lime ? UI::LIME : UI::WHITE, 1, w - 60);
        ui.label(x + 18, y + 62, detail, 16, UI::SOFT, 0, w - 60);
        ui.label(x + w - 30, y + 52, "›", 28, UI::LIME, 1);
        ui.add_hit(rect, id);
    }
}

void Menus::roster_sheet(UI& ui) const {
    const Main& r = root_;
    const int id = r.sheet_id;
    // Eleven starters when the sheet was opened from the championship screen, whatever the quick
    // match format is; otherwise the format decides between 11 and 5.
    const int starters = r.sheet_back == "events" || r.format == 1 ? 11 : 5;
    // The flow object supplies the list for the given number of starters when it exists; without
    // it the plain club roster is shown.
    const std::vector<PlayerRecord> list = r.flow ? r.flow->sheet(id, starters) : Club::roster(id);
    const int category = Club::category(id);
    const std::string source = category == 0 ? "Zarvo FC"
                               : category == 1
                                   ? "Copa América 2024"
                                   : std::string(Atlas::LABELS[size_t(category)]) + " 2026";
    // Category 0 gets neither shield nor kit button, so its name can use the wider space. For the
    // others the name moves right of the shield and is limited to 415, ending at 567, before the
    // kit button at 692.
    float name_x = 54, name_w = 698;
    if (category > 0) {
        ui.shield(id, 54, 96, 84);
        name_x = 152;
        name_w = 415;
        ui.btn("show_kit", 692, 104, 200, 46, "Ver uniforme  3D", true, 18);
    }
    ui.btn("look_0", 906, 104, 180, 46, "Ver rostros  3D", false, 18);
    ui.btn("back_sheet", 1100, 104, 126, 46, "‹   Volver", false, 18);
    ui.label(name_x, 146, r.club->name_of(id), 42, UI::WHITE, 2, name_w);
    std::string line = source + "     /     " + std::to_string(list.size()) + " jugadores     ·     Titulares en verde";
    if (category >= 2) line += "     ·     * Dorsal asignado por el juego";
    ui.label(name_x, 180, line, 15, UI::SOFT, 0, 1226 - name_x);
    // Two columns of 13 rows, so at most 26 players are drawn even though the heading counts the
    // whole list. Index 15 falls in the right column, third row, at y 276.
    for (size_t i = 0; i < list.size() && i < 26; ++i) {
        const PlayerRecord& p = list[i];
        const float x = i < 13 ? 54.f : 646.f, y = 204 + 36.f * float(i % 13), w = 580, h = 34;
        ui.box(x, y, w, h, i % 2 == 0 ? UI::CARD : UI::CARD.darkened(0.27f), 6);
        // The first entries are treated as the starters, so the colouring depends on the list
        // order.
        const Color ink = int(i) < starters ? UI::LIME : UI::WHITE;
        // A player without a shirt number shows the list position counted from one. The asterisk
        // marks numbers flagged as assigned: shirt 9 becomes "9*".
        const std::string number = std::to_string(p.shirt ? *p.shirt : int(i) + 1) + (p.assigned.value_or(false) ? "*" : "");
        ui.label(x + 14, y + 24, number, 17, ink, 1);
        ui.label(x + 70, y + 24, p.pos, 15, UI::SOFT, 1);
        ui.label(x + 130, y + 24, p.name, 17, ink, 1, w - 180);
        ui.label(x + w - 28, y + 25, "›", 22, UI::SOFT, 1);
        // The id carries the position in this list, not the shirt number, so its reader needs the
        // same list order.
        ui.add_hit({x, y, w, h}, "look_" + std::to_string(i));
    }
}

void Menus::loading_view(UI& ui) const {
    const Main& r = root_;
    // Fills the whole 1280 by 720 layout so nothing of the previous screen shows through.
    ui.box(0, 0, 1280, 720, UI::INK, 0);
    ui.image("icon.png", {54, 28, 52, 52});
    ui.label(120, 66, "ZARVO FC", 28, UI::LIME, 2);
    ui.label(726, 66, upper_es(Venues::NAMES[size_t(std::clamp(r.venue, 0, Venues::COUNT - 1))]), 22, UI::SOFT, 1,
             500, 2);
    const std::array<int, 2> teams = {r.team_a, r.team_b};
    for (int side = 0; side < 2; ++side) {
        const float cx = side == 0 ? 340.f : 940.f;
        const int team = teams[size_t(side)];
        // Teams without kits get a disc in the side's colour with a two-character prefix of the
        // name in capitals. Names and colours come from the per-side arrays in Main, while the
        // team id is used for the shield.
        if (has_kits(team)) {
            ui.shield(team, cx - 67, 196, 134);
        } else {
            ui.disc({cx, 263}, 63, Color::hex(r.colors[size_t(side)], UI::CARD));
            ui.label(cx - 60, 279, upper_es(utf8_prefix(r.names[size_t(side)], 2)), 44, UI::INK, 2, 120, 1);
        }
        ui.label(cx - 270, 392, r.names[size_t(side)], 37, UI::WHITE, 2, 540, 1);
    }
    ui.label(540, 282, "VS", 51, UI::LIME, 2, 200, 1);
    // With no loader present, progress reads 0 and the title stays empty. The clamp keeps the bar
    // within its track.
    const int percent = r.loading ? std::clamp(r.loading->percent(), 0, 100) : 0;
    ui.label(170, 540, r.loading ? r.loading->title() : "", 20, UI::WHITE, 1);
    ui.label(910, 540, std::to_string(percent) + " %", 20, UI::LIME, 1, 200, 2);
    ui.box(170, 556, 940, 10, UI::CARD, 5);
    // The track is 940 wide, so each percent adds 9.4: 50 percent gives 470 and 100 fills it. The
    // minimum of 10 equals the bar's height, which keeps a rounded dot visible at 0 percent.
    ui.box(170, 556, std::max(10.f, std::round(9.4f * float(percent))), 10, UI::LIME, 5);
    ui.btn("cancel_load", 540, 610, 200, 50, "Cancelar", false, 19);
}

}  // namespace zarvo
