// The footballer textures, painted to the figure UV layout (tools/figures/uv_layout.md):
//
//   young_darkskinned_male_diffuse.png, young_lightskinned_male_diffuse.png
//       1024 x 1024 skin colour of body surface 5 (head square, arms, hands, legs, torso);
//       both maps share every shape and differ only in colour, so `tone` mixes them.
//   faces_a.png, faces_b.png  1024 x 1024, 4 x 4 tiles of 256 x 256 (row 0 at the top),
//       faces 0-15 and 16-31. A tile is the head square at half size, holding shading
//       around mid grey (the skin shader multiplies by twice the tile): brows in the face's
//       hair colour, eyes, nose, lips and ears placed at the face's landmarks (eye line,
//       mouth line, chin line, eye spacing in cm), contrast set by its skin tone, and the
//       traits of its group shared, so faces of one group look alike.
//   forward06.png  512 x 512, the hero's face (face 10, tone 0.295) as a whole head square.
//   face_relief.png  1024 x 512, 4 x 2 tiles of head squares, tile (s mod 4, s div 4) for
//       the relief kind s. Green: skin relief around mid grey (smooth, freckles, pores,
//       forehead lines, marks, smile lines, cheekbones, weathered). Red, blue, alpha: the
//       three facial-hair regions the beard parameters scale (jaw and cheeks, upper lip,
//       chin), the same in every tile.
//   skin_detail.png  512 x 512 grey pores, tiles; scan_normal.jpg 512 x 512 skin normals.
//   knit.png  256 x 256 jersey knit, tiles; male_casualsuit06_normal.png 512 x 512 weave
//       normals; footballer_jersey_normal.jpg 512 x 512 mesh-knit normals.
//   hair_cards.png  1024 x 512 RGBA: eight strips of 128 x 512, root at the top, strands cut
//       out by alpha, red the strand's sheen. Strips: 0 fine straight, 1 thick clumps,
//       2 waves, 3 tight coils, 4 short crop, 5 braids, 6 twists, 7 dense afro.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "asset_tool.h"
#include "base/random.h"
#include "figures/identity.h"
#include "paint.h"

using namespace zarvo;
using namespace zarvo::art;

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float sstep(float a, float b, float x) {
    const float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
// 1 inside the ellipse, soft edge of relative width `soft`.
float blob(float x, float y, float cx, float cy, float rx, float ry, float soft = 0.35f) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    const float d = std::sqrt(dx * dx + dy * dy);
    return 1 - sstep(1 - soft, 1 + soft, d);
}
float band(float x, float a, float b, float soft) {
    return sstep(a - soft, a + soft, x) * (1 - sstep(b - soft, b + soft, x));
}
Rgba rgb_of(std::string_view h) {
    return hex(h);
}

// ------------------------------------------------------------------ skin colour maps

// The skin colour of a tone, 0 darkest to 1 lightest, as the two maps hold at their ends.
Rgba skin_of(float tone) {
    return mix(hex("5a3522"), hex("e9bc9f"), tone);
}

