#pragma once
// Text for the generated artwork and the letter file, through FreeType: unhinted outlines,
// optional emboldening (outline grown by `embolden` pixels) and slant, rendered with
// 8-bit anti-aliasing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paint.h"

namespace zarvo::art {

struct TextStyle {
    float embolden = 0;  // pixels the outline grows by (each side about half)
    float slant = 0;     // x moves right by slant × height above the baseline
    float tracking = 0;  // extra pixels after every character
    float scale_x = 1;   // horizontal and vertical stretch of the outline
    float scale_y = 1;
};

// One rendered glyph: coverage rows from the top; `left`/`top` place the bitmap from the
// pen on the baseline (top measured upward).
struct GlyphBitmap {
    int w = 0, h = 0, left = 0, top = 0;
    float advance = 0;  // pixels, emboldening included
    std::vector<uint8_t> coverage;
};

class Typeface {
  public:
    explicit Typeface(const std::string& path);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    bool ok() const { return face_ != nullptr; }
    bool has_glyph(char32_t cp) const;
    // Cap height and ascent in pixels at a pixel size.
    float cap_height(float size) const;

    GlyphBitmap glyph(char32_t cp, float size, const TextStyle& style = {}, float subpixel_x = 0) const;
    float measure(std::string_view utf8, float size, const TextStyle& style = {}) const;
    // Adds the text's coverage to `m`, its baseline starting at (x, baseline).
    // Returns the advance.
    float draw(Mask& m, std::string_view utf8, float size, float x, float baseline, const TextStyle& style = {}) const;
    // Centred on x.
    float draw_centred(Mask& m, std::string_view utf8, float size, float cx, float baseline,
                       const TextStyle& style = {}) const;

  private:
    void* library_ = nullptr;
    void* face_ = nullptr;
};

}  // namespace zarvo::art
