/*
 * Opens one scalable typeface in FreeType and turns UTF-8 text into widths and into quads that
 * point at glyph bitmaps in the atlas. A Font only forwards to its FontLibrary, and one without a
 * library answers with neutral values. Measuring and layout walk the text alike, through cached
 * indices, advances and kerning in font units, but only layout rasterises. Until a load succeeds
 * both return 0. The rendered glyphs are tied to the atlas generation: when the atlas starts over,
 * they are dropped and made again.
 */
#include "engine/canvas/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <cmath>
#include <fstream>
#include <sstream>

#include "base/utf8.h"

namespace zarvo {

namespace {
// The header holds the FreeType handles as void*, so its includers need no FreeType headers; these
// casts give the types back.
FT_Library lib_of(void* p) {
    return static_cast<FT_Library>(p);
}
FT_Face face_of(void* p) {
    return static_cast<FT_Face>(p);
}

constexpr const char* SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* PACKAGED_FONT = "assets/DejaVuSans.ttf";

// An empty file counts as a failure, so load_default goes on to its next choice.
bool read_whole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !out.empty();
}
}  // namespace

const FontStyle& Font::style() const {
    static constexpr FontStyle NONE{};
    return lib_ ? lib_->style(style_) : NONE;
}
float Font::measure(std::string_view text, float size) const {
    return lib_ ? lib_->measure(*this, text, size) : 0;
}
float Font::ascent(float size) const {
    return lib_ ? lib_->ascent(size) : 0;
}
float Font::descent(float size) const {
    return lib_ ? lib_->descent(size) : 0;
}
Font Font::variation(FontStyle s) const {
    return lib_ ? lib_->font(s) : Font();
}

// If FreeType fails to start, library_ stays null and each load returns false. Style 0 is the
// regular one, which font() relies on as its fallback.
FontLibrary::FontLibrary() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
    styles_.push_back(FONT_REGULAR);
}

// The face goes first: closing the library also destroys its faces, and the handle would then
// dangle.
FontLibrary::~FontLibrary() {
    if (face_) FT_Done_Face(face_of(face_));
    if (library_) FT_Done_FreeType(lib_of(library_));
}

// The new face is opened and checked before the old one is released, so a failed load leaves the
// current typeface working. Styles are kept, so Font values handed out earlier carry over to the
// new typeface.
bool FontLibrary::load(std::string data) {
    if (!library_ || data.empty()) return false;
    FT_Face face = nullptr;
    std::string keep = std::move(data);
    if (FT_New_Memory_Face(lib_of(library_), reinterpret_cast<const FT_Byte*>(keep.data()),
                           FT_Long(keep.size()), 0, &face) != 0) {
        return false;
    }
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return false;
    }
    if (face_) FT_Done_Face(face_of(face_));
    face_ = face;
    // FreeType reads from these bytes for as long as the face is open, without copying them. The
    // old face is closed above, before its own bytes are replaced here.
    data_ = std::move(keep);
    units_per_em_ = float(face->units_per_EM > 0 ? face->units_per_EM : 2048);
    kerning_ = FT_HAS_KERNING(face);
    index_cache_.clear();
    advance_cache_.clear();
    kerning_cache_.clear();
    glyphs_.clear();
    // Matches no real size, so the next glyph sets the size on the new face.
    current_size_64_ = -1;
    return true;
}

bool FontLibrary::load_default(const std::string& packaged_dir) {
    std::string data;
    if (!packaged_dir.empty() && read_whole(packaged_dir + "/" + PACKAGED_FONT, data) &&
        load(std::move(data))) {
        return true;
    }
    return read_whole(SYSTEM_FONT, data) && load(std::move(data));
}

// Equal styles share one index, and styles_ only grows, so an index stays valid. Non-finite values
// become 0 first: a NaN never equals itself and would add an entry at each call.
Font FontLibrary::font(FontStyle style) {
    auto finite_or_zero = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    style.embolden = std::max(0.0f, finite_or_zero(style.embolden));
    style.slant = finite_or_zero(style.slant);
    for (size_t i = 0; i < styles_.size(); ++i) {
        if (styles_[i].embolden == style.embolden && styles_[i].slant == style.slant)
            return Font(this, int(i));
    }
    if (styles_.size() >= 255) return Font(this, 0);  // key space: a stray variation stays regular
    styles_.push_back(style);
    return Font(this, int(styles_.size() - 1));
}