Canvas skin_map(bool light) {
    const int S = 1024;
    Canvas c(S, S);
    const Rgba base = light ? hex("e9bc9f") : hex("5a3522");
    const Rgba rosy = light ? hex("e3a08c") : hex("5e3020");
    const Rgba deep = light ? hex("c9957a") : hex("43261a");
    const Rgba pale = light ? hex("f2cdb4") : hex("7a4e36");
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Region and its local coordinates; cylinders wrap in u so seams meet.
            int rx0 = 0, ry0 = 0, rw = 512, rh = 512;
            if (y < 512) {
                if (x < 512) { rx0 = 0; rw = 512; } else if (x < 768) { rx0 = 512; rw = 256; } else { rx0 = 768; rw = 256; }
            } else if (y < 768 && x < 512) {
                rx0 = x < 256 ? 0 : 256; ry0 = 512; rw = 256; rh = 256;
            } else if (x >= 512) {
                rx0 = x < 768 ? 512 : 768; ry0 = 512; rw = 256; rh = 512;
            } else {
                rx0 = 0; ry0 = 768; rw = 512; rh = 256;
            }
            const float u = float(x - rx0) / float(rw), v = float(y - ry0) / float(rh);
            const int cells = rw / 32;
            const float mottle = fbm(u * float(cells), v * float(rh / 32), cells, 3, 401 + uint32_t(rx0 + ry0));
            const float fine = value_noise(u * float(cells * 8), v * float(rh / 4), cells * 8, 402);
            Rgba col = base;
            if (y < 512 && x < 512) {
                // Head square: rosier cheeks and nose, deeper under the jaw and on the neck.
                const float face = band(u, 0.3f, 0.7f, 0.08f);
                col = mix(col, rosy, 0.35f * face * band(v, 0.45f, 0.62f, 0.05f));
                col = mix(col, rosy, 0.25f * blob(u, v, 0.5f, 0.5f, 0.04f, 0.06f));
                col = mix(col, deep, 0.35f * sstep(0.74f, 0.86f, v));
                col = mix(col, pale, 0.12f * face * band(v, 0.18f, 0.32f, 0.05f));  // forehead
                col = mix(col, deep, 0.25f * (1 - face) * sstep(0.0f, 0.2f, 0.3f - v));  // under the hair
            } else if (y < 512) {
                // Arms: the inner side (opposite the front) paler, the wrist a little deeper.
                const float inner = 0.5f + 0.5f * std::cos(6.2831853f * (u - 0.75f));
                col = mix(col, pale, 0.22f * inner);
                col = mix(col, deep, 0.18f * sstep(0.85f, 1.0f, v));
            } else if (y < 768 && x < 512) {
                // Hands: the back (left half) with knuckle shading, the palm (right half)
                // paler and pinker, nails at the finger tips.
                if (u < 0.5f) {
                    col = mix(col, deep, 0.2f * band(v, 0.45f, 0.52f, 0.03f));
                    col = mix(col, deep, 0.15f * band(v, 0.7f, 0.74f, 0.02f));
                    col = mix(col, pale, 0.5f * sstep(0.9f, 0.95f, v) * band(std::fmod(u * 8, 1.0f), 0.2f, 0.8f, 0.1f));
                } else {
                    col = mix(col, mix(pale, rosy, 0.3f), light ? 0.45f : 0.6f);
                    col = mix(col, deep, 0.25f * band(v, 0.38f, 0.41f, 0.015f));  // palm crease
                }
            } else if (x >= 512) {
                // Legs: the knee a little deeper, the shin paler.
                col = mix(col, deep, 0.2f * blob(u, v, 0.25f, 0.3f, 0.12f, 0.08f));
                col = mix(col, pale, 0.1f * band(u, 0.15f, 0.35f, 0.05f) * sstep(0.4f, 0.8f, v));
            }
            col = scaled(col, 0.94f + 0.1f * mottle + 0.03f * fine);
            c.at(x, y) = col;
        }
    return c;
}

// ------------------------------------------------------------------ faces

// Traits shared within a face group, then nudged per face.
struct Traits {
    float brow_thick, brow_arch, brow_len;
    float eye_w, eye_h;
    float nose_w, nose_len;
    float lip_w, lip_full;
    float cheek, jaw;
};

Traits group_traits(int group) {
    Rng g(9001 + uint64_t(group) * 7919);
    Traits t;
    t.brow_thick = float(g.randf_range(0.018, 0.03));
    t.brow_arch = float(g.randf_range(0.004, 0.02));
    t.brow_len = float(g.randf_range(0.085, 0.11));
    t.eye_w = float(g.randf_range(0.05, 0.062));
    t.eye_h = float(g.randf_range(0.016, 0.024));
    t.nose_w = float(g.randf_range(0.035, 0.055));
    t.nose_len = float(g.randf_range(0.15, 0.19));
    t.lip_w = float(g.randf_range(0.085, 0.11));
    t.lip_full = float(g.randf_range(0.026, 0.042));
    t.cheek = float(g.randf_range(0.3, 0.8));
    t.jaw = float(g.randf_range(0.2, 0.7));
    return t;
}

