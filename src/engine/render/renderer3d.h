#pragma once
// The 3D pass: draws the visible meshes of a node tree through its current camera,
// with directional lights, one shadowed light (one or two splits), fog and tone
// mapping, into the framebuffer that is bound when render() is called.
//
// The forward and mobile renderers light in linear light: colours the game writes (hex
// colours of materials, lights and the environment, colour textures) are decoded from
// sRGB, the scene is drawn into a half-float target, and the tone-map pass writes sRGB
// from its shader. Without float targets (the compatibility renderer) the target is
// 8-bit, the tone map linear and colours are written as given, unconverted. The 2D
// canvas is never converted. Frustum culling, layer masks, visibility ranges, mesh
// levels of detail, instancing, particles, GPU skinning and morph targets happen here;
// the statistics count the last frame's work.
//
// The 3D picture is drawn at the viewport's render scale (multisampled when asked),
// then goes through the picture chain (ambient occlusion, far blur, glow, tone map,
// colour adjustment, FXAA) into the caller's framebuffer at its full size, under the
// canvas that the engine draws afterwards.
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

// The main viewport's settings (the graphics level applies them); any may change between frames.
struct ViewportSettings {
    float render_scale = 1.0f;       // 3D picture size against the output, 0.5..1.0
    int msaa = 1;                    // samples of the 3D picture: 1 (off), 2 or 4
    bool fxaa = false;               // screen-space anti-aliasing of the 3D picture
    int shadow_atlas_size = 4096;    // texels a side of the directional shadow atlas; splits share it
    bool shadow_16_bits = false;     // shadow depth in 16 bits (else 24)
    float mesh_lod_threshold = 1.0f; // pixels a simpler index list may stray; 0 keeps full detail
};

struct RendererOptions {
    std::string glsl_header = "#version 330 core\n";
    RendererKind kind = RendererKind::FORWARD;
    bool float_targets = true;  // HDR scene target (forward / mobile renderer)
    ViewportSettings viewport;
    // Largest texture side to use; 0 asks the GL (tests set a lower limit).
    int max_texture_size = 0;
    // Most samples the 3D picture takes; 0 asks the GL. A software rasteriser gets 1:
    // multisampling there costs seconds on some frames, and the levels that ask for it
    // fall back to FXAA.
    int max_samples = 0;
    // Most anisotropic filtering taps; 0 asks the GL. A software rasteriser gets 1: its
    // anisotropic sampler can spend seconds on a single tile of a frame.
    float max_anisotropy = 0;
    // The GL rasterises on the CPU (release() has more to do there).
    bool software = false;
};

// The options for the window's context: its GLSL header, its kind, and an HDR target
// unless the kind is the compatibility one (a context that can't render to float
// targets runs the compatibility renderer whatever kind is asked for).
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
    // Uploads now every mesh and texture of the mesh nodes under `root`, shown or hidden, so
    // that their first frame in view does not: a scene's set-up calls it before that frame.
    void prepare(Node* root);
    size_t program_count() const { return programs_.size(); }
    // Lets go of what only a shown 3D scene needs, once none is left to draw: the compiled
    // programs (built again on their next use, about a millisecond each on the desktop)
    // and the 3D picture's and the shadows' targets (made again at the next frame's size).
    // On a software GL it also makes the driver give back what its last 3D frames still
    // hold of deleted textures, targets and programs (it clears the bound framebuffer).
    void release();

    // The renderer that runs: forward, mobile or compatibility.
    RendererKind kind() const { return options_.kind; }
    bool compatibility() const { return options_.kind == RendererKind::COMPATIBILITY; }
    // Whether scenes are lit in linear light and written out as sRGB by the tone-map
    // pass (forward, mobile); false: colours are written as given (compatibility).
    bool linear_light() const { return options_.kind != RendererKind::COMPATIBILITY; }

    // The main viewport's settings, read at every render().
    ViewportSettings viewport;
    // The shadow atlas side in use: the requested size held to the GPU's limits.
    int shadow_atlas_size() const;
    // Size of the 3D picture of the last frame (the output size times the render scale).
    int scene_width() const;
    int scene_height() const;
    // Multisampling samples of the last frame (the request held to what the GPU offers).
    int scene_samples() const;

    struct Internal;

  private:
    std::unique_ptr<Internal> in_;
    ProgramCache programs_;
    RendererOptions options_;
    RenderStats stats_;
};

}  // namespace zarvo
