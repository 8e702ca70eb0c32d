#include "engine/render/renderer3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/renderer3d_internal.h"
#include "engine/render/scene_shaders.h"

namespace zarvo {

using namespace gpu;
using namespace render_detail;

namespace render_detail {

std::string defines_for(uint32_t f) {
    static const std::pair<uint32_t, const char*> NAMES[] = {{F_SKINNED, "SKINNED"},
                                                             {F_MORPHS, "MORPHS"},
                                                             {F_INSTANCED, "INSTANCED"},
                                                             {F_INST_COLOR, "INST_COLOR"},
                                                             {F_INST_CUSTOM, "INST_CUSTOM"},
                                                             {F_UNSHADED, "UNSHADED"},
                                                             {F_ALBEDO_TEX, "ALBEDO_TEX"},
                                                             {F_SHADOWS, "SHADOWS"},
                                                             {F_DEPTH, "DEPTH_ONLY"},
                                                             {F_USER_VERTEX, "USER_VERTEX"},
                                                             {F_USER_FRAGMENT, "USER_FRAGMENT"},
                                                             {F_SSAO, "SSAO"}};
    std::string d;
    for (const auto& [bit, name] : NAMES)
        if (f & bit) d += std::string("#define ") + name + "\n";
    return d;
}

uint32_t material_flags(const Material* m) {
    uint32_t f = 0;
    if (!m) return f;
    if (m->unshaded) f |= F_UNSHADED;
    if (auto* s = dynamic_cast<const StandardMaterial*>(m)) {
        if (s->albedo_texture) f |= F_ALBEDO_TEX;
    } else if (auto* sm = dynamic_cast<const ShaderMaterial*>(m)) {
        if (sm->shader() && sm->shader()->has_vertex()) f |= F_USER_VERTEX;
        if (sm->shader() && sm->shader()->has_fragment()) f |= F_USER_FRAGMENT;
    }
    return f;
}

const Shader* user_shader(const Material* m) {
    auto* sm = dynamic_cast<const ShaderMaterial*>(m);
    return sm ? sm->shader().get() : nullptr;
}

bool exact_depth(const Material* m) {
    if (!m) return true;
    auto* sm = dynamic_cast<const ShaderMaterial*>(m);
    return m->depth_write && !(sm && sm->shader() && sm->shader()->discards());
}

bool drawable(const Material* m) {
    auto* sm = dynamic_cast<const ShaderMaterial*>(m);
    return !sm || sm->shader();
}

ShaderProgram* scene_program(ProgramCache& cache, ProgramIndex& index, uint32_t flags, const Shader* user) {
    if (user && !user->error().empty()) return nullptr;
    const bool with_user = user && (flags & (F_USER_VERTEX | F_USER_FRAGMENT));
    const std::pair<uint32_t, uint64_t> id{flags, with_user ? user->id() : 0};
    if (auto it = index.find(id); it != index.end()) return it->second;
    const std::string key =
        "scene:" + std::to_string(flags) + ":" + (with_user ? std::to_string(user->id()) : "0");
    ShaderProgram* cached = nullptr;
    if (cache.find(key, &cached)) {
        index[id] = cached;
        return cached;
    }
    std::string body = shaders::SCENE_PROLOGUE;
    if (with_user) body += user->code() + "\n";
    body += shaders::SCENE_MAIN;
    ShaderProgram* p = cache.get(key, defines_for(flags), body,
                                 with_user ? std::string_view(user->file().empty() ? user->name() : user->file())
                                           : std::string_view());
    if (!p && user) user->set_error(cache.last_error());
    // A failed user shader is not remembered here: its error stops it above.
    if (p || !with_user) index[id] = p;
    return p;
}

}  // namespace render_detail

RendererOptions renderer_options(const Window& window, RendererKind kind) {
    RendererOptions o;
    o.glsl_header = window.glsl_header();
    o.float_targets = kind != RendererKind::COMPATIBILITY && window.has_float_targets();
    o.kind = o.float_targets ? kind : RendererKind::COMPATIBILITY;
    if (window.is_software()) {
        o.max_samples = 1;
        o.max_anisotropy = 1;
        o.software = true;
    }
    return o;
}

Renderer3D::Renderer3D(RendererOptions options)
    : in_(std::make_unique<Internal>()), programs_(options.glsl_header), options_(std::move(options)) {
    // Without a float target there is nothing to light in linear light: that is the compatibility renderer.
    if (!options_.float_targets) options_.kind = RendererKind::COMPATIBILITY;
    viewport = options_.viewport;
    in_->linear = linear_light();
    in_->post = std::make_unique<PostChain>(programs_);
    in_->programs = &programs_;
    GLint tex = 4096, rb = 4096, dims[2] = {4096, 4096};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &rb);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    in_->max_texture = std::max(64, std::min({static_cast<int>(tex), static_cast<int>(rb), static_cast<int>(dims[0]),
                                              static_cast<int>(dims[1])}));
    if (options_.max_texture_size > 0) in_->max_texture = std::min(in_->max_texture, std::max(64, options_.max_texture_size));
    glGenVertexArrays(1, &in_->empty_vao);
    glGenTextures(1, &in_->white_tex);
    bind_for_upload(in_->white_tex);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &in_->max_aniso);
    if (options_.max_anisotropy > 0) in_->max_aniso = std::min(in_->max_aniso, std::max(1.0f, options_.max_anisotropy));
}

