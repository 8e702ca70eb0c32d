#pragma once
// The 3D pass: draws the visible meshes of a node tree through its current camera,
// with directional lights, one shadowed light (one or two splits), fog and tone
// mapping, into the framebuffer that is bound when render() is called.
//
// The forward renderer draws into a half-float target and tone maps from it; without
// float targets (the compatibility renderer) the target is 8-bit and the tone map
// linear. Frustum culling, layer masks, visibility ranges, instancing, GPU skinning
// and morph targets happen here; the statistics count the last frame's work.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/core/node.h"
#include "engine/render/node3d.h"
#include "engine/core/platform.h"
#include "engine/render/shader_program.h"
#include "engine/core/window.h"

namespace zarvo {

struct RenderStats {
    int draw_calls = 0;     // in the main pass
    int64_t instances = 0;  // objects drawn (each instance of a batch counts)
    int64_t triangles = 0;
    int shadow_draw_calls = 0;  // in the shadow-map pass
    int culled = 0;             // mesh nodes and batches left out by the frustum, layers or range
};

struct RendererOptions {
    std::string glsl_header = "#version 330 core\n";
    bool float_targets = true;   // HDR scene target (forward / mobile renderer)
    int shadow_map_size = 2048;  // per split
};

// The options for the window's context: its GLSL header, and an HDR target unless the
// renderer kind is the compatibility one (or the context can't render to float targets).
RendererOptions renderer_options(const Window& window, RendererKind kind);

// Typical use, once the engine's window is open (the renderer must die before the engine):
//   auto r = std::make_unique<Renderer3D>(renderer_options(*engine.window(), platform.renderer_kind()));
//   engine.set_scene_pass([&](const ScenePass& p) { r->render(engine.root(), p.width, p.height, p.framebuffer); });
class Renderer3D {
  public:
    explicit Renderer3D(RendererOptions options = {});
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // Draws the tree under `root` into the bound framebuffer's (0, 0, width, height).
    // Without a current camera, only the background of nothing is drawn (black).
    void render(Node* root, int width, int height);
    // The same into a given framebuffer (the engine's ScenePass::framebuffer).
    void render(Node* root, int width, int height, uint32_t framebuffer);
    const RenderStats& stats() const { return stats_; }
    // Seconds for the TIME of shaders.
    double time = 0;

    // Compiles the program of a shader material's variants now (start-up warm-up);
    // false with the compiler's message when it does not build.
    bool warm_up(const Material& material, bool skinned, bool instanced, std::string* error = nullptr);
    // Builds every built-in program variant; false with the first failure's message.
    bool compile_all_builtin(std::string* error);
    size_t program_count() const { return programs_.size(); }

    struct Internal;

  private:
    std::unique_ptr<Internal> in_;
    ProgramCache programs_;
    RendererOptions options_;
    RenderStats stats_;
};

}  // namespace zarvo
