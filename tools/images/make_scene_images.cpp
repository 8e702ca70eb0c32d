// Scene and interface artwork: the lawn texture, the crowd, the sponsor's LED boards and
// big-screen slides, the sponsor's white logo and the home cover's backdrop.
//
//   assets/grass.png          1024 x 1024, tiles both ways (turf detail)
//   assets/tribuna.png        2048 x 1024, tiles along x: eight terrace rows of fans,
//                             the back row at the top
//   assets/teluvia-boards.png 2048 x 768: four board slides of 2048 x 192 stacked
//   assets/teluvia-screen.png 1024 x 2304: four 16:9 big-screen slides stacked
//   assets/teluvia-white.png  white logo on transparency
//   assets/zarvo-cover.png    1280 x 720, a floodlit stadium at night, darker on the left
//                             where the home screen's entries stand
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "asset_tool.h"
#include "base/random.h"
#include "brand.h"
#include "paint.h"
#include "typeface.h"

using namespace zarvo;
using namespace zarvo::art;

namespace {

// DejaVu Sans Bold (the --font file) and the condensed bold beside it.
struct Fonts {
    Typeface bold, condensed;
    // The condensed face is looked for in the bold file's own folder: "fonts/DejaVuSans-Bold.ttf"
    // leads to "fonts/DejaVuSansCondensed-Bold.ttf". Without a slash, find_last_of gives npos,
    // npos + 1 wraps to 0 and the name stays relative to the working directory. Whether either
    // file loaded is checked in main.
    explicit Fonts(const std::string& bold_file)
        : bold(bold_file),
          condensed(bold_file.substr(0, bold_file.find_last_of('/') + 1) + "DejaVuSansCondensed-Bold.ttf") {}
};

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Splats a point at wrapped coordinates with bilinear weights (for tiling textures).
void splat_wrapped(Canvas& c, float x, float y, Rgba col, float amount) {
    // Floor and not a plain int cast, because blades run past the left and top edges: x = -0.25
    // must give cell -1 with tx = 0.75, while a cast would give cell 0 and a negative weight.
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    const int ix = int(fx), iy = int(fy);
    // The four weights sum to 1. With tx = 0.25 and ty = 0.5 they are 0.375, 0.125, 0.375 and
    // 0.125.
    const float wts[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    const int ox[4] = {0, 1, 0, 1}, oy[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        // The % operator keeps the sign of its left side, so the width is added and the remainder
        // taken again: at width 1024, -1 becomes 1023 and 1024 becomes 0. This is what makes the
        // strokes tile.
        const int px = ((ix + ox[k]) % c.w + c.w) % c.w, py = ((iy + oy[k]) % c.h + c.h) % c.h;
        c.blend(px, py, col, amount * wts[k]);
    }
}

// ---------------------------------------------------------------------------- lawn

Canvas grass() {
    const int S = 1024;
    Canvas c(S, S);
    // Soil-and-thatch base with patches at three scales, all periodic.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // u and v run from 0 to just under 1, so a noise coordinate of u * 4 reaches its
            // period of 4 exactly at the right edge and meets the left one. In each call below the
            // factor and the period must stay equal or a seam appears. The cells are 256, 32 and 4
            // pixels wide.
            const float u = float(x) / S, v = float(y) / S;
            const float big = fbm(u * 4, v * 4, 4, 3, 11);
            const float mid = fbm(u * 32, v * 32, 32, 3, 12);
            const float fine = value_noise(u * 256, v * 256, 256, 13);
            const float t = 0.5f * big + 0.3f * mid + 0.2f * fine;
            // The blend weights above sum to 1, so t lies in 0 to 1. The stretch raises contrast:
            // t below about 0.14 gives the pure dark green and t above about 0.86 the pure light
            // one.
            Rgba base = mix(hex("2f4a1c"), hex("557a2e"), clamp01(t * 1.4f - 0.2f));
            c.at(x, y) = base;
        }
    // Blades: short strokes, mostly light tips over darker stems, each wrapped at the edges.
    Rng rng(20240611);
    const int blades = 260000;
    for (int i = 0; i < blades; ++i) {
        // All blades draw from one seeded sequence, in the order position, angle, length, shade.
        // Adding, removing or moving a draw changes the blades that follow, and with them the
        // whole texture.
        const float x = float(rng.randf_below_one() * S), y = float(rng.randf_below_one() * S);
        const float ang = float(rng.randf_range(0, 6.2831853));
        const float len = float(rng.randf_range(3.0, 9.0));
        const float shade = float(rng.randf());
        // Each branch rescales its part of the range to 0 to 1, so both colour ramps are used in
        // full: a shade of 0.775 lands halfway along the light ramp.
        const Rgba col = shade < 0.55f ? mix(hex("3f6524"), hex("6f9a3a"), shade / 0.55f)
                                       : mix(hex("7aa443"), hex("a8c96a"), (shade - 0.55f) / 0.45f);
        const float dx = std::cos(ang), dy = std::sin(ang);
        // Half-pixel steps keep the stroke free of gaps at any angle. The opacity of a step climbs
        // from 0.22 at the root to about 0.55 at the tip. len is at least 3, so the division by it
        // is sound.
        for (float s = 0; s <= len; s += 0.5f) {
            const float k = s / len;
            splat_wrapped(c, x + dx * s, y + dy * s, col, 0.55f * (0.4f + 0.6f * k));
        }
    }
    return c;
}

// ---------------------------------------------------------------------------- crowd

Canvas tribuna() {
    const int W = 2048, H = 1024, ROWS = 8;
    // 128 pixels per row. Body heights and step sizes below are fractions of this, while widths
    // are fractions of the seat pitch.
    const float row_h = float(H) / ROWS;
    Canvas c(W, H, hex("1b1f27"));
    Rng rng(778123);
    const Rgba skins[6] = {hex("f1c9a5"), hex("e0ac83"), hex("c68b5e"), hex("a06a42"), hex("6f4528"), hex("4a2d1a")};
    const Rgba shirts[12] = {hex("d7263d"), hex("f5f5f0"), hex("1b4f9c"), hex("f2c230"), hex("1e1e24"),
                             hex("2e8b57"), hex("ff7a1a"), hex("7c3aed"), hex("c2fb42"), hex("14304f"),
                             hex("9b1c2c"), hex("3aa0d8")};
    const Rgba hairs[5] = {hex("17120f"), hex("3b2416"), hex("6b4a2b"), hex("b88a4a"), hex("8f8f8f")};
    // Rows from the back (top) to the front, so front rows overlap the ones behind.
    for (int r = 0; r < ROWS; ++r) {
        // Runs from 128 for the back row to 1024, the bottom of the image, for the front one.
        // Figures are measured upwards from it, so smaller y means higher.
        const float seat_y = (float(r) + 1) * row_h;  // the step's front edge
        // The concrete step and the seat backs of this row.
        c.fill_rect(0, seat_y - row_h * 0.30f, float(W), row_h * 0.30f, hex("2a2f38"));
        c.fill_rect(0, seat_y - row_h * 0.30f, float(W), 3, hex("3d4450"));
        const int people = 50;
        const float pitch = float(W) / people;
        // Team-coloured blocks: a run of seats shares a home colour.
        for (int k = 0; k < people; ++k) {
            // An empty seat uses up only this one draw, so changing the 0.07 threshold shifts the
            // random numbers for the seats after it.
            if (rng.randf() < 0.07) continue;  // an empty seat
            const float jitter = float(rng.randf_range(-0.18, 0.18)) * pitch;
            const float cx = (float(k) + 0.5f) * pitch + jitter;
            const bool standing = rng.randf() < 0.3;
            const float body_w = pitch * float(rng.randf_range(0.78, 0.92));
            const float head_r = pitch * float(rng.randf_range(0.26, 0.3));
            // Standing fans have their shoulders about 77 pixels above the step's edge and seated
            // ones about 61, each moved by up to 4 so that the row does not form a straight line.
            const float shoulder_y = seat_y - row_h * (standing ? 0.6f : 0.48f) + float(rng.randf_range(-4, 4));
            // Blocks are nine seats wide and move three seats to the left with each row, so their
            // borders run diagonally: in row 0 block 1 starts at seat 9, in row 1 at seat 6.
            const int block = (k + r * 3) / 9;
            // Two blocks out of three wear home colours. In row 0, block 0 is mixed, blocks 1 and
            // 2 are home and block 3 is mixed again.
            const bool home = ((block + r) % 3) != 0;
            const Rgba shirt = home ? (rng.randf() < 0.8 ? hex("d7263d") : hex("f5f5f0"))
                                    : shirts[rng.randi_range(0, 11)];
            const Rgba skin = skins[rng.randi_range(0, 5)];
            const Rgba hair = hairs[rng.randi_range(0, 4)];
            const bool arms_up = rng.randf() < 0.22;
            const bool scarf = home && rng.randf() < 0.35;
            // Repeats a figure one image width to each side, so that a torso or head cut off at
            // the right edge carries on at the left one. The texture would show a seam along x
            // without it.
            for (int wrap = -1; wrap <= 1; ++wrap) {
                const float x = cx + float(wrap * W);
                // Drops copies more than two seats outside the image. In effect only the two seats
                // nearest each edge are drawn twice.
                if (x < -pitch * 2 || x > float(W) + pitch * 2) continue;
                // Torso: rounded box from the shoulders down past the seat.
                const float top = shoulder_y, bottom = seat_y - row_h * 0.02f;
                c.fill(rounded_rect_path(x - body_w / 2, top, body_w, bottom - top, body_w * 0.28f),
                       linear({x, top}, {x, bottom}, shirt, scaled(shirt, 0.55f)));
                if (arms_up) {
                    const float side = rng.randf() < 0.5 ? -1.0f : 1.0f;
                    for (float s : {-1.0f, 1.0f}) {
                        if (s != side && rng.randf() < 0.5) continue;
                        const P sh{x + s * body_w * 0.38f, top + 6};
                        const P hand{x + s * body_w * 0.62f, top - row_h * 0.42f};
                        for (Path& p : stroke_path({sh, {sh.x + s * body_w * 0.34f, sh.y - row_h * 0.16f}, hand}, body_w * 0.24f)) c.fill(p, shirt);
                        c.fill(ellipse_path(hand.x, hand.y, body_w * 0.12f, body_w * 0.12f, 16), skin);
                    }
                }
                if (scarf) {
                    c.fill(rounded_rect_path(x - body_w * 0.42f, top + 2, body_w * 0.84f, 9, 4), hex("f5f5f0"));
                    c.fill_rect(x - body_w * 0.42f, top + 5, body_w * 0.84f, 3, hex("d7263d"));
                }
                // Neck, head with a little shading, hair cap.
                const float hy = top - head_r * 0.9f;
                c.fill_rect(x - head_r * 0.35f, hy, head_r * 0.7f, head_r * 1.1f, scaled(skin, 0.8f));
                c.fill(ellipse_path(x, hy, head_r * 0.92f, head_r, 28),
                       radial({x - head_r * 0.3f, hy - head_r * 0.3f}, head_r * 1.4f, skin, scaled(skin, 0.7f)));
                Path cap;  // the upper half of an ellipse over the crown
                for (int q = 0; q <= 20; ++q) {
                    // The angle goes from pi to 2 pi, where the sine is zero or negative, and y
                    // grows downwards, so the points trace the upper half. The fill closes the
                    // path with a straight line along the bottom of the cap.
                    const float a = 3.14159265f + 3.14159265f * float(q) / 20;
                    cap.push_back({x + head_r * 0.97f * std::cos(a), hy - head_r * 0.1f + head_r * 0.95f * std::sin(a)});
                }
                c.fill(cap, hair);
            }
        }
        // The next row's step shades the feet of this one.
        Mask shadow(W, H);
        fill_polygon(shadow, rect_path(0, seat_y - 6, float(W), 10));
        shadow.blur(3);
        c.paint(shadow, hex("000000", 0.45f));
    }
    // Depth: the back rows a little darker and hazier.
    c.shade([&](float, float y) { return 0.72f + 0.28f * (y / float(H)); });
    return c;
}

// ---------------------------------------------------------------------------- sponsor

// Horizontal light streaks, the fibre motif of the sponsor's backgrounds.
void fibre_streaks(Canvas& c, int x0, int y0, int w, int h, uint32_t seed, Rgba col, int count) {
    Rng rng(seed);
    Mask m(c.w, c.h);
    for (int i = 0; i < count; ++i) {
        const float y = float(y0) + float(rng.randf()) * float(h);
        // A start may lie up to a fifth of the width left of the band, so some streaks enter from
        // outside; parts beyond the canvas are dropped by the mask.
        const float xa = float(x0) + float(rng.randf_range(-0.2, 0.8)) * float(w);
        const float len = float(rng.randf_range(0.15, 0.5)) * float(w);
        const float thick = float(rng.randf_range(1.0, 3.0));
        const float bend = float(rng.randf_range(-0.12, 0.12)) * float(h);
        // The start point is put in by hand because bezier appends only the points after it.
        Path curve{{xa, y}};
        // The two control points bend by opposite amounts, so the streak swings to one side, then
        // the other, and ends at the height where it began.
        bezier(curve, {xa, y}, {xa + len * 0.3f, y + bend}, {xa + len * 0.7f, y - bend}, {xa + len, y}, 20);
        fill_polygons(m, stroke_path(curve, thick));
    }
    // blur works in place, so the halo needs its own copy to leave the sharp mask intact.
    Mask soft = m;
    soft.blur(4);
    c.glow(soft, col, 0.9f);
    c.glow(m, col, 0.8f);
}

// Brings the channels back to 0 to 1. Canvas::glow adds without a ceiling, so 0.7 plus a glow of
// 0.9 is stored as 1.6 until this runs. It belongs after the last glow, since clamping earlier
// would lose the extra light before later scaling.
void clamp_canvas(Canvas& c) {
    for (Rgba& p : c.px) {
        p.r = clamp01(p.r);
        p.g = clamp01(p.g);
        p.b = clamp01(p.b);
        p.a = clamp01(p.a);
    }
}

// Stacks four slides on one canvas, slide k starting at row 192 * k. Masks are as large as the
// whole canvas, so shapes, text and gradients share canvas coordinates, and y0 has to be added to
// each vertical position. Within a slide the background comes first, because paint covers what is
// already there.
Canvas boards(const Fonts& f) {
    const int W = 2048, SH = 192;
    Canvas c(W, SH * 4);
    // Slide 0: the logo on the brand gradient, with the tagline on the right.
    {
        const int y0 = 0;
        Mask bg(W, c.h);
        fill_polygon(bg, rect_path(0, float(y0), float(W), SH));
        c.paint(bg, linear({0, 0}, {float(W), 0}, TELUVIA_INDIGO, TELUVIA_VIOLET));
        fibre_streaks(c, 0, y0 + 10, W, SH - 20, 11, scaled(TELUVIA_CYAN, 0.35f), 26);
        Mask logo(W, c.h);
        teluvia_logo(logo, f.bold, 90, float(y0) + 34, 124);
        c.paint(logo, ZARVO_WHITE);
        Mask tag(W, c.h);
        f.condensed.draw(tag, "FIBRA ÓPTICA", 84, 1180, float(y0) + 126, {1.5f, 0, 4});
        c.paint(tag, TELUVIA_CYAN);
    }
    // Slide 1: the offer, white on cyan.
    {
        const int y0 = SH;
        Mask bg(W, c.h);
        fill_polygon(bg, rect_path(0, float(y0), float(W), SH));
        // Gradient points are canvas coordinates too, so a vertical ramp needs y0. With 0 to 192
        // instead, this slide's rows from 192 down would lie past the end and show only the second
        // colour.
        c.paint(bg, linear({0, float(y0)}, {0, float(y0 + SH)}, hex("39ecff"), hex("12b8e0")));
        Mask band(W, c.h);
        // The left edge slants from x = 1290 at the top to 1210 at the bottom. The white logo
        // starts at 1400, clear of the slant and over the dark colour.
        fill_polygon(band, {{1290, float(y0)}, {float(W), float(y0)}, {float(W), float(y0 + SH)}, {1210, float(y0 + SH)}});
        c.paint(band, TELUVIA_INDIGO);
        Mask big(W, c.h);
        const float gw = f.bold.draw(big, "1 GIGA", 136, 60, float(y0) + 146, {3, 0.12f, 2});
        c.paint(big, TELUVIA_INDIGO);
        Mask sub(W, c.h);
        f.condensed.draw(sub, "SIN CORTES", 64, 60 + gw + 50, float(y0) + 92, {1, 0, 3});
        f.condensed.draw(sub, "EN TODO EL ESTADIO", 42, 60 + gw + 50, float(y0) + 146, {0.5f, 0, 2});
        c.paint(sub, ZARVO_WHITE);
        Mask logo(W, c.h);
        teluvia_logo(logo, f.bold, 1400, float(y0) + 42, 108);
        c.paint(logo, ZARVO_WHITE);
    }
    // Slide 2: the league board in the game's colours.
    {
        const int y0 = SH * 2;
        Mask bg(W, c.h);
        fill_polygon(bg, rect_path(0, float(y0), float(W), SH));
        c.paint(bg, linear({0, 0}, {float(W), 0}, ZARVO_NAVY, hex("13294d")));
        for (int k = 0; k < 6; ++k) {  // lime chevrons on both ends
            for (int side = 0; side < 2; ++side) {
                const float x = side == 0 ? 40.0f + float(k) * 46 : float(W) - 80.0f - float(k) * 46;
                // Flips the chevron's offsets so that both groups point to the middle. The k term
                // moves each one 46 pixels further in and raises its opacity from 0.25 at the
                // outside to 0.85 for the innermost.
                const float dir = side == 0 ? 1.0f : -1.0f;
                Path ch{{x, float(y0) + 40},
                        {x + 22 * dir, float(y0) + 40},
                        {x + 58 * dir, float(y0) + 96},
                        {x + 22 * dir, float(y0) + 152},
                        {x, float(y0) + 152},
                        {x + 36 * dir, float(y0) + 96}};
                c.fill(ch, with_alpha(ZARVO_LIME, 0.25f + 0.12f * float(k)));
            }
        }
        Mask word(W, c.h);
        const TextStyle heavy{4, 0.13f, 6};
        const float zw = f.bold.measure("ZARVO", 124, heavy), fw = f.bold.measure("FC", 124, heavy);
        // Centres the two words as one unit with a gap of 36. With widths of 600 and 250, x is
        // 581, "FC" starts at 1217 and ends at 1467, which leaves 581 on the right as well.
        // Measuring and drawing must use the same size and style.
        const float x = (float(W) - zw - fw - 36) / 2;
        f.bold.draw(word, "ZARVO", 124, x, float(y0) + 140, heavy);
        c.paint(word, ZARVO_WHITE);
        Mask fc(W, c.h);
        f.bold.draw(fc, "FC", 124, x + zw + 36, float(y0) + 140, heavy);
        c.paint(fc, ZARVO_LIME);
    }
    // Slide 3: the web address over streaks of light, logo in cyan.
    {
        const int y0 = SH * 3;
        Mask bg(W, c.h);
        fill_polygon(bg, rect_path(0, float(y0), float(W), SH));
        c.paint(bg, hex("0a0a24"));
        // The two layers use different seeds, otherwise the cyan streaks would lie on top of the
        // violet ones.
        fibre_streaks(c, 0, y0 + 8, W, SH - 16, 77, TELUVIA_VIOLET, 40);
        fibre_streaks(c, 0, y0 + 8, W, SH - 16, 78, scaled(TELUVIA_CYAN, 0.6f), 22);
        Mask logo(W, c.h);
        teluvia_logo(logo, f.bold, 120, float(y0) + 40, 112);
        c.paint(logo, TELUVIA_CYAN);
        Mask url(W, c.h);
        f.condensed.draw(url, "teluvia.com", 92, 1130, float(y0) + 128, {1, 0, 2});
        c.paint(url, ZARVO_WHITE);
        Mask line(W, c.h);
        fill_polygon(line, rect_path(1130, float(y0) + 146, 560, 5));
        c.paint(line, ZARVO_LIME);
    }
    // Every slide: LED pixel grid (dark seams every 4 px) and a thin frame.
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgba& p = c.at(x, y);
            // Both 2048 and 192 divide by 4, so the grid has the same phase on each slide. The
            // "or" darkens a crossing once, not twice.
            const bool seam = (x % 4 == 3) || (y % 4 == 3);
            if (seam) p = scaled(p, 0.82f);
            // Row within the slide. The frame is three rows at the top and three at the bottom of
            // each slide, with no side bars. A seam row inside it gets both factors, 0.82 * 0.55 =
            // 0.45.
            const int ly = y % SH;
            if (ly < 3 || ly >= SH - 3) p = scaled(p, 0.55f);
        }
    // Clamping follows the grid, so an overbright pixel can hide its seam: 1.3 * 0.82 = 1.07 still
    // ends at 1.
    clamp_canvas(c);
    return c;
}