Renderer3D::~Renderer3D() = default;

int Renderer3D::shadow_atlas_size() const {
    return std::clamp(viewport.shadow_atlas_size, 64, in_->max_texture);
}
int Renderer3D::scene_width() const {
    return in_->last_w;
}
int Renderer3D::scene_height() const {
    return in_->last_h;
}
int Renderer3D::scene_samples() const {
    return in_->post->samples();
}

bool Renderer3D::warm_up(const Material& material, bool skinned, bool instanced, std::string* error) {
    if (!drawable(&material)) {
        if (error) *error = "shader material without a shader";
        return false;
    }
    uint32_t f = material_flags(&material) | F_SHADOWS;
    if (skinned) f |= F_SKINNED;
    if (instanced) f |= F_INSTANCED | F_INST_COLOR | F_INST_CUSTOM;
    const bool ok = scene_program(programs_, in_->program_index, f, user_shader(&material)) != nullptr;
    if (!ok && error) {
        const Shader* s = user_shader(&material);
        *error = s && !s->error().empty() ? s->error() : programs_.last_error();
    }
    return ok;
}

bool Renderer3D::compile_all_builtin(std::string* error) {
    const uint32_t axes[] = {F_SKINNED, F_MORPHS, F_INSTANCED, F_UNSHADED, F_ALBEDO_TEX, F_SHADOWS, F_SSAO};
    for (uint32_t combo = 0; combo < 128; ++combo) {
        uint32_t f = 0;
        for (int a = 0; a < 7; ++a)
            if (combo & (1u << a)) f |= axes[a];
        if (f & F_INSTANCED) f |= F_INST_COLOR | F_INST_CUSTOM;
        if ((f & F_SSAO) && (f & F_UNSHADED)) continue;  // occlusion only shades lit surfaces
        if (!scene_program(programs_, in_->program_index, f, nullptr) ||
            !scene_program(programs_, in_->program_index, F_DEPTH | (f & (F_SKINNED | F_MORPHS | F_INSTANCED)), nullptr)) {
            if (error) *error = programs_.last_error();
            return false;
        }
    }
    if (!in_->post->build_all()) {
        if (error) *error = programs_.last_error();
        return false;
    }
    return true;
}

