/*
 * Turns a string into a single textured quad. Each setter that affects the shape compares the new
 * value with the old and, on a real change, runs one rebuild that splits the text, lays out glyph
 * quads in pixels, copies their coverage from the shared atlas into a private image, and sizes the
 * quad in metres. Colour stays out of this path, because it lives in the label's own material and
 * the image holds only white with varying alpha.
 */
#include "engine/render/label3d.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/canvas/font.h"

namespace zarvo {

// Each label creates its own material, so recolouring one label leaves the others alone.
Label3D::Label3D(std::string name) : MeshInstance3D(std::move(name)), material_(std::make_shared<StandardMaterial>()) {
    material_->unshaded = true;
    material_->blend = BlendMode::ALPHA;
    material_->depth_write = false;
    material_->albedo = {1, 1, 1, 1};
    material_override = material_;
    cast_shadow = false;
}

void Label3D::set_fonts(std::shared_ptr<FontLibrary> fonts) {
    if (fonts == fonts_) return;
    fonts_ = std::move(fonts);
    rebuild();
}

void Label3D::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    rebuild();
}

void Label3D::set_font_size(int size) {
    size = std::clamp(size, 1, 512);
    if (size == font_size_) return;
    font_size_ = size;
    rebuild();
}

void Label3D::set_pixel_size(float metres) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(metres > 0) || !std::isfinite(metres) || metres == pixel_size_) return;
    pixel_size_ = metres;
    rebuild();
}

void Label3D::set_color(Color c) {
    material_->albedo = c;
}

void Label3D::rebuild() {
    ++rebuilds_;
    // The old mesh goes first, so each early return below leaves the label with nothing to draw
    // instead of stale text.
    mesh.reset();
    lines_ = 0;
    if (text_.empty()) return;
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        const size_t end = text_.find('\n', start);
        // The views point into text_, which must stay unchanged until the layout is done. Empty
        // pieces count as lines: "a\n" gives two.
        lines.emplace_back(std::string_view(text_).substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Set before the font check, so the line count is right even while no fonts are loaded.
    lines_ = static_cast<int>(lines.size());
    if (!fonts_ || !fonts_->loaded()) return;

    // Lay the lines out in pixels, y down, each centred on x = 0, the block centred on y = 0.
    const float size = static_cast<float>(font_size_);
    const float ascent = fonts_->ascent(size), descent = fonts_->descent(size);
    // Only the ratio of ascent to descent matters: 24 and 8 at size 32 put the baseline 24 pixels
    // below the top of the box.
    const float baseline = size * ascent / std::max(ascent + descent, 1e-3f);  // from a line box's top
    // Two lines at size 32 start at -32, so their boxes cover -32 to 0 and 0 to 32.
    const float top = -0.5f * size * static_cast<float>(lines.size());
    const Font font = fonts_->font(FONT_REGULAR);
    std::vector<GlyphQuad> quads;
    // Should the shared atlas start over between two lines, the first lines' texels are gone: lay out again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        quads.clear();
        const uint32_t generation = fonts_->atlas().generation();
        for (size_t i = 0; i < lines.size(); ++i) {
            const float width = fonts_->measure(font, lines[i], size);
            fonts_->layout(font, lines[i], size, -0.5f * width, top + static_cast<float>(i) * size + baseline, 1.0f,
                           quads);
        }
        if (fonts_->atlas().generation() == generation) break;
    }
    if (quads.empty()) return;  // blanks only
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const GlyphQuad& q : quads) {
        x0 = std::min(x0, q.x0), y0 = std::min(y0, q.y0);
        x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
    }
    // The glyphs' coverage, as the alpha of white texels, with a blank texel around it.
    x0 = std::floor(x0) - 1, y0 = std::floor(y0) - 1, x1 = std::ceil(x1) + 1, y1 = std::ceil(y1) + 1;
    // The bounds are whole numbers by now: glyphs from -10.4 to 10.4 widen to -12 and 12, giving
    // 24 texels.
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    // Texels outside the glyphs are white with zero alpha, not black, so filtering at glyph edges
    // does not darken the colour.
    Image img(w, h, ImageFormat::RGBA8, {1, 1, 1, 0});
    const GlyphAtlas& atlas = fonts_->atlas();
    std::vector<uint8_t>& px = img.data();
    for (const GlyphQuad& q : quads) {
        const int ox = static_cast<int>(std::lround(q.x0 - x0)), oy = static_cast<int>(std::lround(q.y0 - y0));
        for (int y = 0; y < q.texels.h; ++y)
            for (int x = 0; x < q.texels.w; ++x) {
                const int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                const uint8_t c = atlas.data()[static_cast<size_t>(q.texels.y + y) * static_cast<size_t>(atlas.width()) +
                                               static_cast<size_t>(q.texels.x + x)];
                uint8_t& a = px[(static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)) * 4 + 3];
                // Neighbouring glyph boxes may overlap; keeping the larger value stops the blank
                // corner of one from erasing the ink of another.
                a = std::max(a, c);
            }
    }
    // The texture object is made once and given a new image on later rebuilds.
    if (!glyphs_) {
        glyphs_ = std::make_shared<Texture>();
        glyphs_->repeat = false;
        glyphs_->anisotropy = 1;
    }
    glyphs_->set_image(std::move(img));
    material_->albedo_texture = glyphs_;

    // One quad in metres, facing +z; texture rows run top down.
    const float ps = pixel_size_;
    // Layout has y down and the node has y up, hence the negation: y0 = -17 at 0.005 metres a
    // pixel puts the top edge at 0.085.
    const float l = x0 * ps, r = x1 * ps, t = -y0 * ps, b = -y1 * ps;
    // Corners run counter-clockwise seen from +z, starting at the bottom left, where v is 1
    // because the last image row lies there.
    mesh = make_mesh(triangle_surface({{l, b, 0}, {r, b, 0}, {r, t, 0}, {l, t, 0}}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                                      {0, 1, 2, 0, 2, 3}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
}

}  // namespace zarvo