bool FontLibrary::has_glyph(char32_t cp) const {
    return face_ && FT_Get_Char_Index(face_of(face_), FT_ULong(cp)) != 0;
}

uint32_t FontLibrary::glyph_index(char32_t cp) {
    auto it = index_cache_.find(cp);
    if (it != index_cache_.end()) return it->second;
    // A code point the face lacks gets its .notdef box (index 0).
    const uint32_t index = face_ ? FT_Get_Char_Index(face_of(face_), FT_ULong(cp)) : 0;
    index_cache_.emplace(cp, index);
    return index;
}

// The advance is in unscaled font units, so one cached value serves all sizes.
float FontLibrary::advance_units(uint32_t glyph) {
    auto it = advance_cache_.find(glyph);
    if (it != advance_cache_.end()) return it->second;
    FT_Fixed adv = 0;
    if (face_) FT_Get_Advance(face_of(face_), glyph, FT_LOAD_NO_SCALE, &adv);
    advance_cache_.emplace(glyph, float(adv));
    return float(adv);
}

// A left glyph of 0 means the start of the text or a .notdef box; neither is kerned. The pair is
// ordered, with the left glyph in the key's upper half.
float FontLibrary::kerning_units(uint32_t left, uint32_t right) {
    if (!kerning_ || !left) return 0;
    const uint64_t key = (uint64_t(left) << 32) | right;
    auto it = kerning_cache_.find(key);
    if (it != kerning_cache_.end()) return it->second;
    FT_Vector k{0, 0};
    FT_Get_Kerning(face_of(face_), left, right, FT_KERNING_UNSCALED, &k);
    kerning_cache_.emplace(key, float(k.x));
    return float(k.x);
}

// Widens each advance by as much as the outline grows: embolden 0.8 at size 20 adds 0.8 x 20 / 16
// = 1 canvas unit.
float FontLibrary::extra_advance(int style, float size) const {
    return styles_[size_t(style)].embolden * size / 16.0f;
}

float FontLibrary::ascent(float size) const {
    return face_ ? float(face_of(face_)->ascender) * size / units_per_em_ : size * 0.8f;
}
// FreeType's descender is negative below the baseline, hence the sign change.
float FontLibrary::descent(float size) const {
    return face_ ? -float(face_of(face_)->descender) * size / units_per_em_ : size * 0.2f;
}

// Never touches the atlas, so it can be called without a window. !(size > 0) also turns away NaN.
// With 2048 units per em, an advance of 1024 at size 22 is 11 canvas units.
float FontLibrary::measure(const Font& f, std::string_view text, float size) {
    if (!face_ || !(size > 0) || !std::isfinite(size)) return 0;
    const float scale = size / units_per_em_;
    const float extra = extra_advance(f.style_, size);
    float width = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = utf8_next(text, i);
        // Control characters take no width and leave prev alone, so the characters around them are
        // kerned as neighbours.
        if (cp < 0x20) continue;
        const uint32_t g = glyph_index(cp);
        width += (kerning_units(prev, g) + advance_units(g)) * scale + extra;
        prev = g;
    }
    return width;
}

