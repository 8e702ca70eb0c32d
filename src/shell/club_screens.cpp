/*
 * Draws the training, club and championship screens and carries out the button ids they hand out.
 * The constructor registers the drawing methods by screen name and adds one action handler to the
 * root. The drawing methods are const: they read the career and place buttons whose ids later
 * reach act, which makes the changes. Selection, group offset and table page live in the root, so
 * they carry over from one drawing to the next. The value act returns tells the dispatcher whether
 * the id was taken and whether a save is still due, because several store calls save by
 * themselves.
 */
#include "shell/club_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"
#include "club/championship.h"
#include "club/competitions.h"
#include "club/squads.h"
#include "shell/menus.h"
#include "shell/ui.h"

namespace zarvo {
namespace {

// The index of a drill is shared by both arrays, by the number in its button id and by its bit in
// the career's training field, so the order must not change.
constexpr const char* DRILL_TITLES[3] = {"Pase y control", "Definición", "Penales"};
constexpr const char* DRILL_GOALS[3] = {"Completa cinco pases.", "Marca un gol en juego.",
                                        "Gana una tanda de penales."};
constexpr const char* MENTALITIES[3] = {"Defensiva", "Equilibrada", "Ofensiva"};
constexpr const char* KIND_WORDS[3] = {"LIGA", "COPA", "GRUPOS"};
constexpr const char* KIND_LINES[3] = {"30 fechas · Ida y vuelta", "15 partidos · Eliminación",
                                       "4 grupos · 8 clasificados"};
// The spacing is layout, not decoration: standings measures this text to find where its number
// columns end. The six words must stay in step with the six values written per row.
constexpr const char* TABLE_HEADS = "PJ       G       E       P      DG    PTS";
// Rows of one table page. At a pitch of 23 from y 262 the sixteenth row ends at 628.
constexpr int TABLE_ROWS = 16;

// A championship that has not found its champion yet.
bool running(const Career& d) {
    return d.event && d.event->champ < 0;
}

// Formats one or two integers. A format that uses only the first, such as "%02d", leaves b unread,
// and text beyond 63 bytes is cut off.
std::string printed(const char* format, int a, int b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

// The callbacks keep a bare this, so the object must stay alive and at the same address for as
// long as the root can call them.
ClubScreens::ClubScreens(Main& root) : root_(root) {
    UI& ui = *root.ui;
    ui.screens["practice"] = [this](UI& u) { training(u); };
    ui.screens["club"] = [this](UI& u) { team(u); };
    ui.screens["events"] = [this](UI& u) { events(u); };
    ui.screens["confirm"] = [this](UI& u) { confirm(u); };
    root.actions.push_back([this](const std::string& id) { return act(id); });
}

// Index of the round to show, or -1 when there are no rounds. The day can run past the last round
// once the final is played: with 4 rounds, day 4 shows round 3.
int ClubScreens::shown_day(const EventRecord& e) {
    if (e.rounds.empty()) return -1;
    return std::clamp(e.day, 0, int(e.rounds.size()) - 1);
}

// Names the stage of the shown day. The knockout test gets a copy with the clamped day, so a
// finished event still reports its last round and the record itself stays unchanged.
std::string ClubScreens::phase(const EventRecord& e) {
    const int day = shown_day(e);
    EventRecord at = e;
    at.day = std::max(day, 0);
    if (day >= 0 && Championship::knockout(at)) {
        // In a knockout the number of games in the round gives its name, so 4 games are the
        // quarter-finals.
        switch (e.rounds[size_t(day)].size()) {
            case 1: return "FINAL";
            case 2: return "SEMIFINALES";
            case 4: return "CUARTOS";
            case 8: return "OCTAVOS";
            default: return "ELIMINACIÓN";
        }
    }
    return e.pools.empty() ? "CLASIFICACIÓN" : "CUADRANGULARES";
}

// ---- Dispatcher ------------------------------------------------------------------------

bool ClubScreens::select(int place) {
    // Handles a tap on a squad place. Tapping the selected place clears it, tapping one across the
    // STARTERS boundary tries an exchange, and tapping one on the same side moves the selection.
    // The result is true only when the exchange was made, which tells act that the store has
    // saved.
    Main& r = root_;
    bool swapped = false;
    if (place == r.selected) {
        r.selected = -1;
    } else if (r.selected >= 0 && (place < Squads::STARTERS) != (r.selected < Squads::STARTERS)) {
        swapped = r.club->swap(r.selected, place);
        if (!swapped) r.toast("Comprueba que los dos sean arqueros o jugadores de campo.");
        // The selection is dropped after a refused exchange too, so the next tap starts a new
        // choice.
        r.selected = -1;
    } else {
        r.selected = place;
    }
    return swapped;
}

// Goes once through the starters and gives each place the highest-level substitute with the same
// position. The comparison is strict, so a tie keeps the starter: against a 70, substitutes of 74
// and 78 bring in the 78. The replaced starter lands on the bench and can still be picked for a
// later place.
void ClubScreens::auto_lineup() {
    std::vector<PlayerRecord>& team = root_.d->team;
    const int size = int(team.size());
    // The exchanges are written once, by the dispatcher's save after the id, not one by one.
    Club& store = *root_.club;
    const bool persist = store.persist;
    store.persist = false;
    for (int i = 0; i < Squads::STARTERS && i < size; ++i) {
        int best = i;
        for (int b = Squads::STARTERS; b < Squads::SIZE && b < size; ++b) {
            if (team[size_t(b)].pos == team[size_t(i)].pos && team[size_t(b)].level > team[size_t(best)].level)
                best = b;
        }
        if (best != i) store.swap(i, best);  // a refusal is silent
    }
    // Puts back the value found on entry rather than true, so a caller that had saving switched
    // off keeps it off.
    store.persist = persist;
}

// Returns NO for an id that is not handled here, SAVE when the dispatcher still has to write the
// career, and NO_SAVE when the store has already done so.
Main::Taken ClubScreens::act(const std::string& id) {
    using T = Main::Taken;
    Main& r = root_;
    Career& d = *r.d;
    Club& store = *r.club;
    // Families.
    if (id.starts_with("create")) {
        const auto k = id_number(id, "create");
        // The length of 7 allows exactly one character after "create", so "create01" is not taken.
        if (!k || *k > 2 || id.size() != 7) return T::NO;
        // One championship at a time: a running one is never overwritten.
        if (running(d)) {
            r.toast("Cierra el campeonato actual antes de empezar otro.");
            return T::SAVE;
        }
        store.start_event(*k);  // saves by itself
        // Group and page belong to the table of the previous event, so a new one starts at the
        // player's own group and the first page.
        r.group_offset = 0;
        r.table_page = 0;
        return T::NO_SAVE;
    }
    if (id.starts_with("player")) {
        const auto i = id_number(id, "player");
        // The place is checked against the actual team as well, since it can be shorter than
        // Squads::SIZE.
        if (!i || *i >= Squads::SIZE || *i >= int(d.team.size())) return T::NO;
        // An exchange the store made is saved already.
        return select(*i) ? T::NO_SAVE : T::SAVE;
    }
    // Fixed ids.
    if (id == "rename") {
        // Only opens the editor, filled with the current name and fully selected so that typing
        // replaces it. The name is not changed here.
        r.editor->set_text(d.name);
        r.editor->show();
        r.editor->grab_focus();
        r.editor->select_all();
    } else if (id == "auto") {
        auto_lineup();
    } else if (id == "color") {
        d.color = (d.color + 1) % 16;
    } else if (id == "form") {
        d.form = (d.form + 1) % int(Squads::FORMS.size());
    } else if (id == "tactic") {
        d.tactic = (d.tactic + 1) % 3;
    } else if (id == "academy" || id == "stadium") {
        const bool done = id == "academy" ? store.upgrade_academy() : store.upgrade_stadium();
        r.toast(done ? "Mejora completada" : REFUSED);
    } else if (id == "upgrade") {
        // The selection is tested first, so train is never called with -1. Success shows no
        // message.
        if (r.selected < 0 || !store.train(r.selected)) r.toast(REFUSED);
    } else if (id == "buy") {
        if (r.selected >= 0 && store.buy(r.selected)) {
            r.toast("Fichaje completado");
            return T::NO_SAVE;  // the store saved the transfer
        }
        r.toast(REFUSED);
    } else if (id == "group") {
        // Groups have four clubs each. Without groups the step is skipped, which also avoids a
        // remainder by zero.
        const int groups = int(store.group_ids().size()) / 4;
        if (groups > 0) r.group_offset = (r.group_offset + 1) % groups;
    } else if (id == "table_page") {
        r.table_page = 1 - r.table_page;
    } else if (id == "simulate") {
        // When no day is resolved, control falls through to the common SAVE at the end.
        if (store.resolve_day()) return T::NO_SAVE;  // saved by the store
    } else if (id == "reset_event") {
        // Removing the event before going to "events" makes that screen draw the choice of
        // championships instead of the old calendar.
        d.event.reset();
        r.go("events");
    } else {
        return T::NO;
    }
    return T::SAVE;
}

// ---- Academy ---------------------------------------------------------------------------

void ClubScreens::training(UI& ui) const {
    const Career& d = *root_.d;
    ui.head("Academia", "Repite un ejercicio para practicar. Tu primer éxito en cada ejercicio suma 100 monedas.");
    for (int i = 0; i < 3; ++i) {
        const float x = 54 + 398.f * float(i), y = 206, w = 376, h = 340;
        ui.box(x, y, w, h, UI::CARD, 16);
        ui.label(x + 28, y + 72, printed("%02d", i + 1), 48, UI::LIME, 2);
        ui.label(x + 28, y + 136, DRILL_TITLES[i], 30, UI::WHITE, 2, w - 56);
        ui.label(x + 28, y + 176, DRILL_GOALS[i], 18, UI::SOFT, 0, w - 56);
        // Each drill has one bit: a training value of 5 means drills 0 and 2 are passed and drill
        // 1 still offers the reward.
        const bool passed = (d.training >> i) & 1;
        ui.btn("drill" + std::to_string(i), x + 28, y + h - 86, w - 56, 58, passed ? "Practicar" : "Empezar   +100",
               true, 21);
    }
    ui.btn("help", 54, 570, 260, 52, "Cómo jugar", false, 19);
}

// ---- My club ---------------------------------------------------------------------------

void ClubScreens::team(UI& ui) const {
    const Main& r = root_;
    const Career& d = *r.d;
    ui.head("Mi club",
            "Elige un titular y luego un suplente para cambiar. El arquero solo se reemplaza por otro arquero.");
    ui.btn("portrait", 842, 98, 200, 46, "Ver jugadores 3D", true, 18);
    ui.btn("rename", 1056, 98, 170, 46, "Cambiar nombre", false, 18);
    // The squad in two columns.
    for (int column = 0; column < 2; ++column) {
        const float x = 54 + 336.f * float(column), w = 320;
        ui.label(x + 4, 212, column == 0 ? "TITULARES" : "SUPLENTES", 15, UI::LIME, 1);
        for (int row = 0; row < 11; ++row) {
            // Places count down the first column and then the second, so row 3 of the second
            // column is place 14. This is the number put into the "player" id and read back by
            // act.
            const int place = column * 11 + row;
            if (place >= int(d.team.size())) break;
            const PlayerRecord& p = d.team[size_t(place)];
            const float y = 222 + 38.f * float(row), h = 35;
            const bool chosen = place == r.selected;
            const Rect rect{x, y, w, h};
            // Selection takes precedence over hover, so a chosen row keeps its colour under the
            // mouse.
            ui.box(x, y, w, h, chosen ? UI::LIME : rect.contains(ui.mouse) ? UI::CARD.lightened(0.08f) : UI::CARD, 8);
            ui.label(x + 12, y + 24, p.pos, 14, chosen ? UI::INK : UI::BLUE, 1);
            ui.label(x + 60, y + 24, p.name, 17, chosen ? UI::INK : UI::WHITE, 1, 220);
            ui.label(x + w - 40, y + 24, std::to_string(p.level), 17, chosen ? UI::INK : UI::LIME, 1, 28, 2);
            ui.add_hit(rect, "player" + std::to_string(place));
        }
    }
    // The club's column.
    const float x = 740, w = 486, half = 238;
    ui.label(x, 228, d.name, 30, UI::WHITE, 2, w);
    // The stored index is clamped before use, since a value outside FORMS would read past the
    // array.
    const int form = std::clamp(d.form, 0, int(Squads::FORMS.size()) - 1);
    ui.option("form", x, 246, half, "FORMACIÓN", Squads::FORMS[size_t(form)]);
    ui.option("tactic", x + w - half, 246, half, "MENTALIDAD", MENTALITIES[std::clamp(d.tactic, 0, 2)]);
    ui.btn("color", x, 338, half, 48, "Uniforme", false, 18);
    // Drawn after the button so that the colour sample lies on top of it.
    ui.box(x + 14, 352, 26, 20, Color::hex(r.club->color_of(d.club), UI::WHITE), 5);
    ui.btn("auto", x + w - half, 338, half, 48, "Alinear por nivel", false, 18);
    ui.btn("academy", x, 398, half, 48, "Academia " + std::to_string(d.academy) + " · 650", false, 16);
    ui.btn("stadium", x + w - half, 398, half, 48, "Estadio " + std::to_string(d.stadium) + " · 800", false, 16);
    ui.box(x, 462, w, 1, UI::SOFT.with_alpha(0.35f), 0);
    // Without a valid selection the training and transfer buttons are not drawn, and the club's
    // totals take their place.
    if (r.selected >= 0 && r.selected < int(d.team.size())) {
        const PlayerRecord& p = d.team[size_t(r.selected)];
        ui.label(x, 500, p.name + "   /   " + p.pos, 22, UI::WHITE, 1, w);
        ui.btn("upgrade", x, 522, half, 52, "Entrenar · 120", true, 17);
        ui.btn("buy", x + w - half, 522, half, 52,
               "Fichar +4 · " + std::to_string(r.club->price(r.selected)), false, 17);
    } else {
        ui.label(x, 496, "Selecciona un jugador para entrenarlo", 17, UI::SOFT, 0, w);
        ui.label(x, 520, "o fichar a un reemplazo.", 17, UI::SOFT, 0, w);
        const int cups = d.cups[0] + d.cups[1] + d.cups[2];
        ui.label(x, 566, "Trofeos   " + std::to_string(cups) + "      Partidos   " + std::to_string(d.games), 20,
                 UI::LIME, 1, w);
    }
}

// ---- Championship hub ------------------------------------------------------------------

void ClubScreens::hub_idle(UI& ui) const {
    const Career& d = *root_.d;
    ui.head("Campeonatos", "Elige un torneo de Zarvo FC o entra en las ligas y copas de América. El progreso se "
                           "guarda en el dispositivo.");
    const Color words[3] = {UI::LIME, UI::RED, UI::BLUE};
    // One index ties together the words, the event title, the trophy count and the "create" id
    // that act passes to start_event.
    for (int k = 0; k < 3; ++k) {
        const float x = 54 + 398.f * float(k), y = 200, w = 376, h = 336;
        ui.box(x, y, w, h, UI::CARD, 16);
        ui.label(x + 28, y + 66, KIND_WORDS[k], 38, words[k], 2);
        ui.label(x + 28, y + 118, Competitions::EVENTS[size_t(k)], 26, UI::WHITE, 1, w - 56);
        ui.label(x + 28, y + 152, KIND_LINES[k], 17, UI::SOFT, 0, w - 56);
        ui.label(x + 28, y + 196, std::to_string(d.cups[size_t(k)]) + " títulos", 19, UI::WHITE, 1, w - 56);
        ui.btn("create" + std::to_string(k), x + 28, y + h - 82, w - 56, 56, "Empezar", true, 21);
    }
    ui.btn("competitions", 54, 556, 1172, 64, "Ligas y copas de América     ›", true, 23);
}

void ClubScreens::standings(UI& ui, const EventRecord& e) const {
    const Main& r = root_;
    const int competitor = r.club->competitor();
    const std::vector<int> grouped = Championship::group_ids(e);
    int group = 0;
    const float x = 54, w = 580;
    if (!grouped.empty()) {
        const int groups = int(grouped.size()) / 4;
        const auto at = std::find(grouped.begin(), grouped.end(), competitor);
        // Dividing the position by four gives the competitor's group, and the offset counts on
        // from there, wrapping round. Position 9 is group 2; with an offset of 3 and four groups,
        // (2 + 3) % 4 shows group 1, labelled B. A competitor not in the list counts from group 0.
        const int own = at == grouped.end() ? 0 : int(at - grouped.begin()) / 4;
        group = groups > 0 ? (own + std::max(r.group_offset, 0)) % groups : 0;
        ui.btn("group", x + w - 150, 192, 150, 38, std::string("Grupo ") + "ABCDEFGH"[std::min(group, 7)] + "  ›",
               false, 17);
    }
    const std::vector<StandingRow> rows = Championship::table(e, group);
    int first = 0;
    if (int(rows.size()) > TABLE_ROWS) {
        const int page = std::clamp(r.table_page, 0, 1);
        // The second page starts at row 16, which is numbered 17 because the rank below adds
        // first.
        first = page * TABLE_ROWS;
        ui.btn("table_page", x + w - 150, 192, 150, 38, printed("Página %d / 2  ›", page + 1), false, 17);
    }
    // The number columns sit under the words of their heading.
    const float heads_x = x + 316;
    ui.label(x + 12, 252, "EQUIPO", 13, UI::SOFT, 1);
    ui.label(heads_x, 252, TABLE_HEADS, 13, UI::SOFT, 1);
    std::vector<float> right;
    const std::string heads = TABLE_HEADS;
    for (size_t i = 0; i < heads.size(); ++i) {
        // A character followed by a space or the end closes a word, and the text up to it gives
        // that column's right edge. "PJ" closes at index 1. Without a valid bold font each
        // character counts as 8 wide.
        if (heads[i] != ' ' && (i + 1 == heads.size() || heads[i + 1] == ' '))
            right.push_back(heads_x + (ui.bold.valid() ? ui.bold.measure(heads.substr(0, i + 1), 13) : float(i) * 8));
    }
    for (int k = 0; k < TABLE_ROWS && first + k < int(rows.size()); ++k) {
        const StandingRow& row = rows[size_t(first + k)];
        const float y = 262 + 23.f * float(k), h = 21;
        const bool mine = row[0] == competitor;
        ui.box(x, y, w, h, mine ? UI::CARD.lightened(0.14f) : UI::CARD, 5);
        const std::string name = std::to_string(first + k + 1) + ".   " + r.club->name_of(row[0]);
        ui.label(x + 12, y + 16, name, 14, mine ? UI::LIME : UI::WHITE, 1, 280);
        // The fifth value is the difference of row[5] and row[6], so 12 and 7 give 5 under DG.
        const int values[6] = {row[1], row[2], row[3], row[4], row[5] - row[6], row[7]};
        for (size_t c = 0; c < 6 && c < right.size(); ++c) {
            // The box is 44 wide and ends at the right edge of its heading word.
            ui.label(right[c] - 44, y + 16, std::to_string(values[c]), 14, c == 5 ? UI::LIME : UI::WHITE, 1, 44, 2);
        }
    }
}

void ClubScreens::recent(UI& ui, const EventRecord& e) const {
    const Main& r = root_;
    const int competitor = r.club->competitor();
    ui.label(54, 252, "Últimos resultados   /   " + r.club->name_of(competitor), 16, UI::SOFT, 1, 580);
    // The days before the current one as it stands: after the final they end with it.
    const int last = std::min(e.day, int(e.rounds.size()));
    // Shows at most the last eight days: with last at 12, days 4 to 11 are listed.
    const int from = std::max(0, last - 8);
    for (int day = from; day < last; ++day) {
        const float y = 270 + 40.f * float(day - from);
        ui.box(54, y, 580, 34, UI::CARD, 6);
        for (const FixtureRow& game : e.rounds[size_t(day)]) {
            // The day's bar is already drawn, so a day without a game of the competitor stays as
            // an empty bar. The first match ends the search.
            if (game[0] != competitor && game[1] != competitor) continue;
            char text[160];
            std::snprintf(text, sizeof text, "%s   %d – %d   %s", r.club->name_of(game[0]).c_str(), game[2],
                          game[3], r.club->name_of(game[1]).c_str());
            ui.label(68, y + 23, text, 16, UI::WHITE, 1, 552);
            break;
        }
    }
}

void ClubScreens::games(UI& ui, const EventRecord& e) const {
    const Main& r = root_;
    const int competitor = r.club->competitor();
    const int day = shown_day(e);
    // An empty day for the reference below to bind to when there are no rounds; it must live as
    // long as list does.
    const Day none;
    const Day& list = day >= 0 ? e.rounds[size_t(day)] : none;
    const float x = 666, w = 560;
    ui.label(x, 252, "PARTIDOS   /   " + std::to_string(list.size()), 16, UI::LIME, 1);
    // At least 1, so that an empty day does not divide by zero below.
    const int n = std::max<int>(1, int(list.size()));
    // Rows shrink to fit a height of 333: 8 games keep the full 38, while 16 get 20 each and a
    // text size of 15.
    const float h = float(std::min(38, 333 / n));
    const float size = std::min(h - 5, 17.f);
    for (size_t k = 0; k < list.size(); ++k) {
        const FixtureRow& game = list[k];
        const float y = 262 + h * float(k);
        ui.box(x, y, w, h - 2, k % 2 == 0 ? UI::CARD : UI::CARD.darkened(0.27f), 4);
        const float base = y + std::floor((h - 2) / 2) + 0.36f * size;
        const Color home = game[0] == competitor ? UI::LIME : UI::WHITE;
        const Color away = game[1] == competitor ? UI::LIME : UI::WHITE;
        ui.label(x + 12, base, r.club->name_of(game[0]), size, home, 1, 220);
        // A negative first score marks a game not yet played.
        const std::string middle = game[2] < 0 ? "VS" : printed("%d – %d", game[2], game[3]);
        ui.label(x + w / 2 - 40, base, middle, size, UI::SOFT, 1, 80, 1);
        ui.label(x + w - 232, base, r.club->name_of(game[1]), size, away, 1, 220, 2);
    }
    // Under the games.
    if (e.champ >= 0) {
        // Once there is a champion the method ends here, so no buttons to play or simulate are
        // offered.
        ui.label(x, 618, "CAMPEÓN", 18, UI::LIME, 1);
        ui.label(x, 662, r.club->name_of(e.champ), 39, UI::WHITE, 2, w);
        return;
    }
    ui.label(x, 618, "Premio anterior   +" + std::to_string(e.reward) + " monedas", 15, UI::SOFT, 0);
    // Playing needs a fixture for the player's club; simulating is offered without one.
    if (r.club->fixture()) ui.btn("play_day", x, 630, 270, 54, "Jugar fecha", true, 22);
    ui.btn("simulate", x + w - 270, 630, 270, 54, "Simular fecha", false, 19);
}

void ClubScreens::events(UI& ui) const {
    const Main& r = root_;
    if (!r.d->event) {
        hub_idle(ui);
        return;
    }
    const EventRecord& e = *r.d->event;
    const std::string title = e.code ? Club::competition_title(*e.code)
                                     : std::string(Competitions::EVENTS[size_t(std::clamp(e.kind, 0, 2))]);
    ui.label(54, 138, title, 41, UI::WHITE, 2, 705);
    ui.btn("sheet_event", 876, 100, 170, 46, "Mi plantilla", false, 18);
    ui.btn("confirm", 1060, 100, 166, 46, "Cerrar torneo", false, 18);
    const int day = shown_day(e);
    ui.label(56, 178, "FECHA  " + std::to_string(day + 1) + "     /     " + phase(e), 18, UI::LIME, 1);
    // The copy with the clamped day only decides which panel to draw. recent gets the original
    // record, because its day may lie past the last round: with 4 rounds and day 4, the final is
    // then among the results.
    EventRecord shown = e;
    shown.day = std::max(day, 0);
    if (day >= 0 && Championship::knockout(shown)) {
        recent(ui, e);
    } else {
        standings(ui, e);
    }
    games(ui, e);
}

void ClubScreens::confirm(UI& ui) const {
    ui.head("¿Cerrar el campeonato?",
            "Se conservarán tu plantilla, las monedas y los trofeos. El calendario actual se perderá.");
    // Going back uses the id "events", which act does not take. Only "reset_event" drops the
    // event, and it leaves squad and trophies untouched.
    ui.btn("events", 54, 230, 260, 58, "Volver", true, 21);
    ui.btn("reset_event", 330, 230, 300, 58, "Cerrar campeonato", false, 21);
}

}  // namespace zarvo
