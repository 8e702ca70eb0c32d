/*
 * Paints the touch controls from state that sync copies out of the live controls once a frame.
 * sync packs what the buttons show into one integer and requests a redraw when it differs from the
 * last; draw and draw_power then work from the stored mask, flags and charges, but read positions
 * and scale afresh. The arcs have a child canvas of their own, so a growing charge repaints them
 * without the buttons. setup has to come first, because it makes the textures, the child canvas
 * and the knob.
 */
#include "shell/controls_overlay.h"

#include <algorithm>
#include <cmath>

#include "shell/root.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace zarvo {

ControlsOverlay::ControlsOverlay() : CanvasLayer("Touch") {}

std::shared_ptr<CanvasTexture> ControlsOverlay::circle(float edge) {
    const Color white{1, 1, 1, 1}, clear{1, 1, 1, 0};
    std::vector<GradientStop> stops;
    if (edge <= 0) {
        stops = {{0, white}, {0.983f, white}, {1, clear}};
    } else {
        // The ring's inner side fades in over 0.014: an edge of 0.953 is clear up to 0.939, white
        // from 0.953 to 0.985 and clear again at 1. The stops stay in ascending order only for an
        // edge between 0.014 and 0.985.
        stops = {{0, clear}, {edge - 0.014f, clear}, {edge, white}, {0.985f, white}, {1, clear}};
    }
    return CanvasTexture::radial_gradient(TEXTURE_SIZE, std::move(stops), true);
}

void ControlsOverlay::setup(Main* owner_game, Font face) {
    game = owner_game;
    font = face;
    set_ignore_input(true);
    disk = circle(0);
    rim = circle(0.953f);
    large_rim = circle(0.969f);
    // The children are created on the first call only; a second set-up would otherwise add another
    // canvas and another knob.
    if (!charging) {
        auto arcs = std::make_unique<CanvasLayer>("Charging");
        arcs->set_ignore_input(true);
        arcs->on_draw = [this](Canvas& c) { draw_power(c); };
        charging = add_child(std::move(arcs));
        auto k = std::make_unique<Sprite>("Knob");
        k->texture = disk;
        knob = add_child(std::move(k));
    }
    hide();
}

// Null until both the root and its flow exist, so each caller tests the result. It is looked up on
// every call and no pointer is kept.
const TouchLayer* ControlsOverlay::controls() const {
    return game && game->flow ? &game->flow->touch : nullptr;
}

// Clamping keeps a saved number usable as a table index: 7 with a last of 2 gives 2. Without
// settings the answer is 0.
int ControlsOverlay::setting(int index, int last) const {
    if (!game || !game->cfg) return 0;
    return std::clamp((*game->cfg)[size_t(index)], 0, last);
}

float ControlsOverlay::opacity() const {
    return OPACITY[size_t(setting(5, 2))];
}

void ControlsOverlay::sync(bool attacking, bool penalty_flag) {
    const TouchLayer* t = controls();
    int held = 0;
    std::array<double, 3> charges{0, 0, 0};
    if (t) {
        for (const auto& [id, f] : t->fingers) {
            // Fingers on no button or outside 0..7 are left out, which keeps the held bits clear
            // of the flags packed from bit 8 up.
            if (f.button >= 0 && f.button < 8) held |= 1 << f.button;
        }
        if (attacking) {
            for (int j = 0; j < 3; ++j) {
                if (held & (1 << j)) charges[size_t(j)] = t->charge(j);
            }
        }
    }
    // Bits 0-7 are the held buttons, 8 the attack flag, 9 the penalty flag, 10 setting 3, 11-12
    // setting 4 and 13-14 setting 5. Button 2 held in attack with those settings at 0 gives 4 +
    // 256 = 260. The result is never negative, so the initial -1 forces a first redraw.
    const int packed = held | (attacking ? 1 << 8 : 0) | (penalty_flag ? 1 << 9 : 0) | setting(3, 1) << 10 |
                       setting(4, 2) << 11 | setting(5, 2) << 13;
    const float scale = t ? t->button_scale() : 1.0f;
    if (packed != last_state) {
        last_state = packed;
        mask = held;
        attack = attacking;
        penalty = penalty_flag;
        if (knob) {
            // The sprite is drawn from a 192-pixel texture: at scale 1 the factor is 72 / 192 =
            // 0.375.
            const float s = KNOB_SIZE * scale / float(TEXTURE_SIZE);
            knob->scale = {s, s};
            knob->tint = UI::WHITE.with_alpha(opacity());
        }
        request_redraw();
        if (charging) charging->request_redraw();
    }
    // A release brings the charge back to 0, which also counts as a change and so wipes the last
    // arc.
    if (charges != power) {
        power = charges;
        if (charging) charging->request_redraw();
    }
    if (knob && t) knob->position = t->pad() + Vec2f{float(t->move.x), float(t->move.y)} * (KNOB_TRAVEL * scale);
}

