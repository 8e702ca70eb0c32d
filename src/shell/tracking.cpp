// The overlays that move with play every frame: the markers over the controlled player and
// his team-mate nearest the ball, placed through the broadcast camera, and the radar's dots
// (hud.cpp). In the compact live HUD they go on the tracking layer, redrawn every frame,
// while the HUD's own canvas stays as it was drawn.
#include <algorithm>
#include <cmath>

#include "shell/hud.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace zarvo {

void Hud::player_marker(UI& ui, Vec2f v, double energy) {
    ui.polygon({{v.x - 11, v.y - 14}, {v.x + 11, v.y - 14}, v}, UI::LIME);
    ui.box(v.x - 18, v.y - 24, 36, 5, UI::INK, 0);
    const float fill = float(36 * std::clamp(energy, 0.0, 1.0));
    if (fill > 0) ui.box(v.x - 18, v.y - 24, fill, 5, UI::LIME, 0);
}

void Hud::mate_marker(UI& ui, Vec2f v) {
    ui.ring(v, 7, UI::WHITE, 2, 16);
}

void Hud::draw_markers(UI& ui, const Match& m, int s, int a, bool attack) const {
    const MatchField* scene = root_.flow ? root_.flow->field.get() : nullptr;
    if (!scene || a < 0 || size_t(a) >= m.players.size()) return;
    const int mate = attack || m.penalty ? -1 : m.nearest(s, m.ball, a);
    for (const int i : {a, mate}) {
        if (i < 0 || size_t(i) >= m.players.size()) continue;
        const auto root = scene->figure_root(i);
        if (!root) continue;
        const Vec3 point{root->x, root->y + float(MARK_HEIGHT), root->z};
        if (scene->behind_camera(point)) continue;
        const Vec2f v = scene->to_canvas(point);
        if (i == a) {
            player_marker(ui, v, m.players[size_t(i)].energy);
        } else {
            mate_marker(ui, v);
        }
    }
}

void Hud::draw_tracking(UI& ui) const {
    if (!ui.live_panel() || !root_.match) return;
    const Match& m = *root_.match;
    const int s = root_.local & 1;
    const int a = m.active[size_t(s)];
    draw_markers(ui, m, s, a, m.owner == a || m.incoming(s));
    if (root_.cfg && (*root_.cfg)[8] == 0 && !root_.shooting_view) draw_points(ui, m, a);
}

}  // namespace zarvo
