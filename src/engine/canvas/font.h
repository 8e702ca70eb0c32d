#pragma once
// Text through FreeType: one typeface (DejaVu Sans) and its synthetic variations made
// from the same outlines: emboldened (the outline grown by `embolden` x size / 16
// pixels) and slanted (each outline point moved right by `slant` times its height
// above the baseline). Glyphs are rasterised on demand, per variation and pixel size,
// into one coverage atlas. Sizes are in canvas units (pixels of the 1280 x 720 canvas);
// measurement uses unhinted metrics, so it does not depend on the window's size.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/canvas/glyph_atlas.h"

namespace zarvo {

class FontLibrary;

struct FontStyle {
    float embolden = 0;
    float slant = 0;
};

// The three weights of the interface.
constexpr FontStyle FONT_REGULAR{0.0f, 0.0f};
constexpr FontStyle FONT_BOLD{0.8f, 0.0f};
constexpr FontStyle FONT_HEAVY_SLANTED{1.35f, 0.13f};

// A typeface in one variation; a small value, valid while its library lives.
class Font {
  public:
    Font() = default;
    bool valid() const { return lib_ != nullptr; }
    const FontStyle& style() const;
    // Width of the text at this size, in canvas units (advances and kerning).
    float measure(std::string_view text, float size) const;
    float ascent(float size) const;   // above the baseline, positive
    float descent(float size) const;  // below the baseline, positive
    // The same typeface with other emboldening and slant.
    Font variation(FontStyle style) const;

  private:
    friend class FontLibrary;
    Font(FontLibrary* lib, int style) : lib_(lib), style_(style) {}
    FontLibrary* lib_ = nullptr;
    int style_ = 0;
};

// One glyph placed for drawing: its quad in canvas units and its atlas texels.
struct GlyphQuad {
    float x0, y0, x1, y1;
    AtlasRect texels;
};

class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Loads the typeface from a font file's bytes; false when FreeType can't read them.
    bool load(std::string data);
    // The packaged font when there is one, else DejaVu Sans from the system.
    bool load_default(const std::string& packaged_dir = "");
    bool loaded() const { return face_ != nullptr; }

    Font font(FontStyle style = FONT_REGULAR);

    float measure(const Font& f, std::string_view text, float size);
    // Lays the text out from the left end of its baseline at (x, y); `pixel_scale` is
    // the window pixels per canvas unit (glyphs are rasterised at that resolution).
    // Returns the advance width.
    float layout(const Font& f, std::string_view text, float size, float x, float y, float pixel_scale,
                 std::vector<GlyphQuad>& out);

    GlyphAtlas& atlas() { return atlas_; }
    // Whether the typeface has a glyph of its own for the code point (else the
    // fallback glyph stands in).
    bool has_glyph(char32_t cp) const;
    const FontStyle& style(int index) const { return styles_[size_t(index)]; }
    float ascent(float size) const;
    float descent(float size) const;

  private:
    struct Glyph {
        AtlasRect rect;
        float left = 0, top = 0;  // bitmap offset from the pen, window pixels (top: up)
        bool ready = false;
    };
    uint32_t glyph_index(char32_t cp);
    float advance_units(uint32_t glyph);
    float kerning_units(uint32_t left, uint32_t right);
    float extra_advance(int style, float size) const;
    const Glyph& glyph(int style, int pixel_size_64, uint32_t index);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    std::string data_;
    float units_per_em_ = 2048;
    bool kerning_ = false;
    std::vector<FontStyle> styles_;
    std::unordered_map<char32_t, uint32_t> index_cache_;
    std::unordered_map<uint32_t, float> advance_cache_;
    std::unordered_map<uint64_t, float> kerning_cache_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    uint32_t atlas_generation_ = 0;
    int current_size_64_ = -1;
    GlyphAtlas atlas_;
};

}  // namespace zarvo
