#pragma once
// The 2D canvas: layers of the node tree that record drawing calls in design-canvas
// units (1280 x 720, origin top left, y down). A layer records only when asked to
// redraw, at most once a frame, and otherwise shows what it recorded last. Layers are
// drawn in tree order, so a child lies over its parent and later children over earlier
// ones. All recorded geometry is batched: calls that sample the same texture (shapes
// and text share the glyph atlas) end up in one GL draw.
//
// Angles are in radians, measured from +x towards +y: on screen, clockwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/canvas_texture.h"
#include "base/color.h"
#include "engine/canvas/font.h"
#include "engine/core/input.h"
#include "engine/core/node.h"

namespace zarvo {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // Left and top edges belong to the rectangle, right and bottom ones do not.
    bool contains(Vec2f p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Rect grown(float d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
};

enum class Align { LEFT = 0, CENTER = 1, RIGHT = 2 };

struct CanvasVertex {
    float x, y;  // canvas units
    float u, v;  // texels of the sampled texture
    uint32_t color;
};

struct DrawCommand {
    CanvasTexture* texture;  // null: the glyph atlas (text and solid shapes)
    uint32_t first_index;
    uint32_t index_count;
};

// What a layer recorded.
struct DrawList {
    std::vector<CanvasVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;
    std::vector<std::shared_ptr<CanvasTexture>> textures;  // kept alive while recorded

    void clear();
    size_t primitive_count = 0;
};

// The drawing calls. Handed to a layer's draw callback; usable on any DrawList.
class Canvas {
  public:
    Canvas(DrawList& list, FontLibrary* fonts, float pixel_scale);

    // Window pixels per canvas unit: one pixel is the width of the smoothing fringe.
    float pixel_scale() const { return pixel_scale_; }

    void rect(const Rect& r, const Color& c);
    // An outline of the given width centred on the rectangle's edges.
    void rect_outline(const Rect& r, const Color& c, float width = 1);
    // A filled box with all four corners rounded by `radius` (0 for square corners).
    void rounded_box(const Rect& r, const Color& c, float radius);
    void line(Vec2f a, Vec2f b, const Color& c, float width = 1, bool smooth = true);
    void polyline(std::span<const Vec2f> points, const Color& c, float width = 1, bool smooth = true,
                  bool closed = false);
    // A simple polygon (convex or not), filled.
    void polygon(std::span<const Vec2f> points, const Color& c, bool smooth = true);
    // Segments 0 or less: as many as the radius needs to look round.
    void disc(Vec2f centre, float radius, const Color& c, int segments = 0);
    void ring(Vec2f centre, float radius, const Color& c, float width = 1, int segments = 0);
    void arc(Vec2f centre, float radius, float start_angle, float end_angle, const Color& c, float width = 1,
             int segments = 0, bool smooth = true);

    // Text with the left end of its baseline at `at`. With a width above 0, the size is
    // first fitted (fit_size) and the text aligned in that width. Returns its width.
    float text(const Font& font, Vec2f at, std::string_view text, float size, const Color& c, float width = -1,
               Align align = Align::LEFT);
    // The size a text is drawn at in `width`: from `size` down by 1 while above 12 and
    // wider than `width`. A text still too wide at 12 stays at 12 (and overruns); a
    // size of 12 or less is never changed.
    static float fit_size(const Font& font, std::string_view text, float size, float width);

    // The texture stretched over the rectangle, multiplied by the tint.
    void texture_rect(const std::shared_ptr<CanvasTexture>& texture, const Rect& r, const Color& tint = {});

  private:
    uint32_t begin(CanvasTexture* texture, size_t vertex_count, size_t index_count);
    void push(float x, float y, float u, float v, uint32_t color);
    template <class... I>
    void put(I... index) {
        ((*index_++ = uint32_t(index)), ...);
    }
    void fill_convex(std::span<const Vec2f> points, uint32_t color, bool smooth);
    void stroke(std::span<const Vec2f> points, uint32_t color, float width, bool smooth, bool closed);
    int circle_segments(float radius, float sweep) const;

    DrawList& list_;
    FontLibrary* fonts_;
    float pixel_scale_;
    float fringe_;
    CanvasVertex* vertex_ = nullptr;  // write cursors of the call being recorded
    uint32_t* index_ = nullptr;
    // Scratch space reused from call to call.
    std::vector<Vec2f> shape_, pts_, normals_, miters_;
    std::vector<uint32_t> tris_;
    std::vector<GlyphQuad> glyphs_;
};

// Any node of the canvas: it can be hidden, and a hidden item hides its children.
class CanvasItem : public Node {
  public:
    using Node::Node;
    bool is_visible() const { return visible_; }
    void set_visible(bool v);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible, and so are all the canvas items above it.
    bool is_visible_in_tree() const;

  protected:
    virtual void visibility_changed() {}

  private:
    bool visible_ = true;
};

// A full-window layer with retained content.
class CanvasLayer : public CanvasItem {
  public:
    explicit CanvasLayer(std::string name = "");

    // The layer records again in the next draw phase (once, however often asked).
    void request_redraw() { dirty_ = true; }
    bool redraw_pending() const { return dirty_; }
    // Number of times the layer has recorded.
    uint64_t draw_count() const { return draw_count_; }

    // A layer that ignores pointer input lets presses through to what lies below; one
    // that does not takes every pointer event that reaches it (on_input sees them).
    bool ignores_input() const { return ignore_input_; }
    void set_ignore_input(bool ignore) { ignore_input_ = ignore; }

    // The draw callback; by default draw() calls it.
    std::function<void(Canvas&)> on_draw;
    std::function<void(const InputEvent&)> on_input;

    const DrawList& recorded() const { return list_; }

  protected:
    virtual void draw(Canvas& canvas) {
        if (on_draw) on_draw(canvas);
    }

  private:
    friend class CanvasRenderer;
    DrawList list_;
    bool dirty_ = true;
    bool ignore_input_ = false;
    uint64_t draw_count_ = 0;
    uint32_t recorded_generation_ = ~0u;
    float recorded_scale_ = 0;
};

// A texture drawn every frame at its current place: no redraw needed to move it.
class Sprite : public CanvasItem {
  public:
    explicit Sprite(std::string name = "") : CanvasItem(std::move(name)) {}
    std::shared_ptr<CanvasTexture> texture;
    Vec2f position;     // centre, canvas units
    Vec2f scale{1, 1};  // of the texture's own size
    Color tint;
    Rect bounds() const;
};

}  // namespace zarvo
