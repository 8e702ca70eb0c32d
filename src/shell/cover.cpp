// The home cover: the cover picture under a drift of light streaks, the club badge, the coin
// chip, the season title and the wordmark sliding in, four main entries and three
// shortcuts. A pure function of the seconds spent on the screen (the root's `cover_time`).
#include <algorithm>
#include <array>
#include <cmath>

#include "club/squads.h"
#include "shell/root.h"
#include "shell/ui.h"

namespace zarvo {

namespace {

// The floored remainder: into [0, m) for any x.
double wrap(double x, double m) {
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

const Color ENTRY_FILL = Color::hex("102539ec");
const Color BADGE_FILL = Color::hex("081322b0");

struct Entry {
    const char* text;
    const char* id;
};
constexpr std::array<Entry, 4> ENTRIES = {{
    {"JUGAR PARTIDO", "quick"},
    {"CAMPEONATOS", "events"},
    {"ACADEMIA", "practice"},
    {"DUELO EN LÍNEA", "online"},
}};
constexpr std::array<Entry, 3> SHORTCUTS = {{
    {"MI PLANTILLA", "club"},
    {"CONTROLES", "help"},
    {"AJUSTES", "settings"},
}};

constexpr float ENTRY_X = 64, ENTRY_Y = 372, ENTRY_W = 440, ENTRY_H = 54, ENTRY_GAP = 12;
constexpr float LEAN = 13;

}  // namespace

void UI::cover() {
    const double t = root ? root->cover_time : 0;
    // 1. The picture; without it the menus' own ground.
    if (!image("assets/zarvo-cover.png", {0, 0, 1280, 720})) box(0, 0, 1280, 720, INK, 0);

    // 2. The streaks.
    for (int i = 0; i < 76; ++i) {
        const double x = wrap(177.62 * i + t * (13 + 3 * (i % 7)) + 18 * std::sin(0.86 * t + i), 1280);
        const double y = wrap(101.52 * i - t * (18 + (i % 19)), 735);
        const float r = 0.6f + 0.27f * float(i % 5);
        const Color base = i % 4 == 0 ? LIME : WHITE;
        const float alpha = float(0.28 + 0.24 * std::sin(i + 3 * t));
        line({float(x), float(y)}, {float(x) + 2 * r, float(y) - 1.2f * r}, base.with_alpha(alpha), r);
    }

    // 3. The title's slide.
    const double ease_title = 1 - std::min(1.0, t / 0.48);
    const float s = float(-105 * ease_title * ease_title * ease_title);

    // 4. The club badge.
    box(28, 24, 430, 80, BADGE_FILL, 14);
    image("icon.png", {40, 34, 60, 60});
    label(114, 62, d ? d->name : "", 26, WHITE, 1, 330);
    const int form = d ? std::clamp(d->form, 0, int(Squads::FORMS.size()) - 1) : 0;
    label(114, 88, "CLUB   /   " + std::string(Squads::FORMS[size_t(form)]), 15, SOFT, 1);
    add_hit({28, 24, 430, 80}, "club");

    // 5. The coin chip.
    box(1062, 36, 190, 44, BADGE_FILL, 22);
    disc({1088, 58}, 7, LIME);
    label(1104, 66, d ? std::to_string(d->balance) : "0", 21, WHITE, 1, 136);

    // 6. The title.
    label(66 + s, 196, "T E M P O R A D A    /    0 1", 16, LIME, 1);
    label(60 + s, 300, "ZARVO", 104, WHITE, 2);
    const float word = italic.valid() ? italic.measure("ZARVO", 104) : 360;
    label(60 + s + word + 22, 300, "FC", 104, LIME, 2);
    box(64, 330, 440, 2, WHITE.with_alpha(0.35f), 0);

    // 7. The entries' slide.
    const double u = std::clamp((t - 0.14) / 0.44, 0.0, 1.0);
    const float e = float(-115 * (1 - u) * (1 - u) * (1 - u));

    // 8. The entries. The first is lit whenever the pointer is outside the block of the
    // other three (gaps included), so under touch alone it is always the lit one.
    const float x = ENTRY_X + e;
    const Rect block{x, ENTRY_Y + (ENTRY_H + ENTRY_GAP), ENTRY_W, 3 * ENTRY_H + 2 * ENTRY_GAP};
    for (size_t k = 0; k < ENTRIES.size(); ++k) {
        const float y = ENTRY_Y + float(k) * (ENTRY_H + ENTRY_GAP);
        const Rect r{x, y, ENTRY_W, ENTRY_H};
        const bool lit = r.contains(mouse) || (k == 0 && !block.contains(mouse));
        const Color fill = lit ? LIME : ENTRY_FILL;
        const Color ink = lit ? INK : WHITE;
        polygon({{x + LEAN, y}, {x + ENTRY_W, y}, {x + ENTRY_W - LEAN, y + ENTRY_H}, {x, y + ENTRY_H}}, fill);
        label(x + 30, y + 37, ENTRIES[k].text, 25, ink, 2);
        const float sway = lit ? float(3 * std::sin(4 * t)) : 0.0f;
        const float cx = x + ENTRY_W - 44 + sway;
        polyline({{cx, y + 17}, {cx + 9, y + 27}, {cx, y + 37}}, ink, 3);
        add_hit(r, ENTRIES[k].id);
    }

    // 9. The shortcuts along the bottom.
    float sx = 64;
    for (size_t k = 0; k < SHORTCUTS.size(); ++k) {
        const float w = (bold.valid() ? bold.measure(SHORTCUTS[k].text, 17) : 120) + 24;
        const Rect r{sx - 12, 644, w, 40};
        label(sx, 670, SHORTCUTS[k].text, 17, r.contains(mouse) ? LIME : WHITE, 1);
        add_hit(r, SHORTCUTS[k].id);
        sx += w + 8;
        if (k + 1 < SHORTCUTS.size()) {
            box(sx - 14, 652, 1.5f, 24, SOFT.with_alpha(0.6f), 0);
            sx += 8;
        }
    }
}

}  // namespace zarvo
