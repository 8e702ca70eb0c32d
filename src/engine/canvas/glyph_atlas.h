#pragma once
// A one-channel coverage atlas packed in shelves. Its width is fixed and its height
// doubles as it fills, so texel coordinates handed out stay valid; once the largest
// size is full it starts over and its generation changes, and whatever kept texel
// coordinates must be made again.
#include <cstdint>
#include <vector>

namespace zarvo {

struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class GlyphAtlas {
  public:
    static constexpr int WIDTH = 2048;
    static constexpr int START_HEIGHT = 512;
    static constexpr int MAX_HEIGHT = 4096;
    // A 4 x 4 white block at the origin: solid shapes sample its centre.
    static constexpr float WHITE_U = 2.0f, WHITE_V = 2.0f;

    GlyphAtlas() { clear(); }

    // Room for a w x h bitmap (with a blank texel around it); false when even a fresh
    // atlas can't take it. A full atlas starts over first (see generation()).
    bool allocate(int w, int h, AtlasRect& out);
    void blit(const AtlasRect& at, const uint8_t* src, int src_pitch);

    int width() const { return WIDTH; }
    int height() const { return height_; }
    const uint8_t* data() const { return pixels_.data(); }
    // Bumped when the atlas starts over (every old rectangle is gone).
    uint32_t generation() const { return generation_; }
    // Rows changed since the last upload: [dirty_top, dirty_bottom); empty when equal.
    int dirty_top() const { return dirty_top_; }
    int dirty_bottom() const { return dirty_bottom_; }
    void mark_uploaded() { dirty_top_ = dirty_bottom_ = 0; }
    // Bumped when the height changes (the texture must be made again).
    uint32_t resizes() const { return resizes_; }

  private:
    void clear();
    bool place(int w, int h, AtlasRect& out);
    void mark(int top, int bottom);

    struct Shelf {
        int y, h, x;
    };
    std::vector<uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    int height_ = START_HEIGHT;
    int next_y_ = 0;
    uint32_t generation_ = 0;
    uint32_t resizes_ = 0;
    int dirty_top_ = 0, dirty_bottom_ = 0;
};

}  // namespace zarvo
