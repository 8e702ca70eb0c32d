/*
 * Draws the scene into off-screen colour and depth textures and turns them into the final picture
 * with full-screen passes. bind_scene() sizes and binds the targets, resolve() brings multisampled
 * drawing into the textures, and finish() reads them, so resolve() belongs between drawing and
 * finish(). Occlusion is a side path: a depth texture goes through occlusion_raw() and then
 * occlusion_smoothed(). Targets are made on first use and kept between frames, and the passes
 * rebind framebuffers, viewport and programs freely, so a caller must bind its own target again
 * afterwards.
 */
#include "engine/render/post_chain.h"

#include <algorithm>

#include "engine/render/gpu_resources.h"
#include "engine/render/post_shaders.h"

namespace zarvo {

using gpu::bind_for_upload;

namespace {

// A location of -1 means the program has no such active uniform. The matrix is sent untransposed,
// so m.m has to be column-major.
void set_mat4(GLint loc, const Mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}

// Acts on the texture bound to the active unit, so it must follow the bind. These textures have no
// mipmaps, and GL's default minifying filter would leave them incomplete. Clamping keeps samples
// near an edge from wrapping to the opposite side.
void sampling(GLenum filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void bind_texture(int unit, GLuint tex) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, tex);
}

}  // namespace

// Needs the GL context that made the objects to be current. A name of 0 marks a target that was
// never created.
PostChain::~PostChain() {
    GLuint fbos[] = {scene_fbo_, ms_fbo_, occ_fbo_, ao_raw_.fbo, ao_.fbo, blurred_.fbo, glow_a_.fbo, glow_b_.fbo, ldr_.fbo};
    GLuint texs[] = {color_tex_, depth_tex_, occ_depth_, ao_raw_.tex, ao_.tex, blurred_.tex, glow_a_.tex, glow_b_.tex, ldr_.tex};
    for (GLuint f : fbos)
        if (f) glDeleteFramebuffers(1, &f);
    for (GLuint t : texs)
        if (t) glDeleteTextures(1, &t);
    if (ms_color_) glDeleteRenderbuffers(1, &ms_color_);
    if (ms_depth_) glDeleteRenderbuffers(1, &ms_depth_);
    if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
}

// Prepares the targets for a w by h picture and leaves the right one bound: the multisampled
// framebuffer for more than one sample, else the textures' own.
void PostChain::bind_scene(int w, int h, bool float_target, int samples) {
    // A negative limit means it has not been asked for yet; the query waits until here because it
    // needs a live context.
    if (max_samples_ < 0) {
        GLint m = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &m);
        max_samples_ = std::max(1, static_cast<int>(m));
    }
    samples = std::clamp(samples, 1, max_samples_);
    const GLenum color_format = float_target ? GL_RGBA16F : GL_RGBA8;
    if (!scene_fbo_ || w != w_ || h != h_ || float_target != float_) {
        if (!scene_fbo_) {
            glGenFramebuffers(1, &scene_fbo_);
            glGenTextures(1, &color_tex_);
            glGenTextures(1, &depth_tex_);
        }
        // Existing texture names are given new storage rather than replaced, so a resize creates
        // no new objects.
        bind_for_upload(color_tex_);
        if (float_target)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Filtered: the tone-map pass scales the picture up to the output.
        sampling(GL_LINEAR);
        bind_for_upload(depth_tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        sampling(GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_tex_, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_tex_, 0);
        w_ = w, h_ = h, float_ = float_target;
        // Zero never equals a request above one, so the next multisampled bind allocates storage
        // again. Going from 4 samples to 1 and back to 4 at the same size leaves ms_samples_ at 4
        // and allocates nothing.
        ms_samples_ = 0;  // the multisampled copy follows the new size
    }
    // The copy is kept across single-sampled binds (the occlusion's depth pass), so it is
    // made again only when its size or sample count changes, not every frame.
    if (samples > 1 && samples != ms_samples_) {
        if (!ms_fbo_) {
            glGenFramebuffers(1, &ms_fbo_);
            glGenRenderbuffers(1, &ms_color_);
            glGenRenderbuffers(1, &ms_depth_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, ms_color_);
        // Colour and depth need the same sample count for the framebuffer to be complete, and
        // their formats must match the scene textures for the blit in resolve().
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, color_format, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, ms_depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, ms_fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ms_color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ms_depth_);
        // A format the GPU can't multisample draws single-sampled instead.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Lowering the limit makes later calls clamp to one sample, so the failed setup is not
            // tried again every frame.
            max_samples_ = 1;
            samples = 1;
        }
        ms_samples_ = samples;
    }
    samples_ = samples;
    // Bound last because the allocations above leave other framebuffers bound.
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 1 ? ms_fbo_ : scene_fbo_);
    glViewport(0, 0, w, h);
}

