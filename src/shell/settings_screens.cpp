/*
 * Draws the settings, credits, controls help and start-up screens and handles the taps that change
 * settings. The constructor registers the four drawing functions with the UI by name and adds
 * act() to the root's action handlers. The drawing functions only read the root's state and lay
 * out buttons under string ids; a tap comes back to act() as such an id, which changes the stored
 * value, has the root apply it and reports whether to save. Text and layout come from the constant
 * tables at the top.
 */
#include "shell/settings_screens.h"

#include <algorithm>

#include "club/career.h"
#include "scene/mobile_materials.h"
#include "shell/graphics.h"
#include "shell/ui.h"

namespace zarvo {
namespace {

const Color PANEL = Color::hex("112539");

// The attributions of the credits: a heading and its lines.
struct Group {
    const char* heading;
    // A vector because the groups differ in length, which is also why GROUPS is const and not
    // constexpr like the tables below.
    std::vector<const char*> lines;
};

const std::array<Group, 4> GROUPS = {{
    {"Cuerpo y movimiento",
     {"Futbolista: scripts propios en Blender 3.4", "Esqueleto y movimientos: herramientas C++ propias",
      "Modelos, texturas y escudos se generan al compilar"}},
    {"Escaneos adaptados al rostro",
     {"Sin escaneos de personas: rostros generados", "Caras, cabello y barbas: claves de forma en Blender",
      "Piel y relieve facial: texturas procedurales", "Uniformes y tejidos: generador de texturas propio",
      "Dorsales: glifos de DejaVu Sans rasterizados", "Jugadores y clubes inventados por el juego"}},
    {"Expresiones y animación",
     {"Gestos faciales: claves de forma animadas", "Festejos y carreras: capturas sintéticas propias"}},
    {"Gritos de gol · remezclas de Zarvo FC", {"Voces: espeak-ng (GPL 3), codificadas con LAME"}},
}};

// Runs parallel to GROUPS by index, and credits() reads it with the same counter, so a group added
// there needs an entry here. A null pointer means that the group has no closing line.
constexpr const char* GROUP_CLOSERS[4] = {nullptr, nullptr, "Zarvo FC adaptó proporciones, ropa y movimientos.",
                                          "Voz humana editada y llamadas breves con IA."};

// Each entry is drawn as one row at a fixed step, so a longer list needs room below the licence
// box.
constexpr std::array<const char*, 3> LIBRARY_LINES = {
    "SDL2 (zlib) · libepoxy (MIT) · FreeType (FTL) · OpenAL Soft (LGPL 2) · Vorbis (BSD)",
    "mpg123 (LGPL 2.1) · ENet (MIT) · Mbed TLS (Apache 2.0) · tinygltf (MIT) · stb",
    "nlohmann/json (MIT) · fuentes DejaVu: dejavu-fonts.github.io (licencia al lado)"};

struct HelpRow {
    const char* key;
    const char* attack;
    const char* defence;
};
// One row per control, with the three texts in the order of the column headings in help().
constexpr std::array<HelpRow, 7> HELP_ROWS = {{
    {"J   /   Botón inferior", "Pase al compañero", "Cambiar defensor"},
    {"K   /   Botón izquierdo", "Filtrar · Arriba para centrar", "Mantener para cubrir"},
    {"L   /   Botón superior", "Cargar y soltar el tiro", "Quitar · Abajo para barrer"},
    {"Espacio   /   Botón derecho", "Regate · Abajo para simular", "Correr"},
    {"U   /   I", "Centro   /   Tiro colocado", "Mantén Ayuda   /   Barrida"},
    {"O   /   Portero", "V · Simular cerca de un rival", "Mantén para sacar al arquero"},
    {"Esc   /   P", "Pausa y sustituciones", "Pausa y sustituciones"},
}};

// The digit after `prefix` when the id is exactly that prefix and one digit.
int last_digit(const std::string& id, std::string_view prefix) {
    // The length must match exactly, so "set7" with prefix "set" gives 7, while "set", "set10" and
    // "settings" give -1. Ids built from an index therefore work only for 0 to 9.
    if (id.size() != prefix.size() + 1 || !id.starts_with(prefix)) return -1;
    const char c = id.back();
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

// One string per drawn row, already broken to fit the box in credits(). Empty strings keep their
// row and so separate the paragraphs.
const std::array<std::string_view, 21> SettingsScreens::FONT_LICENCE = {
    "Fuentes DejaVu · licencia de Bitstream Vera",
    "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a",
    "trademark of Bitstream, Inc. DejaVu changes are in public domain.",
    "",
    "Permission is hereby granted, free of charge, to any person obtaining a copy of",
    "the fonts accompanying this license (\"Fonts\") and associated documentation files",
    "(the \"Font Software\"), to reproduce and distribute the Font Software, including",
    "without limitation the rights to use, copy, merge, publish, distribute, and/or",
    "sell copies of the Font Software, and to permit persons to whom the Font Software",
    "is furnished to do so, subject to the following conditions:",
    "",
    "The above copyright and trademark notices and this permission notice shall be",
    "included in all copies of one or more of the Font Software typefaces.",
    "",
    "The Font Software may be modified, altered, or added to, and in particular the",
    "designs of glyphs or characters in the Fonts may be modified and additional glyphs",
    "or characters may be added to the Fonts, only if the fonts are renamed to names",
    "not containing either the words \"Bitstream\" or the word \"Vera\".",
    "",
    "THE FONT SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND. Texto",
    "completo con sus demás condiciones: dejavu-fonts.github.io/license.html",
};

SettingsScreens::SettingsScreens(Main& root) : root_(root) {
    // The UI must exist before this object does. The lambdas capture this, so the object has to
    // stay at its address for as long as the UI or the root can call them.
    UI& ui = *root.ui;
    ui.screens["settings"] = [this](UI& u) { settings(u); };
    ui.screens["credits"] = [this](UI& u) { credits(u); };
    ui.screens["help"] = [this](UI& u) { help(u); };
    ui.screens["startup"] = [this](UI& u) { startup(u); };
    root.actions.push_back([this](const std::string& id) { return act(id); });
}

bool SettingsScreens::manual_level() const {
    // Recovery overrides a stored manual choice without erasing it: while it lasts the screen
    // shows the automatic state, and d->graphics keeps its value.
    return Graphics::is_manual(double(root_.d->graphics)) && !root_.startup->recovering;
}

std::string SettingsScreens::option_value(int k) const {
    // In the compact profile this option is fixed, so the text ignores the stored value; act()
    // refuses to change it under the same condition.
    if (k == 6 && root_.compact_profile()) return "30 FPS · Baja";
    const auto& choices = Main::CHOICES[size_t(k)];
    // A stored value outside the list is shown as the nearest valid choice: with three choices, -2
    // shows the first and 9 the last. The list must not be empty, since the clamp needs an upper
    // bound of at least 0.
    const int at = std::clamp((*root_.cfg)[size_t(k)], 0, int(choices.size()) - 1);
    return choices[size_t(at)];
}

Main::Taken SettingsScreens::act(const std::string& id) {
    using T = Main::Taken;
    Main& r = root_;
    Career& d = *r.d;
    if (id == "quality_auto" || id.starts_with("quality")) {
        // Here -1 has two sources: the automatic choice, and a failed parse by last_digit. The
        // next line checks the id again to tell them apart, so that "quality" or "qualityx" is
        // refused and not taken as automatic.
        const int k = id == "quality_auto" ? -1 : last_digit(id, "quality");
        if (id != "quality_auto" && (k < 0 || k >= Graphics::LEVELS)) return T::NO;
        // Picking a level ends recovery, as otherwise manual_level() would go on reporting the
        // automatic state. It must be cleared before the settings are applied.
        r.startup->recovering = false;
        d.graphics = k;
        r.apply_settings();
        return T::SAVE;
    }
    if (id == "match_intro") {
        // Flips the value in force, the one the button shows, and not the stored field, which may
        // be unset. It is read before recovery is cleared, so the tap reverses what the player
        // saw.
        d.match_intro = !r.startup->cinematic(d);
        r.startup->recovering = false;
        r.apply_settings();
        return T::SAVE;
    }
    if (id.starts_with("set")) {
        // The id "settings" of the button in credits() also starts with "set"; last_digit gives -1
        // for it, so it is left to other handlers.
        const int k = last_digit(id, "set");
        if (k < 0) return T::NO;
        if (k == 6 && r.compact_profile()) {
            r.toast("El perfil bajo en Android utiliza 30 FPS");
            // The tap counts as handled although nothing changed, so there is nothing to save.
            return T::NO_SAVE;
        }
        int& value = (*r.cfg)[size_t(k)];
        // Steps to the next choice and wraps round: with three choices 0, 1, 2 lead to 1, 2, 0. A
        // negative value counts as 0 and becomes 1. SETTING_CHOICES must agree with the list
        // lengths in Main::CHOICES, or the shown text and the stored step drift apart.
        value = (std::max(value, 0) + 1) % Career::SETTING_CHOICES[size_t(k)];
        r.apply_settings();
        return T::SAVE;
    }
    if (id == "defaults") {
        d.graphics = -1;
        // Goes back to unset instead of a fixed yes or no, which leaves the decision to
        // startup->cinematic.
        d.match_intro.reset();
        r.startup->recovering = false;
        d.settings = Career::DEFAULT_SETTINGS;
        r.apply_settings();
        return T::SAVE;
    }
    return T::NO;
}

// ---- Settings --------------------------------------------------------------------------

void SettingsScreens::settings(UI& ui) const {
    const Main& r = root_;
    const Platform& platform = r.engine().platform();
    const bool manual = manual_level();
    // The level the root currently uses, which can differ from the stored choice; clamped because
    // it indexes the label and hint tables.
    const int quality = std::clamp(r.quality, 0, Graphics::LEVELS - 1);
    ui.label(54, 132, "Ajustes", 39, UI::WHITE, 2);
    // The subtitle starts after the measured title, with 170 as a stand-by width when the italic
    // font is not loaded. In that case it starts at 252 and may be 554 wide, ending at 806, 20
    // short of the driver text at 826.
    const float title_w = ui.italic.valid() ? ui.italic.measure("Ajustes", 39) : 170;
    ui.label(54 + title_w + 28, 128, "Narración con IA y gritos de gol con voz humana editada", 16, UI::SOFT, 0,
             1226 - 400 - (54 + title_w + 28) - 20);
    const std::string driver =
        platform.is_android() ? "Motor automático · " + Graphics::driver(platform) : Graphics::driver(platform);
    ui.label(826, 128, driver, 16, UI::BLUE, 1, 400, 2);
    // The graphics panel.
    ui.box(54, 152, 1172, 96, PANEL, 12);
    ui.label(78, 190, "CALIDAD GRÁFICA", 15, UI::LIME, 1);
    std::string line;
    // Recovery is looked at only when the level isn't manual; as manual_level() is false during
    // recovery, the protection text wins over a stored manual choice.
    if (manual) {
        line = Graphics::HINTS[size_t(quality)];
    } else if (r.startup->recovering) {
        line = "Protección · Baja";
    } else {
        line = "Automática · " + std::string(Graphics::LABELS[size_t(quality)]);
    }
    ui.label(78, 224, line, 19, UI::WHITE, 1, 460);
    // Lit whenever no level button is, which includes recovery.
    ui.btn("quality_auto", 570, 174, 120, 52, "Auto", !manual, 21);
    for (int k = 0; k < Graphics::LEVELS; ++k) {
        ui.btn("quality" + std::to_string(k), 702 + 132.f * float(k), 174, 120, 52, Graphics::LABELS[size_t(k)],
               manual && k == quality, 21);
    }
    // The ten options, two a line.
    for (int k = 0; k < Career::SETTINGS; ++k) {
        // Even indexes go left and odd ones right, and the integer division moves down a row after
        // every second option: k = 3 lands at x 648, y 328.
        const float x = k % 2 == 0 ? 54.f : 648.f, y = 264 + 64.f * float(k / 2), w = 578, h = 56;
        const Rect rect{x, y, w, h};
        ui.box(x, y, w, h, rect.contains(ui.mouse) ? UI::CARD.lightened(0.08f) : UI::CARD, 10);
        ui.label(x + 20, y + 35, Main::SETTING_NAMES[size_t(k)], 15, UI::SOFT, 1, 250);
        ui.label(x + 280, y + 36, option_value(k), 19, UI::WHITE, 1, w - 280 - 48, 2);
        ui.label(x + w - 30, y + 38, "›", 26, UI::LIME, 1);
        // The hit area is the same rectangle that was tested for the hover colour, and its id is
        // what act() takes apart with last_digit.
        ui.add_hit(rect, "set" + std::to_string(k));
    }
    ui.btn("defaults", 54, 598, 230, 52, "Restablecer", false, 19);
    ui.btn("match_intro", 296, 598, 350, 52,
           r.startup->cinematic(*r.d) ? "Inicio con presentación   ›" : "Inicio directo al campo   ›", false, 19);
    ui.btn("credits", 658, 598, 290, 52, "Créditos de Zarvo FC", false, 19);
    ui.btn("help", 960, 598, 266, 52, "Ver controles", false, 19);
}

// ---- Credits ---------------------------------------------------------------------------

void SettingsScreens::credits(UI& ui) const {
    ui.head("Créditos de Zarvo FC",
            "Voces de la narración y de los gritos generadas con el sintetizador espeak-ng (voz es).");
    ui.btn("settings", 986, 98, 240, 46, "Volver a ajustes", true, 18);
    float y = 208;
    for (size_t g = 0; g < GROUPS.size(); ++g) {
        ui.label(54, y, GROUPS[g].heading, 20, UI::LIME, 1, 525);
        for (const char* text : GROUPS[g].lines) {
            // The step comes before each line, so y always rests on the last row drawn, and the
            // closing line and the gap below can build on it. The first group starts at 208 and
            // ends at 271, which puts the next heading at 323.
            y += 21;
            ui.label(54, y, text, 17, UI::WHITE, 0, 525);
        }
        if (GROUP_CLOSERS[g]) {
            y += 21;
            ui.label(54, y, GROUP_CLOSERS[g], 17, UI::WHITE, 0, 525);
        }
        y += 21 + 31;
    }
    // The font licence, and under it the libraries.
    ui.box(630, 190, 596, 424, UI::CARD, 12);
    float ly = 218;
    // The 21 rows run from 218 to 598, inside a box that ends at 614. More rows need a taller box
    // and a lower start for the library lines at 640.
    for (std::string_view text : FONT_LICENCE) {
        ui.label(648, ly, text, 13, UI::SOFT, 0, 562);
        ly += 19;
    }
    float by = 640;
    for (const char* text : LIBRARY_LINES) {
        ui.label(630, by, text, 14, UI::SOFT, 0, 596);
        by += 20;
    }
}

// ---- Controls help ---------------------------------------------------------------------

void SettingsScreens::help(UI& ui) const {
    ui.head("Controles",
            "Mueve con la palanca, WASD o flechas. Para jugar de primera, suelta Pase o Tiro justo antes de recibir.");
    const float columns[3] = {74, 470, 866};
    const char* heads[3] = {"TECLA", "EN ATAQUE", "EN DEFENSA"};
    for (int c = 0; c < 3; ++c) ui.label(columns[c], 220, heads[c], 15, UI::LIME, 1);
    for (size_t i = 0; i < HELP_ROWS.size(); ++i) {
        // Seven rows put the last one at 520, ending at 562, above the penalty hint at 588. An
        // eighth would run into that hint and the buttons.
        const float y = 232 + 48.f * float(i);
        ui.box(54, y, 1172, 42, UI::CARD, 8);
        const char* texts[3] = {HELP_ROWS[i].key, HELP_ROWS[i].attack, HELP_ROWS[i].defence};
        for (int c = 0; c < 3; ++c) ui.label(columns[c], y + 28, texts[c], 18, UI::WHITE, 1, 376);
    }
    ui.label(56, 588,
             "Penales · Apunta a izquierda o derecha y suelta Tiro. Para atajar, mantén la dirección de la estirada.",
             16, UI::SOFT, 0, 1170);
    ui.btn("quick", 54, 608, 280, 54, "Partido rápido", true, 20);
    ui.btn("practice", 346, 608, 280, 54, "Ir a la academia", false, 20);
}

// ---- Start-up warm-up ------------------------------------------------------------------

void SettingsScreens::startup(UI& ui) const {
    // The cover fills the canvas and is drawn first, so the rest lies on top. If the image can't
    // be drawn, a plain box takes its place and the text stays readable.
    if (!ui.image("assets/zarvo-cover.png", {0, 0, 1280, 720})) ui.box(0, 0, 1280, 720, UI::INK, 0);
    ui.image("icon.png", {64, 196, 84, 84});
    ui.label(60, 400, "ZARVO", 110, UI::WHITE, 2);
    // "FC" is placed 24 after the measured end of the first word; without the italic font the
    // width is taken as 380, which puts it at 464.
    const float word = ui.italic.valid() ? ui.italic.measure("ZARVO", 110) : 380;
    ui.label(60 + word + 24, 400, "FC", 110, UI::LIME, 2);
    // Before the warm-up object exists, or while its step is negative, the screen shows the first
    // step.
    const int step = root_.programs ? std::max(root_.programs->step, 0) : 0;
    // The step may run past the last label once the work is done, so the text stays on the last
    // one.
    const int shown = std::min(step, int(MobileMaterials::LABELS.size()) - 1);
    ui.label(64, 566, MobileMaterials::LABELS[size_t(shown)], 23, UI::WHITE, 1);
    for (int i = 0; i < 3; ++i) {
        // Compares with the unclamped step and includes the current one: step 0 lights one bar,
        // step 1 two, and step 2 or more the full three.
        ui.box(64 + 156.f * float(i), 588, 144, 8, i <= step ? UI::LIME : UI::CARD, 4);
    }
}

}  // namespace zarvo