// Needs a loaded face. The reference survives later insertions into the map but not a clear, so
// use it before asking for another glyph.
const FontLibrary::Glyph& FontLibrary::glyph(int style, int size_64, uint32_t index) {
    if (atlas_.generation() != atlas_generation_) {
        glyphs_.clear();
        atlas_generation_ = atlas_.generation();
    }
    // Style in the top 8 bits, size in the next 24, glyph index in the low 32. Layout's largest
    // size, 1024 x 64 = 65536, fits.
    const uint64_t key =
        (uint64_t(uint32_t(style) & 0xFF) << 56) | (uint64_t(uint32_t(size_64) & 0xFFFFFF) << 32) | index;
    Glyph& g = glyphs_[key];
    if (g.ready) return g;
    g.ready = true;  // a glyph that fails to render stays empty instead of retrying every frame
    FT_Face face = face_of(face_);
    if (current_size_64_ != size_64) {
        // At 72 dpi a point is a pixel, so size_64 is the pixel height in 64ths; the width of 0
        // means the same as the height.
        if (FT_Set_Char_Size(face, 0, size_64, 72, 72) != 0) return g;
        current_size_64_ = size_64;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return g;
    const FontStyle& st = styles_[size_t(style)];
    if (st.slant != 0) {
        // In 16.16 fixed point, x gains slant x y: with slant 0.13 a point 10 pixels above the
        // baseline moves 1.3 to the right.
        FT_Matrix shear{0x10000, FT_Fixed(std::lround(st.slant * 65536.0f)), 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (st.embolden > 0) {
        // Outline growth in 26.6 pixels: embolden x size / 16 pixels in all.
        FT_Outline_Embolden(&slot->outline, FT_Pos(std::lround(st.embolden * float(size_64) / 16.0f)));
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = float(slot->bitmap_left);
    g.top = float(slot->bitmap_top);
    // A space ends here: its rect stays empty, so layout adds no quad but still advances the pen.
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    AtlasRect r;
    if (!atlas_.allocate(int(bm.width), int(bm.rows), r)) return g;
    // Rows from the top; a negative pitch means the rows run upward in memory.
    const uint8_t* top = bm.pitch >= 0 ? bm.buffer : bm.buffer + ptrdiff_t(bm.rows - 1) * -bm.pitch;
    atlas_.blit(r, top, bm.pitch);
    if (atlas_.generation() != atlas_generation_) {
        // The atlas started over to make room: every other glyph is gone; keep this one.
        Glyph kept = g;
        kept.rect = r;
        // Clearing destroys the entry g refers to, which is why it was copied first.
        glyphs_.clear();
        atlas_generation_ = atlas_.generation();
        Glyph& fresh = glyphs_[key];
        fresh = kept;
        return fresh;
    }
    g.rect = r;
    return g;
}

// Appends to `out` and leaves what was there before. Bad input returns 0 and adds nothing.
float FontLibrary::layout(const Font& f, std::string_view text, float size, float x, float y,
                          float pixel_scale, std::vector<GlyphQuad>& out) {
    if (!face_ || !(size > 0) || !std::isfinite(size) || !(pixel_scale > 0)) return 0;
    const size_t first = out.size();
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(first);
        const uint32_t generation = atlas_.generation();
        const float scale = size / units_per_em_;
        const float extra = extra_advance(f.style_, size);
        const int size_64 = int(std::lround(std::min(size * pixel_scale, 1024.0f) * 64.0f));
        float pen = 0;
        uint32_t prev = 0;
        const float base_y = std::round(y * pixel_scale);
        for (size_t i = 0; i < text.size();) {
            const char32_t cp = utf8_next(text, i);
            if (cp < 0x20) continue;
            const uint32_t gi = glyph_index(cp);
            pen += kerning_units(prev, gi) * scale;
            const Glyph& g = glyph(f.style_, size_64, gi);
            if (g.rect.w > 0) {
                // Only the drawn position is rounded to whole window pixels, not the pen, so
                // errors don't add up. With x 100, pen 10.3 and scale 1.5, 165.45 becomes 165
                // before the bitmap's offset is added.
                const float px = std::round((x + pen) * pixel_scale) + g.left;
                const float py = base_y - g.top;
                out.push_back({px / pixel_scale, py / pixel_scale, (px + float(g.rect.w)) / pixel_scale,
                               (py + float(g.rect.h)) / pixel_scale, g.rect});
            }
            pen += advance_units(gi) * scale + extra;
            prev = gi;
        }
        if (atlas_.generation() == generation) return pen;
        // The atlas started over midway: the earlier glyphs of this text are gone; the
        // second pass finds a fresh atlas.
    }
    return 0;
}

}  // namespace zarvo
