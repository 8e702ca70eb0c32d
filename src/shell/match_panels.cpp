// The overlay over the quick goal replay and the substitution screen of a paused match.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"
#include "shell/hud.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace zarvo {
namespace {

// Draws both overlays afresh from the root's state and the replay's view, on a 1280 by 720 canvas,
// and keeps nothing between calls. Control comes back through the button ids: `skip_goal` ends the
// replay, and `sub` followed by a squad index reaches MatchFlow::substitute, which moves the
// selection or makes the change that the next drawing shows.
const Color DARK = Color::hex("081322e0");

}  // namespace

void Hud::instant_hud(UI& ui) const {
    const MatchReplays* interval = root_.flow ? root_.flow->interval.get() : nullptr;
    // Without a flow or a replay object the default view stands in: no card, the fallback caption
    // and an empty progress bar.
    const ReplayView v = interval ? interval->view() : ReplayView{};
    // The badge: the replay's name on LIME, the camera beside it.
    ui.box(20, 16, 330, 44, DARK, 10);
    ui.box(20, 16, 170, 44, UI::LIME, 10);
    ui.label(20, 46, "REPETICIÓN", 20, UI::INK, 2, 170, 1);
    ui.label(200, 46, v.angle.empty() ? "SEGUIMIENTO" : v.angle, 18, UI::WHITE, 1, 140);
    // A duel gets neither button; MatchFlow::silent_tap also refuses `skip_goal` online, since one
    // side cannot cut the shared match short.
    if (root_.mode != "online") {
        ui.btn("pause", 1196, 16, 64, 48, "Ⅱ", false, 22);
        ui.btn("skip_goal", 1060, 636, 190, 56, "Saltar   ›");
    }
    if (v.current) {
        const ReplayCard& c = *v.current;
        // Masked to 0 or 1, so it is a valid index into the two names.
        const int t = c.team & 1;
        ui.box(20, 596, 600, 96, DARK, 10);
        ui.box(20, 596, 8, 96, side_color(t), 0);
        char first[48];
        std::snprintf(first, sizeof first, "%d′    /    ", c.minute);
        ui.label(44, 628, first + upper_es(root_.names[size_t(t)]), 20, UI::LIME, 2, 440);
        ui.label(44, 668, c.author, 20, UI::WHITE, 1, 440);
        char score[32];
        std::snprintf(score, sizeof score, "%d – %d", c.score[0], c.score[1]);
        ui.label(496, 660, score, 30, UI::WHITE, 2, 108, 2);
    }
    // The progress along the bottom edge.
    ui.box(0, 714, 1280, 6, UI::WHITE.with_alpha(0.22f), 0);
    const float fill = float(1280 * std::clamp(v.progress, 0.0, 1.0));
    if (fill > 0) ui.box(0, 714, fill, 6, UI::LIME, 0);
}

// Rows shrink so that a full column fits in 506 units: 11 rows would allow 46 and are capped at
// 43, while 14 rows give floor(36.1) = 36.
float Hud::lineup_row_height(int rows) {
    if (rows <= 0) return 43;
    return std::min(43.0f, std::floor(506.0f / float(rows)));
}

std::string Hud::lineup_row(const PlayerRecord& r, int place, bool gone) {
    std::string text = std::to_string(r.shirt ? *r.shirt : place + 1) + "    " + r.pos + "    " + r.name +
                       "     ·     " + std::to_string(r.level);
    if (gone) text += "   ·   Salió";
    return text;
}

void Hud::lineup(UI& ui) const {
    const int left = std::max(0, MatchFlow::MAX_SUBS - root_.subs);
    ui.head("Sustituciones",
            "Selecciona un jugador del campo y un suplente compatible. Cambios disponibles  " + std::to_string(left));
    ui.btn("pause", 1086, 96, 170, 50, "Volver");
    const int n = root_.match && root_.match->n > 0 ? root_.match->n : 11;
    const int count = int(root_.squad.size());
    // Places are indexes into the squad. The bench starts at 11 whatever the side's size, the same
    // split substitute() uses, so a squad of 18 gives 7 bench rows, and five a side lists places 0
    // to 4 on the left.
    const int pitch = std::min(n, count);
    const int bench = std::max(0, count - 11);
    auto column = [&](float x, int first, int rows) {
        const float h = lineup_row_height(rows);
        for (int k = 0; k < rows; ++k) {
            const int place = first + k;
            const bool gone = std::find(root_.used.begin(), root_.used.end(), place) != root_.used.end();
            ui.btn("sub" + std::to_string(place), x, 190 + h * float(k), 560, h - 3,
                   lineup_row(root_.squad[size_t(place)], place, gone), place == root_.selected, std::min(17.0f, h - 14));
        }
    };
    column(54, 0, pitch);
    column(666, 11, bench);
}

}  // namespace zarvo