Traits face_traits(int face) {
    const int group = Identity::GROUP_OF[size_t(face)];
    Traits t = group_traits(group);
    Rng g(31337 + uint64_t(face) * 104729);
    auto nudge = [&](float& v, float amount) { v *= 1 + float(g.randf_range(-amount, amount)); };
    nudge(t.brow_thick, 0.15f);
    nudge(t.brow_arch, 0.3f);
    nudge(t.brow_len, 0.08f);
    nudge(t.eye_w, 0.06f);
    nudge(t.eye_h, 0.1f);
    nudge(t.nose_w, 0.1f);
    nudge(t.nose_len, 0.06f);
    nudge(t.lip_w, 0.08f);
    nudge(t.lip_full, 0.12f);
    nudge(t.cheek, 0.2f);
    nudge(t.jaw, 0.2f);
    return t;
}

struct FaceSpec {
    float eye_line, mouth_line, chin_line, eye_spacing_cm;
    float tone;
    Rgba hair;
    Traits t;
    uint32_t seed;
};

// The shading of a head square at (u, v) in 0..1: mid grey 0.5 leaves the skin map as is.
Rgba face_shade(const FaceSpec& f, float u, float v) {
    const Traits& t = f.t;
    const Rgba skin = skin_of(f.tone);
    Rgba s{0.5f, 0.5f, 0.5f, 1};
    auto darken = [&](float amount) { s = scaled(s, 1 - amount); };
    auto toward = [&](Rgba target, float amount) { s = mix(s, target, clamp01(amount)); };
    const float ex = 0.078f * f.eye_spacing_cm / 6.2f;  // half the eye spacing in head-square u
    const float ey = f.eye_line, my = f.mouth_line, cy = f.chin_line;
    const float ny = my - 0.075f;  // the nose's base
    const float du = u - 0.5f, side = std::abs(du);
    const float contrast = 0.9f + 0.2f * f.tone;  // pale skin shows shading more

    // Forehead-to-chin form: temples and face sides fall off into shadow, the back of the
    // head (the square's side edges) stays neutral under the hair.
    const float frontal = band(u, 0.27f, 0.73f, 0.07f);
    darken(0.08f * contrast * (1 - frontal) * band(v, 0.22f, 0.8f, 0.08f));
    // Hairline: a soft shadow above the forehead.
    darken(0.12f * sstep(ey - 0.1f, ey - 0.22f, v));
    // Under the jaw and on the neck, following the curve of the jaw.
    darken(0.16f * contrast * blob(u, v, 0.5f, cy + 0.1f, 0.2f, 0.1f, 0.6f) * sstep(cy - 0.02f, cy + 0.04f, v));
    // Cheekbones lit, hollows under them.
    toward({0.56f, 0.53f, 0.52f, 1}, t.cheek * 0.5f * blob(side, v, ex + 0.04f, ey + 0.1f, 0.07f, 0.04f));
    darken(0.07f * contrast * t.cheek * blob(side, v, ex + 0.055f, ny + 0.035f, 0.05f, 0.05f));
    // Jaw line.
    darken(0.06f * t.jaw * contrast * band(v, cy - 0.06f, cy, 0.02f) * band(side, 0.08f, 0.2f, 0.03f));

    // Ears, a quarter turn round from the nose.
    for (float es : {-1.0f, 1.0f}) {
        const float eu = 0.5f + es * 0.245f;
        const float ear = blob(u, v, eu, (ey + ny) / 2, 0.035f, 0.085f, 0.2f);
        darken(0.1f * ear);
        darken(0.18f * blob(u, v, eu + es * 0.006f, (ey + ny) / 2 + 0.005f, 0.018f, 0.05f, 0.4f));
        darken(0.25f * (ear - blob(u, v, eu, (ey + ny) / 2, 0.031f, 0.078f, 0.25f)) );
    }

    // Brows, in the face's hair colour relative to its skin.
    const Rgba brow_col{clamp01(f.hair.r / skin.r) * 0.5f, clamp01(f.hair.g / skin.g) * 0.5f,
                        clamp01(f.hair.b / skin.b) * 0.5f, 1};
    for (float es : {-1.0f, 1.0f}) {
        const float bx = 0.5f + es * (ex + 0.005f);
        const float lu = (u - bx) * es;  // along the brow, + outward
        const float arch = t.brow_arch * (1 - (lu / t.brow_len) * (lu / t.brow_len) * 2.2f);
        const float centre = ey - 0.055f - arch + 0.01f * (lu / t.brow_len);
        const float thick = t.brow_thick * (1.1f - 0.45f * clamp01((lu + t.brow_len * 0.5f) / t.brow_len));
        const float along = band(lu, -t.brow_len * 0.55f, t.brow_len * 0.55f, 0.012f);
        const float across = 1 - sstep(thick * 0.4f, thick, std::abs(v - centre));
        const float hairs = 0.75f + 0.25f * value_noise(u * 220, v * 60, 1 << 20, f.seed);
        toward(brow_col, along * across * hairs * 0.92f);
    }

    // Eyes: socket shade, lids, the lash line round the opening and the opening itself
    // (the eye mesh shows through it).
    for (float es : {-1.0f, 1.0f}) {
        const float cx = 0.5f + es * ex;
        darken(0.16f * contrast * blob(u, v, cx, ey - 0.01f, t.eye_w * 1.35f, t.eye_h * 3.2f, 0.5f));
        toward({0.52f, 0.5f, 0.5f, 1}, 0.5f * blob(u, v, cx + es * 0.01f, ey - t.eye_h * 1.6f, t.eye_w * 0.9f, t.eye_h * 0.7f, 0.6f));
        // Almond opening: narrower toward the corners.
        const float lu = (u - cx) / t.eye_w;
        const float half_h = t.eye_h * std::max(0.0f, 1 - lu * lu) * (1 + 0.15f * lu * es);
        const float dv = v - ey;
        const float inside = (std::abs(lu) < 1) ? 1 - sstep(half_h * 0.7f, half_h * 1.05f, std::abs(dv)) : 0;
        const float rim = (std::abs(lu) < 1.08f) ? band(std::abs(dv), half_h * 0.85f, half_h * 1.35f, 0.003f) : 0;
        toward({0.12f, 0.1f, 0.1f, 1}, 0.9f * rim * (dv < 0 ? 1.0f : 0.5f));
        // Inside the opening the eye mesh shows; painted as the eye would look, so the
        // tile reads right where the opening and the paint do not meet exactly.
        toward({0.8f, 0.78f, 0.76f, 1}, 0.7f * inside);
        toward({0.14f, 0.1f, 0.09f, 1}, 0.9f * inside * blob(u, v, cx, ey, t.eye_h * 1.1f, t.eye_h * 1.1f, 0.3f));
        darken(0.08f * blob(u, v, cx, ey + t.eye_h * 2.2f, t.eye_w, t.eye_h * 0.8f, 0.6f));  // under-eye
    }

    // Nose: a lit bridge, shaded sides, the tip, the wings and the nostrils.
    const float bridge = band(v, ey, ny - 0.01f, 0.02f);
    toward({0.58f, 0.56f, 0.55f, 1}, 0.55f * bridge * blob(u, v, 0.5f, (ey + ny) / 2, 0.012f, 0.5f, 0.8f));
    darken(0.07f * contrast * bridge * band(side, 0.016f, 0.03f, 0.008f));
    toward({0.58f, 0.55f, 0.54f, 1}, 0.5f * blob(u, v, 0.5f, ny - 0.012f, t.nose_w * 0.45f, 0.018f));
    darken(0.14f * contrast * blob(side, v, t.nose_w * 0.75f, ny - 0.006f, 0.014f, 0.016f));
    darken(0.45f * blob(side, v, t.nose_w * 0.38f, ny + 0.004f, 0.011f, 0.006f, 0.5f));
    // Folds from the nose wings toward the mouth corners.
    {
        const float k = clamp01((v - ny) / (my - ny));
        const float fold_u = t.nose_w * 0.9f + k * (t.lip_w * 0.95f - t.nose_w * 0.9f) + 0.012f;
        darken(0.07f * contrast * band(v, ny, my + 0.01f, 0.01f) * (1 - sstep(0.004f, 0.012f, std::abs(side - fold_u))));
    }
    // Philtrum.
    darken(0.05f * band(v, ny + 0.01f, my - t.lip_full, 0.006f) * band(side, 0.004f, 0.011f, 0.003f));

    // Lips: upper lip darker, lower fuller and lit, the line between dark, tinted by tone.
    const Rgba lip = mix(hex("4b2a2b"), hex("b0706c"), f.tone);  // relative to the skin, x 2
    const Rgba lip_shade{clamp01(lip.r / skin.r) * 0.5f, clamp01(lip.g / skin.g) * 0.5f, clamp01(lip.b / skin.b) * 0.5f, 1};
    {
        const float lu = du / t.lip_w;
        const float width = std::max(0.0f, 1 - lu * lu);
        const float upper_h = t.lip_full * 0.8f * std::sqrt(width) * (1 - 0.25f * std::exp(-lu * lu * 40));
        const float lower_h = t.lip_full * 1.05f * std::sqrt(width);
        const float dv = v - my;
        const float upper = dv < 0 ? 1 - sstep(upper_h * 0.75f, upper_h * 1.1f, -dv) : 0;
        const float lower = dv >= 0 ? 1 - sstep(lower_h * 0.75f, lower_h * 1.1f, dv) : 0;
        toward(scaled(lip_shade, 0.92f), upper * 0.85f);
        toward(lip_shade, lower * 0.8f);
        toward({0.6f, 0.56f, 0.56f, 1}, lower * 0.25f * blob(u, v, 0.5f, my + lower_h * 0.45f, t.lip_w * 0.4f, lower_h * 0.3f));
        toward({0.2f, 0.14f, 0.14f, 1}, 0.9f * (1 - sstep(0.0015f, 0.004f, std::abs(dv))) * (std::abs(lu) < 1 ? 1.0f : 0.0f));
        darken(0.1f * blob(u, v, 0.5f, my + lower_h + 0.02f, t.lip_w * 0.6f, 0.012f));  // under the lower lip
    }
    // Chin highlight.
    toward({0.55f, 0.53f, 0.52f, 1}, 0.35f * blob(u, v, 0.5f, cy - 0.04f, 0.045f, 0.025f));
    // Skin texture: faint mottling so a face never looks airbrushed.
    const float n = fbm(u * 24, v * 24, 1 << 20, 3, f.seed + 7);
    s = scaled(s, 0.97f + 0.06f * n);
    return s;
}

