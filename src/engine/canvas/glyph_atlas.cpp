#include "engine/canvas/glyph_atlas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zarvo {

void GlyphAtlas::clear() {
    height_ = START_HEIGHT;
    pixels_.assign(size_t(WIDTH) * size_t(height_), 0);
    shelves_.clear();
    next_y_ = 0;
    for (int y = 0; y < 4; ++y) std::memset(&pixels_[size_t(y) * WIDTH], 255, 4);
    // The white block sits on a shelf of its own.
    shelves_.push_back({0, 5, 5});
    next_y_ = 5;
    ++resizes_;
    mark(0, height_);
}

void GlyphAtlas::mark(int top, int bottom) {
    if (dirty_top_ == dirty_bottom_) {
        dirty_top_ = top, dirty_bottom_ = bottom;
    } else {
        dirty_top_ = std::min(dirty_top_, top);
        dirty_bottom_ = std::max(dirty_bottom_, bottom);
    }
}

bool GlyphAtlas::place(int w, int h, AtlasRect& out) {
    const int pw = w + 1, ph = h + 1;  // a blank texel right and below keeps neighbours apart
    // Best shelf: the lowest one tall enough that is not much taller than needed.
    Shelf* best = nullptr;
    for (Shelf& s : shelves_) {
        if (s.h >= ph && s.h <= ph + ph / 3 + 2 && s.x + pw <= WIDTH && (!best || s.h < best->h)) best = &s;
    }
    if (!best) {
        const int sh = ph + ph / 8;  // a little headroom for the next sizes
        while (next_y_ + sh > height_) {
            if (height_ >= MAX_HEIGHT) return false;
            height_ *= 2;
            pixels_.resize(size_t(WIDTH) * size_t(height_), 0);
            ++resizes_;
            mark(0, height_);
        }
        shelves_.push_back({next_y_, sh, 0});
        next_y_ += sh;
        best = &shelves_.back();
    }
    out = {best->x, best->y, w, h};
    best->x += pw;
    return true;
}

bool GlyphAtlas::allocate(int w, int h, AtlasRect& out) {
    if (w < 0 || h < 0 || w + 1 > WIDTH || h + 1 > MAX_HEIGHT - 5) return false;
    if (place(w, h, out)) return true;
    ++generation_;
    clear();
    return place(w, h, out);
}

void GlyphAtlas::blit(const AtlasRect& at, const uint8_t* src, int src_pitch) {
    for (int row = 0; row < at.h; ++row) {
        std::memcpy(&pixels_[size_t(at.y + row) * WIDTH + size_t(at.x)],
                    src + std::ptrdiff_t(row) * src_pitch, size_t(at.w));
    }
    mark(at.y, at.y + at.h);
}

}  // namespace zarvo