// Sends depth straight to the single-sampled scene framebuffer, whose depth texture
// occlusion_raw() can sample. Call it after bind_scene(), which creates that framebuffer and sets
// w_ and h_. Clearing occ_split_ points occlusion_raw() back at the scene depth.
void PostChain::bind_depth_prepass() {
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo_);
    glViewport(0, 0, w_, h_);
    occ_split_ = false;
}

// Copies the scene depth into a second texture and leaves that copy bound. Depth drawn from here
// on reaches the occlusion pass but not the scene's own depth buffer.
void PostChain::split_occlusion_depth() {
    if (!occ_fbo_ || occ_w_ != w_ || occ_h_ != h_) {
        if (!occ_fbo_) {
            glGenFramebuffers(1, &occ_fbo_);
            glGenTextures(1, &occ_depth_);
        }
        bind_for_upload(occ_depth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w_, h_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        sampling(GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, occ_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, occ_depth_, 0);
        const GLenum none = GL_NONE;
        // There is no colour attachment, so drawing and reading colour are turned off. This state
        // belongs to the framebuffer object and needs setting just once.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        occ_w_ = w_, occ_h_ = h_;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, occ_fbo_);
    // A depth blit demands GL_NEAREST and identical depth formats, so both textures must stay
    // GL_DEPTH_COMPONENT24.
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, occ_fbo_);
    glViewport(0, 0, w_, h_);
    occ_split_ = true;
}

// With one sample the scene was drawn into the textures directly and there is nothing to copy.
// Otherwise colour and depth are both resolved, because the far blur samples depth as well.
// Multisampled blits need source and target rectangles of equal size.
void PostChain::resolve() {
    if (samples_ <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ms_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_fbo_);
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo_);
}

// Gives a target storage of the asked size, at least 1 by 1, and returns early when it already has
// it. Reallocation binds the target's framebuffer, so callers bind the one they draw to after this
// call.
void PostChain::ensure(Target& t, int w, int h, GLenum internal, GLenum format, GLenum type) {
    w = std::max(w, 1), h = std::max(h, 1);
    if (t.fbo && t.w == w && t.h == h) return;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.tex);
    }
    bind_for_upload(t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, type, nullptr);
    sampling(GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    t.w = w, t.h = h;
}

// The name is the cache key and the body counts only when the name is not found, so each name must
// stay tied to one shader. Callers test the result for null and skip their pass.
ShaderProgram* PostChain::program(const char* name, const char* body) {
    ShaderProgram* p = nullptr;
    if (programs_.find(name, &p)) return p;
    return programs_.get(name, "", body);
}

// Lets a caller build the programs before the first frame needs them. The chain of && stops at the
// first that fails.
bool PostChain::build_all() {
    return program("post:ssao", shaders::SSAO) && program("post:ssao_blur", shaders::SSAO_BLUR) &&
           program("post:far_blur", shaders::FAR_BLUR) && program("post:glow_bright", shaders::GLOW_BRIGHT) &&
           program("post:glow_blur", shaders::GLOW_BLUR) && program("post:tonemap", shaders::TONEMAP) &&
           program("post:fxaa", shaders::FXAA);
}