FaceSpec face_spec(int face) {
    const Vec4 m = Identity::MARKS[size_t(face)];
    return {m.x, m.y, m.z, m.w, Identity::TONES[size_t(face)], rgb_of(Identity::HAIR[size_t(face)]), face_traits(face),
            uint32_t(face) * 977u + 5u};
}

Canvas paint_face(const FaceSpec& f, int size) {
    // Two samples a pixel each way, averaged: features a pixel wide stay smooth.
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba acc{0, 0, 0, 0};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const Rgba s = face_shade(f, (float(x) + 0.25f + 0.5f * float(i)) / float(size),
                                              (float(y) + 0.25f + 0.5f * float(j)) / float(size));
                    acc.r += s.r * 0.25f;
                    acc.g += s.g * 0.25f;
                    acc.b += s.b * 0.25f;
                }
            acc.a = 1;
            c.at(x, y) = acc;
        }
    return c;
}

Canvas face_atlas(int first) {
    Canvas atlas(1024, 1024);
    for (int k = 0; k < 16; ++k) {
        const Canvas tile = paint_face(face_spec(first + k), 256);
        atlas.draw(tile, (k % 4) * 256, (k / 4) * 256);
    }
    return atlas;
}

Canvas hero_face() {
    FaceSpec f = face_spec(10);
    f.tone = 0.295f;
    f.hair = hex("211d1c");
    f.t.brow_thick *= 1.1f;
    f.t.jaw = 0.75f;
    f.t.cheek = 0.7f;
    f.seed = 606;
    return paint_face(f, 512);
}

