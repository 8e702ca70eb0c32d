// The 2D overlays of the two studio screens, drawn over the 3D figure: the player studio
// ("portrait") with its squad panel at the right and the turn, zoom and gesture buttons
// under the figure, and the kit viewer ("kit") with its band, its team panel and either
// the kit view (surname, front and back, the variant's colours) or the appearance view
// (the editor's four rows, the player browser, turn and reset).
#include <cstdio>

#include "base/utf8.h"
#include "figures/facial_motion.h"
#include "figures/strips.h"
#include "shell/studio.h"
#include "shell/ui.h"

namespace zarvo {

namespace {

const Color PANEL = Color::hex("0b1a2bee");
const Color DIVIDER = Color::hex("afc3d94d");

// Pads but never cuts: 7 gives "07" and 112 gives "112". The buffer has room for the longest int
// with its sign.
std::string two_digits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The place is counted from 1, so callers add one to their index.
std::string counter(int place, size_t size) {
    return "JUGADOR    " + two_digits(place) + "   /   " + two_digits(int(size));
}

}  // namespace

// Only draws and registers buttons; the ids come back through act, which changes the state shown
// here. The view may be null, and each use of it has a fallback.
void Studio::portrait(UI& ui) const {
    const Main& r = root_;
    const StudioField* v = view_.get();
    const bool fest = v && v->fest();
    // Over the figure.
    ui.label(54, 70, "ZARVO FC", 30, UI::LIME, 2);
    if (fest) ui.label(54, 114, upper_es(v->celebration()), 26, UI::WHITE, 2, 660);
    // The squad panel.
    constexpr float PX = 808, W = 441;
    ui.box(780, 0, 500, 720, UI::INK, 0);
    ui.box(780, 0, 4, 720, UI::LIME, 0);
    const PlayerRecord* p = portrait_entry();
    if (p) {
        // The index is recovered by pointer distance, which holds because portrait_entry returns
        // an element of this same squad vector.
        const int place = int(p - r.d->team.data());
        ui.label(PX, 84, upper_es(r.club->name_of(r.d->club)), 22, UI::LIME, 2, W);
        // The first eleven places are the starters: index 10 is still TITULAR, 11 is SUPLENTE.
        ui.label(PX, 118, place < 11 ? "TITULAR" : "SUPLENTE", 17, UI::SOFT, 1);
        ui.label(PX, 186, p->name, 53, UI::WHITE, 2, W);
        ui.box(PX, 214, W, 2, DIVIDER, 0);
        const char* captions[3] = {"DORSAL", "POSICIÓN", "NIVEL"};
        // The number is the squad place, the same one show_player puts on the figure.
        const std::string values[3] = {std::to_string(place + 1), p->pos, std::to_string(p->level)};
        for (int k = 0; k < 3; ++k) {
            const float x = PX + 150.f * float(k);
            ui.label(x, 256, captions[k], 15, UI::SOFT, 1);
            ui.label(x, 304, values[k], 38, k == 2 ? UI::LIME : UI::WHITE, 2, 140);
        }
        ui.label(PX, 466, counter(place + 1, r.d->team.size()), 17, UI::BLUE, 1, W, 1);
    }
    const bool first = !v || v->preview_index() == 0;
    ui.btn("preview_goal", PX, 350, W, 58, first ? "Ver festejo de gol" : "Otro festejo   ›", false, 20);
    ui.btn("prev_portrait", PX, 490, 212, 58, "Anterior", false, 20);
    // Offset 229 plus width 212 makes 441, so the pair ends flush with the full-width buttons.
    ui.btn("next_portrait", PX + 229, 490, 212, 58, "Siguiente", true, 20);
    ui.btn("club", PX, 564, W, 58, "Volver a mi club", false, 20);
    // Under the figure.
    ui.btn("rotate", 54, 636, 170, 56, "Girar 60°", false, 19);
    ui.btn("zoom_player", 238, 636, 170, 56, v && v->zoom() ? "Alejar" : "Acercar", false, 19);
    std::string gesture = "Volver al gesto";
    if (!fest) {
        // Clamped so the label lookup stays in range; without a view the first gesture is named.
        const size_t mood = size_t(std::clamp(v ? v->mood() : 0, 0, int(FacialMotion::LABELS.size()) - 1));
        gesture = "Gesto    /    " + std::string(FacialMotion::LABELS[mood]) + "   ›";
    }
    ui.btn("expression", 422, 636, 320, 56, gesture, false, 19);
}

void Studio::strip_view(UI& ui) const {
    const Main& r = root_;
    const int team = r.sheet_id;
    const TeamKits* kits = Strips::outfits(team);
    // A team without kits is forced into the appearance view. The kit part below dereferences kits
    // and relies on this together with the early return.
    const bool face = r.kit_face || !kits;
    // The band.
    ui.box(0, 0, 1280, 83, UI::INK, 0);
    ui.label(54, 54, std::string("ZARVO FC    /    ") + (face ? "ASPECTO" : "EQUIPACIÓN"), 25, UI::LIME, 2);
    if (kits) ui.btn("kit_face", 836, 18, 200, 48, face ? "Ver uniforme" : "Ver rostro", true, 18);
    ui.btn("kit_cancel", 1052, 18, 180, 48, "‹   Plantilla", false, 18);
    // The team panel.
    constexpr float X = 756, W = 477;
    ui.box(736, 104, 517, 596, PANEL, 19);
    if (kits) {
        ui.shield(team, X, 122, 84);
    } else {
        ui.image("icon.png", {X, 122, 84, 84});
    }
    ui.label(X + 102, 172, r.club->name_of(team), 32, UI::WHITE, 2, 375);
    const PlayerRecord* p = kit_entry();
    std::string line;
    if (face) {
        line = "AVATAR ORIGINAL     /     " + (p ? p->pos : std::string());
    } else {
        line = r.kit_style == 1 ? "ALTERNATIVA" : "TITULAR";
    }
    ui.label(X + 102, 202, line, 17, UI::BLUE, 1);
    ui.box(X, 226, W, 2, DIVIDER, 0);
    // Uses the same fallback as show_strip, so the panel and the shirt agree on the number.
    if (p) ui.label(X, 270, two_digits(p->shirt.value_or(kit_place() + 1)) + "   " + p->name, 30, UI::WHITE, 1, W);
    if (face) {
        if (p) appearance_view(ui, shown_profile(*p));
        return;
    }
    // The kit view.
    if (p) ui.label(X, 314, "ESPALDA     /     " + Strips::back(*p), 18, UI::SOFT, 1, 470);
    ui.btn("kit_prev", X, 340, 64, 54, "‹", false, 27);
    // The three buttons fill the panel's width: 64, a gap of 14, 321, a gap of 14 and 64 make 477.
    ui.btn("kit_back", X + 78, 340, W - 156, 54, r.kit_back ? "Ver frente" : "Ver espalda", false, 19);
    ui.btn("kit_next", X + W - 64, 340, 64, 54, "›", false, 27);
    // The clamp keeps the lookup within the two variants, home at 0 and alternative at 1.
    const StripRow& row = kits->variants[size_t(std::clamp(r.kit_style, 0, 1))];
    const std::string_view colours[3] = {row.shirt, row.shorts, row.socks};
    const char* names[3] = {"Camiseta", "Pantalón", "Medias"};
    for (int k = 0; k < 3; ++k) {
        const float x = X + 159.f * float(k);
        ui.box(x, 420, 29, 29, Color::hex(colours[k], UI::WHITE), 5);
        ui.label(x + 40, 441, names[k], 16, UI::SOFT, 0);
    }
    ui.btn("kit_style", X, 476, W, 54, r.kit_style == 1 ? "Ver titular" : "Ver alternativa", false, 19);
    // Matches the condition in act, which ignores kit_confirm for sheets opened from elsewhere.
    // Those get a second button with the id of the one in the band, leading back to the sheet.
    if (r.sheet_back == "quick") {
        ui.btn("kit_confirm", X, 620, W, 60, "Usar en el amistoso", true, 21);
    } else {
        ui.btn("kit_cancel", X, 620, W, 60, "Volver a la plantilla", true, 21);
    }
}

// The values come from the profile of the figure shown, not from the saved choices, so the rows
// also name the looks of a person who never edited anything.
void Studio::appearance_view(UI& ui, const AppearanceProfile& p) const {
    const Main& r = root_;
    constexpr float X = 756, W = 477;
    const char* names[4] = {"Rostro", "Peinado", "Color", "Barba"};
    for (size_t k = 0; k < PARTS.size(); ++k) {
        // Rows start at 298, 364, 430 and 496; the last ends at 550, above the player browser at
        // 568.
        const float y = 298 + 66.f * float(k);
        // The part name becomes the button id: "edit_dye_next" loses "edit_" in act, and customize
        // reads "dye" and the direction. The captions and the cases below must therefore keep the
        // order of PARTS.
        const std::string part = PARTS[k];
        std::string value;
        if (k == 0) {
            // The face index starts at 0, so index 0 reads 01.
            value = two_digits(p.index + 1) + "   /   32";
        } else if (k == 1) {
            value = Identity::LABELS[size_t(std::clamp(p.style, 0, int(Identity::LABELS.size()) - 1))];
        } else if (k == 2) {
            // A negative dye is the natural colour and has no entry in DYE_NAMES, so it is caught
            // before the lookup.
            value = p.dye < 0 ? std::string(Identity::NATURAL)
                              : std::string(Identity::DYE_NAMES[size_t(std::min(p.dye, 7))]);
        } else {
            value = Identity::BEARD_NAMES[size_t(std::clamp(p.beard, 0, int(Identity::BEARD_NAMES.size()) - 1))];
        }
        ui.btn("edit_" + part + "_prev", X, y, 54, 54, "‹", false, 28);
        ui.label(X + 66, y + 34, names[k], 18, UI::SOFT, 0, 89);
        if (k == 2) ui.box(X + 161, y + 15, 23, 23, p.hue, 6);
        ui.label(X + 196, y + 35, value, 20, UI::WHITE, 1, 202, 2);
        ui.btn("edit_" + part + "_next", X + W - 54, y, 54, 54, "›", false, 28);
    }
    // The player browser.
    ui.btn("kit_prev", X, 568, 64, 54, "‹", false, 28);
    // These ids are shared with the kit view; browsing leaves kit_face alone, so the next player
    // opens in the appearance view too.
    ui.btn("kit_next", X + W - 64, 568, 64, 54, "›", true, 28);
    ui.label(X + 76, 601, counter(kit_place() + 1, r.kit_roster.size()), 17, UI::BLUE, 1, W - 152, 1);
    ui.label(X, 666, "Los cambios se guardan en este dispositivo", 15, UI::SOFT, 0, W, 1);
    // Under the figure.
    ui.btn("kit_turn", 54, 636, 180, 56, "Girar 60°", false, 19);
    // Erases the person's saved choices at once, without asking; the figure is rebuilt only if the
    // hair style differs as a result.
    ui.btn("edit_reset", 248, 636, 180, 56, "Restablecer", false, 19);
}

}  // namespace zarvo