void Renderer3D::prepare(Node* root) {
    if (!root) return;
    Internal& in = *in_;
    auto textures = [&](const Material* m) {
        if (auto* s = dynamic_cast<const StandardMaterial*>(m)) {
            if (s->albedo_texture) upload_texture(*s->albedo_texture, in.max_aniso, in.linear, in.token);
        } else if (auto* sm = dynamic_cast<const ShaderMaterial*>(m); sm && sm->shader()) {
            for (const ShaderParam& param : sm->shader()->params()) {
                if (param.type != ParamType::SAMPLER2D) continue;
                const ParamValue v = sm->get(param.name);
                if (const auto* tex = std::get_if<std::shared_ptr<Texture>>(&v); tex && *tex)
                    upload_texture(**tex, in.max_aniso, in.linear, in.token);
            }
        }
    };
    std::vector<Node*> stack = {root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (auto* mi = dynamic_cast<MeshInstance3D*>(n); mi && mi->mesh && mi->mesh->surface_count() > 0) {
            gpu_mesh(*mi->mesh, in.token);
            for (size_t s = 0; s < mi->mesh->surface_count(); ++s) textures(mi->active_material(s).get());
        }
        for (size_t i = 0; i < n->child_count(); ++i) stack.push_back(n->child(i));
    }
}

void Renderer3D::release() {
    Internal& in = *in_;
    in.program_index.clear();
    programs_.clear();
    in.post = std::make_unique<PostChain>(programs_);
    if (in.shadow_fbo) glDeleteFramebuffers(1, &in.shadow_fbo);
    if (in.shadow_tex) glDeleteTextures(1, &in.shadow_tex);
    in.shadow_fbo = in.shadow_tex = 0;
    in.shadow_w = in.shadow_h = 0;
    if (!options_.software) return;
    // Mesa's software rasteriser lets go of a drawn scene's references (its textures, render
    // targets and shader variants) only when it takes that scene up again, and it takes the
    // first idle one: with the menus drawing one scene a frame, the several a 3D frame used
    // keep the match's textures, targets and programs for good. Scenes sent faster than they
    // finish make it take each in turn; two rounds reach them all.
    glDisable(GL_SCISSOR_TEST);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 8; ++i) {
            glClear(GL_COLOR_BUFFER_BIT);
            glFlush();
        }
        glFinish();
    }
}

void Renderer3D::render(Node* root, int width, int height, uint32_t framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    render(root, width, height);
}