// ------------------------------------------------------------------ relief and beard regions

float beard_jaw(float u, float v) {
    const float side = std::abs(u - 0.5f);
    // Sideburns down from the ears into the cheeks below the cheekbones, round the jaw line
    // (rising toward the ears) to under the chin; the mouth is left to the other regions.
    const float top = 0.47f + 0.07f * clamp01(1 - side / 0.24f);
    const float bottom = 0.845f - 1.5f * side * side;
    const float cheeks = sstep(top - 0.02f, top + 0.02f, v) * (1 - sstep(bottom - 0.02f, bottom + 0.02f, v)) *
                         (1 - sstep(0.235f, 0.26f, side));
    const float sideburn = band(v, 0.3f, 0.5f, 0.03f) * band(side, 0.212f, 0.248f, 0.01f);
    const float clear = blob(u, v, 0.5f, 0.585f, 0.08f, 0.045f, 0.3f);
    return clamp01(std::max(cheeks, sideburn) * (1 - clear));
}
float beard_lip(float u, float v) {
    // The moustache: above the upper lip, drooping a little at the corners.
    const float side = std::abs(u - 0.5f);
    const float top = 0.535f + 0.25f * side * side, bottom = 0.572f + 0.6f * side * side;
    return sstep(top - 0.008f, top + 0.008f, v) * (1 - sstep(bottom - 0.006f, bottom + 0.006f, v)) *
           (1 - sstep(0.065f, 0.09f, side));
}
float beard_chin(float u, float v) {
    // Under the lower lip down to the chin's rounded end.
    return sstep(0.6f, 0.615f, v) * blob(u, v, 0.5f, 0.66f, 0.07f, 0.15f, 0.2f);
}