void ControlsOverlay::square(Canvas& canvas, const std::shared_ptr<CanvasTexture>& texture, const char* name,
                             Vec2f centre, float side, const Color& tint) {
    const Rect r{centre.x - side / 2, centre.y - side / 2, side, side};
    canvas.texture_rect(texture, r, tint);
    if (draw_log) draw_log->push_back({"image", {r.x, r.y, r.w, r.h}, tint.to_rgba8(), 0, name, 0, 0, 0});
}

void ControlsOverlay::draw(Canvas& canvas) {
    const TouchLayer* t = controls();
    // Before the first sync the mask and flags hold no real state, so nothing is painted.
    if (last_state < 0 || !t) return;
    const float scale = t->button_scale(), alpha = opacity();
    const Vec2f pad = t->pad();
    const float base = STICK_SIZE * scale;
    square(canvas, disk, "disk", pad, base, UI::INK.with_alpha(0.6f * alpha));
    square(canvas, large_rim, "large_rim", pad, base + 3, UI::WHITE.with_alpha(alpha));
    for (int j = 0; j < 6; ++j) {
        // Button 4 is left out in attack and button 5 during a penalty.
        if ((j == 4 && attack) || (j == 5 && penalty)) continue;
        const auto at = t->button_pos(j);
        if (!at) continue;
        const float r = (j < 4 ? MAIN_RADIUS : SMALL_RADIUS) * scale;
        const bool lit = (mask & (1 << j)) != 0 || j == 0;  // the bottom button is always lit
        square(canvas, disk, "disk", *at, 2 * r, (lit ? UI::LIME : UI::INK).with_alpha(alpha));
        square(canvas, rim, "rim", *at, 2 * r + 2.3f, UI::WHITE.with_alpha(alpha));
        const char* text = LABELS[attack ? 1 : 0][size_t(j)];
        const Color ink = lit ? UI::INK : UI::WHITE;
        const float width = 2 * r - 6;
        if (!font.valid()) continue;
        const float size = Canvas::fit_size(font, text, 18, width);
        // The text box leaves 3 units free on either side of the disk: at scale 1 a main button of
        // radius 47 has 88 for its label.
        canvas.text(font, {at->x - r + 3, at->y + 6}, text, size, ink, width, Align::CENTER);
        if (draw_log) draw_log->push_back({"text", {at->x - r + 3, at->y + 6}, ink.to_rgba8(), width, text, size, 1, 1});
    }
}

void ControlsOverlay::draw_power(Canvas& canvas) {
    const TouchLayer* t = controls();
    if (!attack || !t) return;
    const float scale = t->button_scale();
    for (int j = 0; j < 3; ++j) {
        const double p = power[size_t(j)];
        if (p <= 0) continue;
        const auto at = t->button_pos(j);
        if (!at) continue;
        const float radius = MAIN_RADIUS * scale + 6;
        // Angles start at the top and grow clockwise, as y points down: a charge of 0.25 runs from
        // -90 to 0 degrees, ending at the right. Charges above 1 stop at the full circle.
        const float start = -float(M_PI) / 2, end = start + float(2 * M_PI * std::min(p, 1.0));
        canvas.arc(*at, radius, start, end, UI::RED, 5, 28, true);
        if (draw_log) {
            draw_log->push_back({"arc", {at->x, at->y, radius, float(std::min(p, 1.0) * 360.0)}, UI::RED.to_rgba8(), 5,
                                 "", 0, 0, 0});
        }
    }
}

}  // namespace zarvo
