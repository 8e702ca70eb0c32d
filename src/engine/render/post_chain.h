#pragma once
// The 3D picture's targets and the passes after the scene: the (multisampled) scene
// target and its resolve, ambient occlusion from depth, far blur, glow, tone map with
// colour adjustment and sRGB output, and FXAA. Used by the 3D renderer only.
#include <epoxy/gl.h>

#include "base/math3d.h"
#include "engine/render/camera.h"
#include "engine/render/shader_program.h"

namespace zarvo {

// What the last passes do this frame (effects the renderer kind can't draw are already off).
struct PostSettings {
    bool linear_light = true;  // write sRGB
    bool aces = false;
    float exposure = 1.0f;
    bool adjustment = false;
    float saturation = 1.0f, contrast = 1.0f;
    bool glow = false;
    float glow_intensity = 0.0f;
    bool far_blur = false;
    float far_distance = 0, far_transition = 0, far_amount = 0;
    bool fxaa = false;
    Mat4 inverse_projection;
};

class PostChain {
  public:
    explicit PostChain(ProgramCache& programs) : programs_(programs) {}
    ~PostChain();
    PostChain(const PostChain&) = delete;
    PostChain& operator=(const PostChain&) = delete;

    // Makes the w × h scene target (half-float or 8-bit; `samples` > 1 multisampled,
    // held to what the GPU offers) and binds it for drawing.
    void bind_scene(int w, int h, bool float_target, int samples);
    int samples() const { return samples_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // Binds the single-sample scene target for a depth-only pass (colour writes off).
    void bind_depth_prepass();
    // After the depth pass of the surfaces whose depth the main pass writes as it is:
    // copies that depth into a target of the occlusion's own and binds it, so that the
    // other surfaces (which may discard fragments or write no depth) add to what the
    // occlusion sees without hiding from the main pass what lies behind them.
    void split_occlusion_depth();
    // Copies a multisampled picture and depth into the textures the later passes read.
    void resolve();
    // Ambient occlusion of the depth pass (the scene depth texture, or the occlusion's own
    // copy once split), at half the scene's size (1 unoccluded), in two steps: the raw
    // occlusion, then its smoothing. Work that reads neither target may go between them,
    // so that the GPU draws the first while the second waits for it. The first answers
    // false when a program does not build; the second returns the texture, 0 without the first.
    bool occlusion_raw(const Mat4& projection, float radius, float intensity);
    GLuint occlusion_smoothed(float detail);
    // The remaining passes, from the scene target into `out_fbo` at out_w × out_h.
    void finish(GLuint out_fbo, int out_w, int out_h, const PostSettings& s);

    GLuint depth_texture() const { return depth_tex_; }
    // Builds every program of the chain now; false when one fails (the cache has the message).
    bool build_all();

  private:
    struct Target {
        GLuint fbo = 0, tex = 0;
        int w = 0, h = 0;
    };
    void ensure(Target& t, int w, int h, GLenum internal, GLenum format, GLenum type);
    ShaderProgram* program(const char* name, const char* body);
    void fullscreen();

    ProgramCache& programs_;
    GLuint empty_vao_ = 0;
    // The single-sample scene target: colour and depth textures.
    GLuint scene_fbo_ = 0, color_tex_ = 0, depth_tex_ = 0;
    // The multisampled one, resolved into the above.
    GLuint ms_fbo_ = 0, ms_color_ = 0, ms_depth_ = 0;
    int w_ = 0, h_ = 0, samples_ = 1;
    int ms_samples_ = 0;  // samples the multisampled copy is allocated with, 0 none
    bool float_ = true;
    int max_samples_ = -1;
    // The occlusion's own depth, when split off this frame.
    GLuint occ_fbo_ = 0, occ_depth_ = 0;
    int occ_w_ = 0, occ_h_ = 0;
    bool occ_split_ = false;
    bool occ_raw_ = false;  // the raw occlusion of this frame is drawn
    Target ao_raw_, ao_, blurred_, glow_a_, glow_b_, ldr_;
};

}  // namespace zarvo