// Draws one triangle with no vertex attributes. A core profile still wants a vertex array bound,
// hence the empty one, which stays bound until finish() clears it.
void PostChain::fullscreen() {
    if (!empty_vao_) glGenVertexArrays(1, &empty_vao_);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// First half of the occlusion: reads depth and writes the unsmoothed result. Returns false, with
// occ_raw_ cleared, when either program is missing, since the raw result is of no use without the
// blur.
bool PostChain::occlusion_raw(const Mat4& projection, float radius, float intensity) {
    occ_raw_ = false;
    ShaderProgram* ao = program("post:ssao", shaders::SSAO);
    if (!ao || !program("post:ssao_blur", shaders::SSAO_BLUR)) return false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // At half the picture's size: the main pass reads it filtered.
    const int aw = std::max(w_ / 2, 1), ah = std::max(h_ / 2, 1);
    // Integer halving: a 1921 by 1080 picture gets a 960 by 540 target.
    ensure(ao_raw_, aw, ah, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    glBindFramebuffer(GL_FRAMEBUFFER, ao_raw_.fbo);
    glViewport(0, 0, aw, ah);
    glUseProgram(ao->id());
    bind_texture(0, occ_split_ ? occ_depth_ : depth_tex_);
    glUniform1i(ao->uniform("u_depth"), 0);
    set_mat4(ao->uniform("u_proj"), projection);
    set_mat4(ao->uniform("u_inv_proj"), projection.inverse());
    // The texel size is that of the full-size depth texture being read, not of the half-size
    // target.
    glUniform2f(ao->uniform("u_texel"), 1.0f / static_cast<float>(w_), 1.0f / static_cast<float>(h_));
    glUniform1f(ao->uniform("u_radius"), std::max(radius, 0.01f));
    glUniform1f(ao->uniform("u_intensity"), std::max(intensity, 0.0f));
    fullscreen();
    glEnable(GL_DEPTH_TEST);
    occ_raw_ = true;
    return true;
}

// Second half: smooths the raw result and returns the texture, or 0 when there is none. It uses up
// occ_raw_, so a second call without a new occlusion_raw() returns 0.
GLuint PostChain::occlusion_smoothed(float detail) {
    ShaderProgram* blur = program("post:ssao_blur", shaders::SSAO_BLUR);
    if (!occ_raw_ || !blur) return 0;
    occ_raw_ = false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // A separate target is needed because a pass can't sample the texture it is drawing into.
    ensure(ao_, ao_raw_.w, ao_raw_.h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    glBindFramebuffer(GL_FRAMEBUFFER, ao_.fbo);
    glViewport(0, 0, ao_.w, ao_.h);
    glUseProgram(blur->id());
    bind_texture(0, ao_raw_.tex);
    glUniform1i(blur->uniform("u_ao"), 0);
    glUniform2f(blur->uniform("u_texel"), 1.0f / static_cast<float>(ao_.w), 1.0f / static_cast<float>(ao_.h));
    glUniform1f(blur->uniform("u_detail"), detail);
    fullscreen();
    glEnable(GL_DEPTH_TEST);
    return ao_.tex;
}

// Runs far blur, glow, tone mapping and FXAA in that order, each reading what the one before it
// wrote. The first two and FXAA are optional and are skipped when switched off or when their
// program is missing.
void PostChain::finish(GLuint out_fbo, int out_w, int out_h, const PostSettings& s) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Clears obey the depth mask, so it is put back on for whatever clears depth next.
    glDepthMask(GL_TRUE);
    const float tx = 1.0f / static_cast<float>(w_), ty = 1.0f / static_cast<float>(h_);
    // hdr names the latest picture. A skipped stage leaves it alone, and the next one reads the
    // earlier texture.
    GLuint hdr = color_tex_;

    if (s.far_blur) {
        if (ShaderProgram* p = program("post:far_blur", shaders::FAR_BLUR)) {
            ensure(blurred_, w_, h_, float_ ? GL_RGBA16F : GL_RGBA8, GL_RGBA, float_ ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE);
            glBindFramebuffer(GL_FRAMEBUFFER, blurred_.fbo);
            glViewport(0, 0, w_, h_);
            glUseProgram(p->id());
            bind_texture(0, color_tex_);
            bind_texture(1, depth_tex_);
            glUniform1i(p->uniform("u_scene"), 0);
            glUniform1i(p->uniform("u_depth"), 1);
            set_mat4(p->uniform("u_inv_proj"), s.inverse_projection);
            glUniform2f(p->uniform("u_texel"), tx, ty);
            glUniform1f(p->uniform("u_distance"), s.far_distance);
            glUniform1f(p->uniform("u_transition"), s.far_transition);
            // The radius is a share of the picture's height, so the blur looks alike at different
            // resolutions: an amount of 0.5 at height 720 gives 0.5 * 0.25 * 720 = 90.
            glUniform1f(p->uniform("u_radius"), std::clamp(s.far_amount, 0.0f, 1.0f) * 0.25f * static_cast<float>(h_));
            fullscreen();
            hdr = blurred_.tex;
        }
    }

    GLuint glow = 0;
    if (s.glow && s.glow_intensity > 0) {
        ShaderProgram* bright = program("post:glow_bright", shaders::GLOW_BRIGHT);
        ShaderProgram* blur = program("post:glow_blur", shaders::GLOW_BLUR);
        if (bright && blur) {
            // A quarter of each side, 320 by 180 for 1280 by 720, makes the glow cheap and lets a
            // small blur reach far.
            const int gw = std::max(w_ / 4, 1), gh = std::max(h_ / 4, 1);
            const GLenum fmt = float_ ? GL_RGBA16F : GL_RGBA8, type = float_ ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
            ensure(glow_a_, gw, gh, fmt, GL_RGBA, type);
            ensure(glow_b_, gw, gh, fmt, GL_RGBA, type);
            glViewport(0, 0, gw, gh);
            glBindFramebuffer(GL_FRAMEBUFFER, glow_a_.fbo);
            glUseProgram(bright->id());
            // Reads hdr rather than color_tex_, so the glow comes from the far-blurred picture
            // when there is one.
            bind_texture(0, hdr);
            glUniform1i(bright->uniform("u_scene"), 0);
            glUniform2f(bright->uniform("u_texel"), tx, ty);
            glUniform1f(bright->uniform("u_exposure"), s.exposure);
            fullscreen();
            glUseProgram(blur->id());
            glUniform1i(blur->uniform("u_src"), 0);
            // The blur is split into a horizontal pass from a to b and a vertical one from b back
            // to a, so the result ends in glow_a_. u_src keeps its value across both passes as the
            // program stays the same.
            glBindFramebuffer(GL_FRAMEBUFFER, glow_b_.fbo);
            bind_texture(0, glow_a_.tex);
            glUniform2f(blur->uniform("u_dir"), 1.0f / static_cast<float>(gw), 0.0f);
            fullscreen();
            glBindFramebuffer(GL_FRAMEBUFFER, glow_a_.fbo);
            bind_texture(0, glow_b_.tex);
            glUniform2f(blur->uniform("u_dir"), 0.0f, 1.0f / static_cast<float>(gh));
            fullscreen();
            glow = glow_a_.tex;
        }
    }

    // The tone map writes the output at its full size, or the picture at its own size for FXAA.
    ShaderProgram* fxaa = s.fxaa ? program("post:fxaa", shaders::FXAA) : nullptr;
    if (fxaa) {
        // FXAA works on tone-mapped colours at the picture's own size; its pass then does the
        // scaling to the output.
        ensure(ldr_, w_, h_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        glBindFramebuffer(GL_FRAMEBUFFER, ldr_.fbo);
        glViewport(0, 0, w_, h_);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, out_fbo);
        glViewport(0, 0, out_w, out_h);
    }
    if (ShaderProgram* tm = program("post:tonemap", shaders::TONEMAP)) {
        glUseProgram(tm->id());
        bind_texture(0, hdr);
        // Without glow the second unit still gets a valid texture, and an intensity of zero
        // accompanies it.
        bind_texture(1, glow ? glow : hdr);
        glUniform1i(tm->uniform("u_scene"), 0);
        glUniform1i(tm->uniform("u_glow"), 1);
        glUniform1f(tm->uniform("u_exposure"), std::max(s.exposure, 0.0f));
        glUniform1i(tm->uniform("u_aces"), s.aces ? 1 : 0);
        glUniform1i(tm->uniform("u_srgb"), s.linear_light ? 1 : 0);
        glUniform1f(tm->uniform("u_glow_intensity"), glow ? s.glow_intensity : 0.0f);
        glUniform1i(tm->uniform("u_adjust"), s.adjustment ? 1 : 0);
        glUniform1f(tm->uniform("u_saturation"), s.saturation);
        glUniform1f(tm->uniform("u_contrast"), s.contrast);
        fullscreen();
    }
    if (fxaa) {
        glBindFramebuffer(GL_FRAMEBUFFER, out_fbo);
        glViewport(0, 0, out_w, out_h);
        glUseProgram(fxaa->id());
        bind_texture(0, ldr_.tex);
        glUniform1i(fxaa->uniform("u_src"), 0);
        // tx and ty fit here because ldr_ has the size of the scene picture.
        glUniform2f(fxaa->uniform("u_texel"), tx, ty);
        fullscreen();
    }
    // Unbinds what the passes used and returns to texture unit 0, which later binds may assume.
    // Blending and face culling stay off, so drawing that needs them must turn them on again.
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace zarvo