// Built like boards, with four slides of 1024 x 576 on one canvas and y0 as the offset of each.
// Centred items take their x from the canvas width, which is also the slide width.
Canvas screen(const Fonts& f) {
    const int W = 1024, SH = 576;
    Canvas c(W, SH * 4);
    // Slide 0: logo and slogan.
    {
        const int y0 = 0;
        Mask bg(W, c.h);
        fill_polygon(bg, rect_path(0, 0, float(W), SH));
        c.paint(bg, radial({float(W) * 0.5f, float(SH) * 0.42f}, 640, TELUVIA_VIOLET, TELUVIA_INDIGO));
        fibre_streaks(c, 0, y0 + 450, W, 110, 31, scaled(TELUVIA_CYAN, 0.5f), 24);
        Mask logo(W, c.h);
        // The logo is drawn from its left edge, so its width is asked for first. The height of 150
        // has to be the same in both calls or the logo sits off centre.
        const float lw = teluvia_logo_width(f.bold, 150);
        teluvia_logo(logo, f.bold, (float(W) - lw) / 2, 130, 150);
        c.paint(logo, ZARVO_WHITE);
        Mask tag(W, c.h);
        f.condensed.draw_centred(tag, "CONECTA CON TU EQUIPO", 52, float(W) / 2, 400, {1, 0, 4});
        c.paint(tag, TELUVIA_CYAN);
    }
    // Slide 1: the crowd call.
    {
        const int y0 = SH;
        Mask bg(W, c.h);
        fill_polygon(bg, rect_path(0, float(y0), float(W), SH));
        c.paint(bg, linear({0, float(y0)}, {0, float(y0 + SH)}, hex("12294b"), ZARVO_INK));
        for (int k = 0; k < 9; ++k) {  // lime diagonal bars
            const float x = -200 + float(k) * 150;
            // The bars are 60 wide, lean 240 to the right and repeat every 150, so they never
            // overlap and the faint tint stays even. Starting at -200 fills the left corner; parts
            // outside the canvas are cut off.
            c.fill({{x, float(y0 + SH)}, {x + 60, float(y0 + SH)}, {x + 300, float(y0)}, {x + 240, float(y0)}},
                   with_alpha(ZARVO_LIME, 0.10f));
        }
        Mask word(W, c.h);
        f.bold.draw_centred(word, "¡VAMOS!", 172, float(W) / 2, float(y0) + 320, {5, 0.13f, 4});
        // The halo is blurred from a copy and goes on first, so that the sharp word painted
        // afterwards keeps its clean edge.
        Mask glow = word;
        glow.blur(14);
        c.glow(glow, ZARVO_LIME, 0.7f);
        c.paint(word, ZARVO_LIME);
        Mask sub(W, c.h);
        f.condensed.draw_centred(sub, "TODOS CON EL EQUIPO", 56, float(W) / 2, float(y0) + 440, {1, 0, 6});
        c.paint(sub, ZARVO_WHITE);
    }
    // Slide 2: the club mark and the season.
    {
        const int y0 = SH * 2;
        Mask bg(W, c.h);
        fill_polygon(bg, rect_path(0, float(y0), float(W), SH));
        c.paint(bg, radial({float(W) / 2, float(y0) + 260}, 620, hex("173563"), ZARVO_INK));
        Mask shield(W, c.h), letter(W, c.h);
        zarvo_shield(shield, letter, float(W) / 2, float(y0) + 220, 300, f.bold);
        Mask rim = shield;
        rim.blur(3);
        c.paint(shield, ZARVO_LIME);
        Mask inner(W, c.h), dummy(W, c.h);
        // A second shield, 268 against 300 and two pixels lower, covers the middle of the lime one
        // and leaves a border. Its letter goes to dummy and is not painted; the letter of the
        // large shield is painted after this fill, which would otherwise hide it.
        zarvo_shield(inner, dummy, float(W) / 2, float(y0) + 222, 268, f.bold);
        c.paint(inner, ZARVO_NAVY);
        c.paint(letter, ZARVO_WHITE);
        Mask text(W, c.h);
        f.condensed.draw_centred(text, "T E M P O R A D A   0 1", 50, float(W) / 2, float(y0) + 470, {1, 0, 0});
        c.paint(text, ZARVO_WHITE);
    }
    // Slide 3: the offer.
    {
        const int y0 = SH * 3;
        Mask bg(W, c.h);
        fill_polygon(bg, rect_path(0, float(y0), float(W), SH));
        c.paint(bg, linear({0, float(y0)}, {float(W), float(y0 + SH)}, hex("2de6ff"), hex("1496d8")));
        fibre_streaks(c, 0, y0 + 20, W, SH - 40, 57, hex("ffffff", 0.5f), 18);
        Mask big(W, c.h);
        f.bold.draw_centred(big, "1 GIGA", 200, float(W) / 2, float(y0) + 250, {5, 0.12f, 4});
        c.paint(big, TELUVIA_INDIGO);
        Mask sub(W, c.h);
        f.condensed.draw_centred(sub, "FIBRA ÓPTICA EN TU CASA", 54, float(W) / 2, float(y0) + 340, {1, 0, 3});
        c.paint(sub, ZARVO_WHITE);
        Mask logo(W, c.h);
        const float lw = teluvia_logo_width(f.bold, 80);
        teluvia_logo(logo, f.bold, (float(W) - lw) / 2, float(y0) + 400, 80);
        c.paint(logo, ZARVO_WHITE);
    }
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgba& p = c.at(x, y);
            // 576 divides by 3, so the grid rows fall at the same places on each slide.
            if ((x % 3 == 2) || (y % 3 == 2)) p = scaled(p, 0.86f);
        }
    clamp_canvas(c);
    return c;
}

