#pragma once
// Draws the canvas of the node tree with GL: records the layers that asked for it,
// gathers every visible layer's retained geometry and the sprites into one vertex
// stream, and issues one draw per run of the same texture. Text fields come last, over
// everything.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/canvas.h"
#include "engine/core/window.h"

namespace zarvo {

class TextField;

struct CanvasStats {
    uint32_t draw_calls = 0;
    uint32_t vertices = 0;
    uint32_t layers_drawn = 0;     // layers shown this frame
    uint32_t layers_recorded = 0;  // layers that recorded again this frame
};

class CanvasRenderer {
  public:
    CanvasRenderer(const std::string& glsl_header, FontLibrary* fonts);
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    bool ok() const { return program_ != 0; }
    const std::string& error() const { return error_; }

    // Records what needs it, then draws the canvas into the bound framebuffer.
    void render(SceneTree& tree, const CanvasMapping& pixels, int target_width, int target_height,
                int64_t now_ms);
    // Records the layers that asked for a redraw (no GL); render() calls it.
    void record(SceneTree& tree, float pixel_scale);
    const CanvasStats& stats() const { return stats_; }

    // The text fields seen in the last render, top last.
    const std::vector<TextField*>& text_fields() const { return fields_; }
    // The layers seen in the last render, in drawing order.
    const std::vector<CanvasLayer*>& layers() const { return layers_; }

  private:
    void gather(SceneTree& tree, float pixel_scale);
    void append(const DrawList& list);
    void flush(const CanvasMapping& pixels, int w, int h);
    void upload_atlas();
    void bind_texture(CanvasTexture* t);

    FontLibrary* fonts_;
    std::string error_;
    uint32_t program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, atlas_tex_ = 0;
    int32_t u_map_ = -1, u_target_ = -1, u_tex_size_ = -1, u_alpha_only_ = -1, u_tex_ = -1;
    uint32_t atlas_resizes_ = ~0u;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    DrawList frame_;
    std::vector<TextField*> fields_;
    std::vector<CanvasLayer*> layers_;
    CanvasStats stats_;
    size_t vbo_capacity_ = 0, ibo_capacity_ = 0;
};

}  // namespace zarvo