float relief_kind(int s, float u, float v, uint32_t seed) {
    const float side = std::abs(u - 0.5f);
    const float face = band(u, 0.28f, 0.72f, 0.05f) * band(v, 0.2f, 0.8f, 0.04f);
    float g = 0.5f;
    switch (s) {
        case 0:  // smooth
            g += 0.03f * (fbm(u * 16, v * 16, 1 << 20, 3, seed) - 0.5f);
            break;
        case 1: {  // freckles over nose and cheeks
            const float n = value_noise(u * 140, v * 140, 1 << 20, seed);
            g -= 0.25f * sstep(0.78f, 0.86f, n) * blob(u, v, 0.5f, 0.45f, 0.2f, 0.12f, 0.5f);
            break;
        }
        case 2: {  // open pores on nose and cheeks
            const float n = value_noise(u * 260, v * 260, 1 << 20, seed);
            g -= 0.16f * sstep(0.7f, 0.8f, n) * face;
            break;
        }
        case 3:  // forehead lines
            g -= 0.12f * band(v, 0.18f, 0.3f, 0.02f) * band(side, 0.0f, 0.12f, 0.03f) *
                 (0.5f + 0.5f * std::sin(v * 260.0f));
            break;
        case 4: {  // a few marks on the cheeks
            for (int k = 0; k < 9; ++k) {
                const float cx = 0.5f + (hash01(seed, uint32_t(k), 1) - 0.5f) * 0.38f;
                const float cy = 0.42f + hash01(seed, uint32_t(k), 2) * 0.22f;
                g -= 0.18f * blob(u, v, cx, cy, 0.006f, 0.006f, 0.6f);
            }
            break;
        }
        case 5:  // smile lines and crow's feet
            g -= 0.12f * band(v, 0.35f, 0.4f, 0.01f) * band(side, 0.12f, 0.16f, 0.01f) * (0.5f + 0.5f * std::sin(v * 400.0f));
            g -= 0.1f * band(v, 0.5f, 0.62f, 0.02f) * (1 - sstep(0.003f, 0.01f, std::abs(side - 0.065f - (v - 0.5f) * 0.3f)));
            break;
        case 6:  // strong cheekbones
            g += 0.14f * blob(side, v, 0.13f, 0.45f, 0.06f, 0.035f, 0.6f);
            g -= 0.1f * blob(side, v, 0.13f, 0.53f, 0.05f, 0.04f, 0.6f);
            break;
        default:  // weathered, uneven
            g += 0.12f * (fbm(u * 40, v * 40, 1 << 20, 4, seed) - 0.5f) * face;
            break;
    }
    return clamp01(g);
}

Canvas face_relief() {
    Canvas c(1024, 512);
    for (int s = 0; s < 8; ++s) {
        const int ox = (s % 4) * 256, oy = (s / 4) * 256;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float u = (float(x) + 0.5f) / 256, v = (float(y) + 0.5f) / 256;
                c.at(ox + x, oy + y) = {beard_jaw(u, v), relief_kind(s, u, v, 700 + uint32_t(s)), beard_lip(u, v),
                                        beard_chin(u, v)};
            }
    }
    return c;
}