void Renderer3D::render(Node* root, int width, int height) {
    stats_ = RenderStats{};
    Internal& in = *in_;
    if (!root || width <= 0 || height <= 0) return;
    // The frame's draw lists hold its materials (and through them their textures): they are
    // let go when the frame ends, so a scene freed after it takes everything with it. The
    // lists keep their capacity, so a steady frame still allocates nothing.
    struct Release {
        Internal& in;
        ~Release() {
            in.opaque.clear();
            in.transparent.clear();
            in.items.clear();
            in.mesh_nodes.clear();
            in.cameras.clear();
        }
    } release{in};
    GLint target_fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_fbo);

    in.items.clear();
    in.lights.clear();
    in.mesh_nodes.clear();
    in.cameras.clear();
    in.gather(root, Transform{}, true);

    // The current camera, else the first one found.
    Camera3D* cam = nullptr;
    Transform cam_t;
    for (auto& [c, t] : in.cameras)
        if (c->current()) {
            cam = c;
            cam_t = t;
            break;
        }
    if (!cam && !in.cameras.empty()) std::tie(cam, cam_t) = in.cameras.front();
    if (!cam) return;
    cam->viewport_width = width;
    cam->viewport_height = height;
    Internal::Frame fr;
    fr.cam = cam;
    fr.cam_t = cam_t;
    fr.env = cam->environment ? *cam->environment : Environment{};
    fr.view = Mat4::from(cam_t.inverse());
    fr.proj = cam->projection();
    fr.cam_pos = cam_t.origin;
    fr.cam_fwd = normalized(-cam_t.basis.z);
    fr.width = width, fr.height = height;
    fr.tan_half = std::tan(clampf(cam->fov, 1, 179) * PI / 360.0f);
    fr.time = time;
    const Environment& env = fr.env;
    const Mat4& proj = fr.proj;
    const bool lin = in.linear;

    // The 3D picture's size: the output at the render scale.
    const float scale = std::isfinite(viewport.render_scale) ? std::clamp(viewport.render_scale, 0.5f, 1.0f) : 1.0f;
    const int pic_w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int pic_h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    in.last_w = fr.pic_w = pic_w, in.last_h = fr.pic_h = pic_h;

    in.collect_items(fr, viewport, stats_);
    in.setup_shadow(fr, viewport, shadow_atlas_size());
    in.sort_items(fr);

    // Ambient occlusion (forward renderer): a depth pass of the opaque surfaces, then the
    // occlusion from it, which the main pass reads for ambient (and some direct) light.
    // The shadow pass goes between the raw occlusion and its smoothing: neither reads the
    // other's target, so a GPU that draws on threads of its own (a software one) draws the
    // occlusion while the shadow casters are sent.
    PostChain& post = *in.post;
    const bool forward = options_.kind == RendererKind::FORWARD;
    const bool occlusion =
        forward && env.ssao_enabled && env.ssao_intensity > 0 && in.occlusion_start(fr, options_.float_targets);
    in.shadow_pass(fr, viewport.shadow_16_bits, stats_);
    const GLuint ao_tex = occlusion ? post.occlusion_smoothed(env.ssao_detail) : 0;
    const bool depth_ready = ao_tex != 0;  // the scene target holds the depth the main pass will write

    // Main pass into the 3D picture.
    const int most = options_.max_samples > 0 ? std::min(options_.max_samples, 8) : 8;
    post.bind_scene(pic_w, pic_h, options_.float_targets, std::clamp(viewport.msaa, 1, most));
    Color bg = env.background;
    if (env.fog_enabled) {
        const float a = clampf(env.fog_sky_affect, 0, 1);
        bg = {lerp(bg.r, env.fog_color.r, a), lerp(bg.g, env.fog_color.g, a), lerp(bg.b, env.fog_color.b, a),
              1};
    }
    bg = decoded(bg, lin);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    // Drawn single-sampled, the main pass lands on the depth pass's target: its depth stays,
    // and hidden fragments are rejected before they are shaded (same picture, less shading).
    glClear(depth_ready && post.samples() <= 1 ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (ao_tex) {
        glActiveTexture(GL_TEXTURE0 + AO_UNIT);
        glBindTexture(GL_TEXTURE_2D, ao_tex);
    }
    in.main_pass(fr, ao_tex, stats_);

    // The picture chain into the caller's framebuffer, at its full size.
    post.resolve();
    PostSettings ps;
    ps.linear_light = lin;
    ps.exposure = env.exposure;
    ps.aces = env.tonemap == ToneMap::ACES && options_.float_targets;
    const bool effects = options_.kind != RendererKind::COMPATIBILITY;
    ps.adjustment = effects && env.adjustment_enabled;
    ps.saturation = env.saturation;
    ps.contrast = env.contrast;
    ps.glow = effects && env.glow_enabled;
    ps.glow_intensity = std::max(env.glow_intensity, 0.0f);
    const CameraLens* lens = cam->lens.get();
    ps.far_blur = forward && lens && lens->far_enabled && lens->amount > 0;
    if (ps.far_blur) {
        ps.far_distance = lens->far_distance;
        ps.far_transition = lens->far_transition;
        ps.far_amount = lens->amount;
    }
    // Multisampling asked for but not taken: the screen-space pass smooths the edges instead.
    ps.fxaa = viewport.fxaa || (effects && viewport.msaa > 1 && post.samples() <= 1);
    ps.inverse_projection = proj.inverse();
    post.finish(static_cast<GLuint>(target_fbo), width, height, ps);
    // Handed over now, a software GPU draws the picture while the caller sends what goes over it.
    glFlush();
}

}  // namespace zarvo