Canvas white_logo(const Fonts& f) {
    const float h = 112;
    const float lw = teluvia_logo_width(f.bold, h);
    // Rounded up so that a fractional width loses no column, plus 12 pixels of margin on each
    // side. The extra 40 rows split into 16 above the logo and 24 below.
    const int W = int(std::ceil(lw)) + 24, H = int(h) + 40;
    Canvas c(W, H, {1, 1, 1, 0});
    Mask m(W, H);
    teluvia_logo(m, f.bold, 12, 16, h);
    c.paint(m, {1, 1, 1, 1});
    // Transparent pixels carry white too, so filtering never darkens the edges.
    for (Rgba& p : c.px) p = {1, 1, 1, p.a};
    return c;
}

// ---------------------------------------------------------------------------- cover

Canvas cover(const Fonts& f) {
    const int W = 1280, H = 720;
    // Shared by the sky ramp, the stand's lower edge, the beams and the pitch. The stand's top,
    // the centre circle and the ball use fixed pixel values and do not follow a change here.
    const float horizon = 352;
    Canvas c(W, H);
    // Night sky with a haze over the stands.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float t = clamp01(float(y) / horizon);
            // Squaring t holds the upper sky dark and gathers the haze low down: halfway to the
            // horizon only a quarter of the lighter blue is mixed in.
            c.at(x, y) = mix(hex("030814"), hex("10284a"), t * t);
        }
    // The far stand: a shallow bowl whose top edge curves, packed with crowd specks.
    auto stand_top = [&](float x) { return 205.0f + 40.0f * std::pow(std::abs(x - 640) / 640, 2.0f); };
    auto stand_bottom = [&](float x) { return horizon + 28.0f + 10.0f * std::pow(std::abs(x - 640) / 640, 2.0f); };
    {
        Path bowl;
        for (int x = 0; x <= W; x += 16) bowl.push_back({float(x), stand_top(float(x))});
        // The lower edge is walked from right to left so that the two curves form one closed
        // outline that does not cross itself.
        for (int x = W; x >= 0; x -= 16) bowl.push_back({float(x), stand_bottom(float(x))});
        c.fill(bowl, linear({0, 200}, {0, horizon + 30}, hex("0b1424"), hex("1a2738")));
        Rng rng(5150);
        for (int i = 0; i < 26000; ++i) {
            const float x = float(rng.randf_below_one()) * W;
            const float top = stand_top(x) + 14, bottom = stand_bottom(x) - 6;
            const float y = top + float(rng.randf()) * (bottom - top);
            // k is 0 at the top of the stand and 1 at the bottom. Lower specks are brighter, 0.85
            // against 0.35, and larger, 2.0 against 0.9 in radius, which makes them look nearer.
            const float k = (y - top) / (bottom - top);
            const float pick = float(rng.randf());
            Rgba col = pick < 0.45f ? hex("c0283c") : (pick < 0.6f ? hex("e8e8e0") : (pick < 0.8f ? hex("e2b48c") : hex("24344c")));
            col = scaled(col, 0.35f + 0.5f * k);
            const float r = 0.9f + 1.1f * k;
            c.fill(ellipse_path(x, y, r, r * 1.2f, 8), col);
        }
        // Tier lines (the balcony band and the LED ring glowing cyan).
        for (int band = 0; band < 2; ++band) {
            Path p;
            const float off = band == 0 ? 0.42f : 0.86f;
            for (int x = 0; x <= W; x += 16) {
                const float y = stand_top(float(x)) + off * (stand_bottom(float(x)) - stand_top(float(x)));
                p.push_back({float(x), y});
            }
            Mask m(W, H);
            fill_polygons(m, stroke_path(p, band == 0 ? 3.0f : 5.0f));
            Mask g = m;
            g.blur(5);
            c.glow(g, band == 0 ? TELUVIA_CYAN : ZARVO_LIME, 0.5f);
            c.paint(m, band == 0 ? scaled(TELUVIA_CYAN, 0.9f) : scaled(ZARVO_LIME, 0.85f));
        }
        // Roof: a dark slab above the stand with a steel truss line.
        Path roof;
        for (int x = 0; x <= W; x += 16) roof.push_back({float(x), stand_top(float(x)) - 36});
        // The slab reaches 4 pixels below the rim, so no sky shows between the roof and the stand.
        for (int x = W; x >= 0; x -= 16) roof.push_back({float(x), stand_top(float(x)) + 4});
        c.fill(roof, hex("070c16"));
    }
    // Floodlight banks on the roof with their halos and beams.
    {
        Mask beams(W, H);
        const float lamps[4] = {170, 470, 810, 1110};
        for (float lx : lamps) {
            const float ly = stand_top(lx) - 44;
            // The beams share one mask, which stops at 1, so places where they cross are not
            // brighter. They reach down to row 472, but the pitch is written later and covers them
            // from row 378.
            fill_polygon(beams, {{lx - 30, ly}, {lx + 30, ly}, {lx + 260 - lx * 0.2f, horizon + 120}, {lx - 200 - lx * 0.2f, horizon + 120}});
        }
        beams.blur(24);
        c.glow(beams, hex("6f90c8"), 0.12f);
        for (float lx : lamps) {
            const float ly = stand_top(lx) - 44;
            Mask halo(W, H);
            fill_polygon(halo, ellipse_path(lx, ly, 70, 38, 48));
            halo.blur(26);
            c.glow(halo, hex("a8c8ff"), 0.75f);
            Mask bank(W, H);
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < 6; ++k)
                    fill_polygon(bank, rounded_rect_path(lx - 39 + float(k) * 13, ly - 9 + float(r) * 10, 10, 8, 2));
            Mask bank_glow = bank;
            bank_glow.blur(4);
            c.glow(bank_glow, hex("ffffff"), 1.2f);
            c.paint(bank, hex("ffffff"));
        }
    }
    // The pitch: mowing stripes converging on a vanishing point above the centre.
    {
        // The vanishing point is at row 92, above the first pitch row, 378. depth therefore runs
        // from about 0.46 at the far edge to nearly 1 at the bottom and never reaches zero.
        const float vx = 700, vy = horizon - 260;
        const float top = horizon + 26;
        for (int y = int(top); y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float depth = (float(y) - vy) / (float(H) - vy);
                const float lx = (float(x) - vx) / depth;           // ground x across
                const float lz = 1.0f / depth;                       // distance
                // Depends on y only, so the stripes run across the picture and get thinner with
                // distance. Their borders lie where lz * 9 is whole: the nearest is at row 657,
                // while two far ones at rows 406 and 389 are only about 16 apart.
                const int stripe = int(std::floor(lz * 9.0f));
                const float n = value_noise(lx * 0.05f, lz * 40, 1 << 20, 91);
                Rgba g = (stripe & 1) ? hex("2c6a2a") : hex("357a31");
                g = scaled(g, 0.78f + 0.18f * n);
                const float fade = clamp01((float(y) - top) / 160);
                // Written straight into the pixel and not blended, so the pitch replaces whatever
                // the stand and beams left in these rows. Far grass is 45 % of its own colour and
                // reaches the full colour 160 rows further down.
                c.at(x, y) = mix(hex("1c3a22"), g, 0.45f + 0.55f * fade);
                (void)lx;
            }
        // Lines: the far touch line, the halfway line and the centre circle in perspective.
        Mask lines(W, H);
        fill_polygon(lines, rect_path(0, top + 10, float(W), 2.2f));
        fill_polygons(lines, stroke_path({{vx + (top + 12 - vy) * 0.05f, top + 12}, {vx + 250, float(H)}}, 4));
        Path circle = ellipse_path(vx + 130, 560, 300, 84, 120);
        // ellipse_path does not repeat its first point and stroke_path does not join the ends, so
        // the outline needs this to close.
        circle.push_back(circle.front());
        fill_polygons(lines, stroke_path(circle, 4.5f));
        fill_polygon(lines, ellipse_path(vx + 130, 560, 9, 4, 20));
        c.paint(lines, hex("e9f2e6", 0.82f));
        // Floodlight pools on the grass.
        Mask pool(W, H);
        fill_polygon(pool, ellipse_path(780, 560, 520, 130, 80));
        pool.blur(40);
        c.glow(pool, hex("9fc8a0"), 0.22f);
    }
    // The match ball resting beside the centre circle, right of the menu.
    {
        const float bx = 1010, by = 600, br = 46;
        Mask shadow(W, H);
        fill_polygon(shadow, ellipse_path(bx + 20, by + br * 0.92f, br * 1.2f, br * 0.3f, 40));
        shadow.blur(8);
        c.paint(shadow, hex("000000", 0.6f));
        // The highlight sits up and to the left while the shadow above is shifted to the right,
        // which fits a light from the upper left.
        c.fill(ellipse_path(bx, by, br, br, 72), radial({bx - br * 0.35f, by - br * 0.4f}, br * 1.6f, hex("ffffff"), hex("6a7788")));
        // Dark panels: a central pentagon and five cut by the outline.
        auto pentagon = [&](float cx, float cy, float r, float rot) {
            Path p;
            for (int k = 0; k < 5; ++k) {
                const float a = rot + 6.2831853f * float(k) / 5;
                p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            return p;
        };
        Mask panels(W, H);
        fill_polygon(panels, pentagon(bx - 4, by - 2, br * 0.3f, -1.5708f));
        for (int k = 0; k < 5; ++k) {
            // The half step turns the outer panels by 36 degrees, so each faces a side of the
            // central pentagon. Using a as the rotation too points one corner outwards.
            const float a = -1.5708f + 6.2831853f * (float(k) + 0.5f) / 5;
            fill_polygon(panels, pentagon(bx - 4 + std::cos(a) * br * 0.78f, by - 2 + std::sin(a) * br * 0.78f, br * 0.24f, a));
        }
        Mask ball(W, H);
        fill_polygon(ball, ellipse_path(bx, by, br - 1, br - 1, 72));
        // The outer panels reach past the ball, so their coverage is multiplied by that of a disc
        // one pixel smaller. Both masks have the canvas size, which lets one index serve both.
        for (size_t i = 0; i < panels.v.size(); ++i) panels.v[i] *= ball.v[i];
        c.paint(panels, hex("141c2a", 0.92f));
        Mask rim(W, H);
        Path edge = ellipse_path(bx, by, br, br, 72);
        edge.push_back(edge.front());
        fill_polygons(rim, stroke_path(edge, 1.5f));
        c.paint(rim, hex("30394a", 0.7f));
    }
    // Atmosphere: a lime glow low on the right, the menu side darkened, a vignette.
    {
        Mask lime(W, H);
        fill_polygon(lime, ellipse_path(1180, 700, 380, 120, 60));
        lime.blur(50);
        c.glow(lime, ZARVO_LIME, 0.08f);
        // Runs after all drawing, so it darkens lights, lines and ball alike. The left factor is
        // 0.38 up to x = 80, 0.69 at x = 390 and 1 from x = 700. The vignette takes off at most 35
        // %, which it reaches in the corners.
        c.shade([&](float x, float y) {
            const float left = 0.38f + 0.62f * clamp01((x - 80) / 620);
            const float dx = (x - 640) / 640, dy = (y - 360) / 360;
            const float vig = 1 - 0.35f * clamp01(dx * dx * 0.6f + dy * dy * 0.9f);
            return left * vig;
        });
    }
    (void)f;
    clamp_canvas(c);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    return run_asset_tool(argc, argv, "make_scene_images", 1, [](const ToolArgs& args) {
        std::vector<OutputFile> out;
        Fonts fonts(args.font);
        // Stops before anything is drawn, so a missing font yields an empty list and not even the
        // two textures that use no text.
        if (!fonts.bold.ok() || !fonts.condensed.ok()) {
            std::fprintf(stderr, "make_scene_images: DejaVu fonts not found\n");
            return out;
        }
        out.push_back({"assets/grass.png", encode_png(grass(), 3)});
        out.push_back({"assets/tribuna.png", encode_png(tribuna(), 3)});
        out.push_back({"assets/teluvia-boards.png", encode_png(boards(fonts), 3)});
        out.push_back({"assets/teluvia-screen.png", encode_png(screen(fonts), 3)});
        // The one image written with four channels, since its shape lives in the alpha. The others
        // go out with three, which drops alpha.
        out.push_back({"assets/teluvia-white.png", encode_png(white_logo(fonts), 4)});
        out.push_back({"assets/zarvo-cover.png", encode_png(cover(fonts), 3)});
        return out;
    });
}