// ------------------------------------------------------------------ tiling detail maps

Canvas from_height(const std::vector<float>& h, int n, float strength) {
    Canvas c(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            auto at = [&](int i, int j) { return h[size_t(((j % n) + n) % n) * n + size_t(((i % n) + n) % n)]; };
            const float dx = (at(x + 1, y) - at(x - 1, y)) * strength;
            const float dy = (at(x, y + 1) - at(x, y - 1)) * strength;
            const float len = std::sqrt(dx * dx + dy * dy + 1);
            c.at(x, y) = {0.5f - 0.5f * dx / len, 0.5f - 0.5f * dy / len, 0.5f + 0.5f / len, 1};
        }
    return c;
}

std::vector<float> pore_height(int n, uint32_t seed) {
    std::vector<float> h(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = float(x) / float(n), v = float(y) / float(n);
            const float base = fbm(u * 8, v * 8, 8, 4, seed);
            const float pores = value_noise(u * 96, v * 96, 96, seed + 1);
            const float lines = value_noise(u * 6, v * 48, 6, seed + 2);
            h[size_t(y) * n + x] = 0.6f * base - 0.5f * sstep(0.72f, 0.86f, pores) + 0.15f * lines;
        }
    return h;
}

Canvas skin_detail() {
    const int n = 512;
    const std::vector<float> h = pore_height(n, 51);
    Canvas c(n, n);
    for (size_t i = 0; i < h.size(); ++i) {
        const float g = clamp01(0.5f + (h[i] - 0.33f) * 0.55f);
        c.px[i] = {g, g, g, 1};
    }
    return c;
}

Canvas knit() {
    const int n = 256, cw = 16, ch = 16;  // 16 x 16 stitches
    Canvas c(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float cu = float(x % cw) / cw, cv = float(y % ch) / ch;
            float best = 0;
            for (float side : {-1.0f, 1.0f}) {  // the two legs of a V stitch
                const float lx = cu - 0.5f - side * 0.22f, ly = cv - 0.5f;
                const float a = side * 0.45f;
                const float rx = lx * std::cos(a) - ly * std::sin(a), ry = lx * std::sin(a) + ly * std::cos(a);
                const float d = std::sqrt((rx / 0.2f) * (rx / 0.2f) + (ry / 0.5f) * (ry / 0.5f));
                best = std::max(best, (1 - sstep(0.6f, 1.0f, d)) * (0.75f + 0.25f * (1 - d)));
            }
            const float g = 0.18f + 0.72f * best + 0.04f * hash01(uint32_t(x), uint32_t(y), 3);
            c.at(x, y) = {g, g, g, 1};
        }
    return c;
}

Canvas weave_normal() {
    const int n = 512;
    std::vector<float> h(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // A twill: warp over two, under two, stepping one thread a row.
            const int tx = x / 4, ty = y / 4;
            const bool warp = ((tx + ty) % 4) < 2;
            const float fx = float(x % 4) / 4, fy = float(y % 4) / 4;
            const float thread = warp ? std::sin(3.14159f * fx) : std::sin(3.14159f * fy);
            h[size_t(y) * n + x] = (warp ? 1.0f : 0.6f) * thread + 0.1f * value_noise(float(x) / 8, float(y) / 8, 64, 81);
        }
    return from_height(h, n, 1.6f);
}

Canvas mesh_normal() {
    const int n = 512, cell = 16;
    std::vector<float> h(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Rows of small holes, every other row offset by half a cell.
            const int row = y / cell;
            const float fx = std::fmod(float(x) + (row % 2 ? cell / 2.0f : 0.0f), float(cell)) / cell - 0.5f;
            const float fy = float(y % cell) / cell - 0.5f;
            const float d = std::sqrt(fx * fx + fy * fy);
            h[size_t(y) * n + x] = sstep(0.16f, 0.3f, d) + 0.05f * value_noise(float(x) / 6, float(y) / 6, n / 6 + 1, 91);
        }
    return from_height(h, n, 2.5f);
}

