/*
 * Turns text into anti-aliased coverage through one FreeType face that the object owns. The
 * constructor opens the library and then the face; if either fails, face_ stays null and glyph,
 * measure and draw give empty or zero results. The glyph method does the rendering, while measure
 * and draw walk the decoded text with the same kerning, advance and tracking steps, so a change of
 * spacing in one must be made in the other. Setting a size and loading a glyph both change the
 * shared face, even though the methods are const.
 */
#include "typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

#include "base/utf8.h"

namespace zarvo::art {

namespace {
FT_Face face_of(void* f) {
    return static_cast<FT_Face>(f);
}
}  // namespace

Typeface::Typeface(const std::string& path) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    library_ = lib;
    FT_Face face = nullptr;
    // On failure library_ is already stored, so the destructor still releases it, and ok() reports
    // false.
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return;
    face_ = face;
}

Typeface::~Typeface() {
    // The face goes first: FT_Done_FreeType also destroys the faces still open in the library, so
    // the reverse order would use a dead face.
    if (face_) FT_Done_Face(face_of(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Typeface::has_glyph(char32_t cp) const {
    return face_ && FT_Get_Char_Index(face_of(face_), FT_ULong(cp)) != 0;
}

float Typeface::cap_height(float size) const {
    GlyphBitmap h = glyph(U'H', size);
    return float(h.top);
}

GlyphBitmap Typeface::glyph(char32_t cp, float size, const TextStyle& style, float subpixel_x) const {
    GlyphBitmap out;
    if (!face_) return out;
    FT_Face face = face_of(face_);
    // At 72 dpi a point is a pixel, so size is in pixels, passed in 1/64 units: 24.5 becomes 1568.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return out;
    FT_GlyphSlot slot = face->glyph;
    // Set before the early returns below, so a glyph that yields no bitmap still moves the pen.
    out.advance = float(slot->advance.x) / 64.0f * style.scale_x + style.embolden;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return out;
    if (style.scale_x != 1 || style.scale_y != 1) {
        FT_Matrix m{FT_Fixed(std::lround(style.scale_x * 65536)), 0, 0, FT_Fixed(std::lround(style.scale_y * 65536))};
        FT_Outline_Transform(&slot->outline, &m);
    }
    if (style.embolden > 0) FT_Outline_Embolden(&slot->outline, FT_Pos(std::lround(style.embolden * 64)));
    if (style.slant != 0) {
        // The matrix gives x' = x + slant * y, which leaves points on the baseline where they are.
        FT_Matrix m{0x10000, FT_Fixed(std::lround(style.slant * 65536)), 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &m);
    }
    if (subpixel_x != 0) FT_Outline_Translate(&slot->outline, FT_Pos(std::lround(subpixel_x * 64)), 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bm = slot->bitmap;
    out.w = int(bm.width);
    out.h = int(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(size_t(out.w) * out.h);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.coverage[size_t(y) * out.w + x] = bm.buffer[y * bm.pitch + x];
    return out;
}

float Typeface::measure(std::string_view utf8, float size, const TextStyle& style) const {
    if (!face_) return 0;
    float x = 0;
    FT_Face face = face_of(face_);
    FT_UInt prev = 0;
    for (char32_t cp : utf8_decode(utf8)) {
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
        if (prev && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, index, FT_KERNING_UNFITTED, &k);
            // FT_KERNING_UNFITTED gives 1/64 pixels at the face's current size, hence the size
            // call before it.
            x += float(k.x) / 64.0f;
        }
        x += glyph(cp, size, style).advance + style.tracking;
        prev = index;
    }
    // Tracking belongs between characters, so the gap after the last one is taken off.
    return x - style.tracking;
}

float Typeface::draw(Mask& m, std::string_view utf8, float size, float x, float baseline,
                     const TextStyle& style) const {
    if (!face_) return 0;
    const float x0 = x;
    FT_Face face = face_of(face_);
    FT_UInt prev = 0;
    for (char32_t cp : utf8_decode(utf8)) {
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
        if (prev && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, index, FT_KERNING_UNFITTED, &k);
            x += float(k.x) / 64.0f;
        }
        // The whole part of the pen places the bitmap and the fraction shifts the outline: x =
        // 10.25 gives column 10 and a shift of 16/64. Unlike truncation, floor keeps the fraction
        // in 0..1 for negative x too.
        const float fx = std::floor(x);
        const GlyphBitmap g = glyph(cp, size, style, x - fx);
        const int ox = int(fx) + g.left, oy = int(std::lround(baseline)) - g.top;
        for (int j = 0; j < g.h; ++j)
            for (int i = 0; i < g.w; ++i) {
                const uint8_t c = g.coverage[size_t(j) * g.w + i];
                if (c) m.add(ox + i, oy + j, float(c) / 255.0f);
            }
        x += g.advance + style.tracking;
        prev = index;
    }
    return x - x0;
}

float Typeface::draw_centred(Mask& m, std::string_view utf8, float size, float cx, float baseline,
                             const TextStyle& style) const {
    const float w = measure(utf8, size, style);
    return draw(m, utf8, size, cx - w / 2, baseline, style);
}

}  // namespace zarvo::art