// ------------------------------------------------------------------ hair cards

Canvas hair_cards() {
    const int W = 1024, H = 512, SW = 128;
    Canvas c(W, H, {0.5f, 0.5f, 0.5f, 0});
    for (int k = 0; k < 8; ++k) {
        Rng rng(4242 + uint64_t(k) * 17);
        const float x0 = float(k * SW);
        Canvas strip(SW, H, {0.5f, 0.5f, 0.5f, 0});
        const int strands = k == 1 ? 60 : (k == 7 ? 260 : 150);
        for (int s = 0; s < strands; ++s) {
            const float sx = float(rng.randf_range(4, SW - 4));
            const float len = k == 4 ? float(rng.randf_range(0.35, 0.6)) : float(rng.randf_range(0.7, 1.0));
            const float width = k == 1 ? float(rng.randf_range(3.0, 5.0)) : float(rng.randf_range(1.2, 2.4));
            const float sheen = float(rng.randf_range(0.25, 1.0));
            const float phase = float(rng.randf_range(0, 6.283));
            Path pts;
            const int steps = 48;
            for (int i = 0; i <= steps; ++i) {
                const float t = float(i) / steps * len;
                float x = sx, y = t * float(H);
                switch (k) {
                    case 2: x += 9 * std::sin(t * 14 + phase); break;                   // waves
                    case 3: x += 5 * std::sin(t * 70 + phase); break;                   // coils
                    case 5: x = float(SW) / 2 + (sx - SW / 2.0f) * 0.5f + 14 * std::sin(t * 30 + phase); break;  // braids
                    case 6: x = sx + 6 * std::sin(t * 40 + phase); break;               // twists
                    case 7: x += 4 * std::sin(t * 90 + phase) + 3 * std::sin(t * 37 + phase * 2); break;
                    default: x += 2.5f * std::sin(t * 5 + phase); break;
                }
                pts.push_back({x, y});
            }
            // Taper: draw segment by segment, thinning toward the tip.
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const float t = float(i) / float(pts.size() - 1);
                const float w = width * (1 - 0.7f * t);
                Path seg = line_path(pts[i], pts[i + 1], w);
                if (seg.empty()) continue;
                const float shade = sheen * (0.8f + 0.2f * std::sin(t * 9 + phase));
                strip.fill(seg, Rgba{shade, shade, shade, 0.92f - 0.25f * t});
                strip.fill(ellipse_path(pts[i + 1].x, pts[i + 1].y, w / 2, w / 2, 8), Rgba{shade, shade, shade, 0.92f - 0.25f * t});
            }
        }
        c.draw(strip, int(x0), 0);
    }
    // Keep colour in fully clear texels so filtering never darkens the strand edges.
    for (Rgba& p : c.px)
        if (p.a <= 0) p = {0.5f, 0.5f, 0.5f, 0};
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    return run_asset_tool(argc, argv, "make_figure_images", 1, [](const ToolArgs&) {
        std::vector<OutputFile> out;
        out.push_back({"assets/young_darkskinned_male_diffuse.png", encode_png(skin_map(false), 3)});
        out.push_back({"assets/young_lightskinned_male_diffuse.png", encode_png(skin_map(true), 3)});
        out.push_back({"assets/faces_a.png", encode_png(face_atlas(0), 3)});
        out.push_back({"assets/faces_b.png", encode_png(face_atlas(16), 3)});
        out.push_back({"assets/forward06.png", encode_png(hero_face(), 3)});
        out.push_back({"assets/face_relief.png", encode_png(face_relief(), 4)});
        out.push_back({"assets/skin_detail.png", encode_png(skin_detail(), 3)});
        out.push_back({"assets/scan_normal.jpg", encode_jpg(from_height(pore_height(512, 61), 512, 3.0f), 92)});
        out.push_back({"assets/knit.png", encode_png(knit(), 3)});
        out.push_back({"assets/male_casualsuit06_normal.png", encode_png(weave_normal(), 3)});
        out.push_back({"assets/footballer_jersey_normal.jpg", encode_jpg(mesh_normal(), 92)});
        out.push_back({"assets/hair_cards.png", encode_png(hair_cards(), 4)});
        return out;
    });
}
