#include "engine/render/renderer3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <variant>

#include "engine/render/gpu_resources.h"
#include "engine/render/particles.h"
#include "engine/render/post_chain.h"
#include "engine/render/scene_shaders.h"
#include "engine/render/skinned_model.h"
#include "engine/render/texture.h"

namespace zarvo {

using namespace gpu;

namespace {

constexpr int MAX_LIGHTS = 4;
constexpr int FIRST_USER_SAMPLER = 5;  // 0 albedo, 1 shadow map, 2 bones, 3 morphs, 4 uploads
constexpr int AO_UNIT = 15;            // ambient occlusion, after the user samplers

enum Flags : uint32_t {
    F_SKINNED = 1,
    F_MORPHS = 2,
    F_INSTANCED = 4,
    F_INST_COLOR = 8,
    F_INST_CUSTOM = 16,
    F_UNSHADED = 32,
    F_ALBEDO_TEX = 64,
    F_SHADOWS = 128,
    F_DEPTH = 256,
    F_USER_VERTEX = 512,
    F_USER_FRAGMENT = 1024,
    F_SSAO = 2048,
};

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

void set_mat4(GLint loc, const Mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}

void set_mat3(GLint loc, const Basis& b) {
    if (loc < 0) return;
    const float m[9] = {b.x.x, b.x.y, b.x.z, b.y.x, b.y.y, b.y.z, b.z.x, b.z.y, b.z.z};
    glUniformMatrix3fv(loc, 1, GL_FALSE, m);
}

struct Plane {
    Vec3 n;
    float d;
};

std::array<Plane, 6> frustum_planes(const Mat4& vp) {
    std::array<Plane, 6> p;
    auto row = [&](int r) { return Vec4{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 planes[6] = {{r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w},
                            {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
                            {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w},
                            {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
                            {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w},
                            {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w}};
    for (int i = 0; i < 6; ++i) {
        const Vec3 n{planes[i].x, planes[i].y, planes[i].z};
        const float l = length(n);
        p[i] = {n / l, planes[i].w / l};
    }
    return p;
}

bool inside(const std::array<Plane, 6>& planes, const Aabb& b) {
    for (const Plane& p : planes) {
        const Vec3 v{p.n.x >= 0 ? b.max.x : b.min.x, p.n.y >= 0 ? b.max.y : b.min.y,
                     p.n.z >= 0 ? b.max.z : b.min.z};
        if (dot(p.n, v) + p.d < 0) return false;
    }
    return true;
}

}  // namespace

struct Renderer3D::Internal {
    struct Item {
        const GpuSurface* gs = nullptr;
        std::shared_ptr<Material> material;
        Transform model;
        uint32_t layers = 1;
        const MeshInstance3D* mesh_node = nullptr;  // morphs and skin
        GpuSkin* skin = nullptr;
        GLuint batch_vao = 0;
        GLsizei first_index = 0, index_count = 0;  // the index list drawn (a simpler one far away)
        const MultiMesh* multimesh = nullptr;
        int instances = 1;
        size_t triangles = 0;
        bool cast_shadow = true;
        float distance = 0;
        Aabb bounds;
    };
    struct LightInfo {
        const DirectionalLight3D* light;
        Vec3 dir;
    };

    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_w = 0, shadow_h = 0;
    bool shadow_16 = false;
    int max_texture = 0;          // the largest texture and renderbuffer side the GPU takes
    int atlas_logged = 0;         // the last atlas request whose reduction was logged
    int last_w = 0, last_h = 0;   // the 3D picture of the last frame
    std::unique_ptr<PostChain> post;
    bool linear = true;
    std::vector<const Item*> opaque, transparent;
    // Programs by variant and user shader, found without building a key text.
    std::map<std::pair<uint32_t, uint64_t>, ShaderProgram*> program_index;
    // Stands for this renderer (and its context) in the GPU copies it makes.
    std::shared_ptr<const void> token = std::make_shared<int>(0);
    GLuint empty_vao = 0;
    GLuint white_tex = 0;
    float max_aniso = 1.0f;
    std::vector<Item> items;
    std::vector<LightInfo> lights;
    std::vector<std::pair<const Node3D*, Transform>> mesh_nodes;
    std::vector<std::pair<Camera3D*, Transform>> cameras;

    struct Shadow {
        bool on = false;
        int splits = 1;
        int light = -1;
        Mat4 view_proj[2];
        Mat4 sample[2];
        float far[2] = {0, 0};
        Vec4 tile[2];
        float opacity = 1, blur = 1, bias = 0.02f;
        int atlas = 0, tile_size = 0;
        Vec2f texel;
        Aabb light_box[2];
        Transform light_view[2];
        // The light-space reach of the split's samples: the part of the camera's view it
        // shades, widened by the receivers' offset and the filter's taps. Casters outside it
        // write texels no visible surface reads.
        Vec2f reach_min[2], reach_max[2];
    } shadow;

    ~Internal() {
        if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
        if (shadow_tex) glDeleteTextures(1, &shadow_tex);
        if (empty_vao) glDeleteVertexArrays(1, &empty_vao);
        if (white_tex) glDeleteTextures(1, &white_tex);
    }

    // Collects cameras everywhere (a camera's visibility does not matter), lights and meshes
    // where they and their 3D ancestors are visible.
    void gather(Node* n, const Transform& parent, bool visible) {
        const Transform* g = &parent;
        Transform mine;
        if (auto* n3 = dynamic_cast<Node3D*>(n)) {
            mine = parent * n3->local_transform();
            g = &mine;
            visible = visible && n3->visible;
            if (auto* cam = dynamic_cast<Camera3D*>(n3)) cameras.emplace_back(cam, mine);
            if (!visible) {
                // Nothing below is drawn; only cameras are still looked for.
            } else if (auto* light = dynamic_cast<DirectionalLight3D*>(n3)) {
                if (lights.size() < MAX_LIGHTS) lights.push_back({light, normalized(-mine.basis.z)});
            } else if (dynamic_cast<MeshInstance3D*>(n3) || dynamic_cast<MultiMeshInstance3D*>(n3) ||
                       dynamic_cast<CpuParticles3D*>(n3)) {
                mesh_nodes.emplace_back(n3, mine);
            }
        }
        for (size_t i = 0; i < n->child_count(); ++i) gather(n->child(i), *g, visible);
    }

    void ensure_shadow_target(int w, int h, bool sixteen) {
        if (shadow_fbo && w == shadow_w && h == shadow_h && sixteen == shadow_16) return;
        if (!shadow_fbo) {
            glGenFramebuffers(1, &shadow_fbo);
            glGenTextures(1, &shadow_tex);
        }
        bind_for_upload(shadow_tex);
        if (sixteen)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                         nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                         nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadow_w = w;
        shadow_h = h;
        shadow_16 = sixteen;
    }

    // Bone matrices of a skinned node, one slot per joint index its surfaces use: joints
    // the skin does not bind keep the identity, so bad joint indices never read past the texture.
    GpuSkin* skin_for(const MeshInstance3D& mi, const Skeleton3D& sk, int slots) {
        if (!ours(mi.gpu, token)) {
            auto g = std::make_shared<GpuSkin>();
            g->owner = token;
            glGenTextures(1, &g->tex);
            bind_for_upload(g->tex);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            mi.gpu = g;
        }
        auto* g = static_cast<GpuSkin*>(mi.gpu.get());
        const size_t bound = std::min<size_t>(mi.joint_bones().size(), MAX_SKIN_JOINTS);
        const size_t n = std::max<size_t>({bound, static_cast<size_t>(slots), 1});
        g->data.assign(n * 12, 0.0f);
        for (size_t j = 0; j < n; ++j) g->data[j * 12] = g->data[j * 12 + 5] = g->data[j * 12 + 10] = 1.0f;
        for (size_t j = 0; j < bound; ++j) {
            if (!sk.skeleton.valid(mi.joint_bones()[j])) continue;  // binds nothing: stays in place
            const Transform m = sk.skeleton.global_pose(mi.joint_bones()[j]) * mi.inverse_binds()[j];
            float* r = &g->data[j * 12];
            for (int row = 0; row < 3; ++row) {
                r[row * 4] = m.basis.x[row];
                r[row * 4 + 1] = m.basis.y[row];
                r[row * 4 + 2] = m.basis.z[row];
                r[row * 4 + 3] = m.origin[row];
            }
        }
        bind_for_upload(g->tex);
        const int w = static_cast<int>(n * 3);
        if (w != g->width) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, 1, 0, GL_RGBA, GL_FLOAT, g->data.data());
            g->width = w;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, 1, GL_RGBA, GL_FLOAT, g->data.data());
        }
        return g;
    }

    GLuint batch_vao(const MultiMesh& mm, const GpuMesh& gm, size_t surface) {
        if (!ours(mm.gpu, token)) {
            mm.gpu = std::make_shared<GpuBatch>();
            mm.gpu->owner = token;
            mm.gpu_revision = 0;
        }
        auto* b = static_cast<GpuBatch*>(mm.gpu.get());
        if (!b->inst_vbo) glGenBuffers(1, &b->inst_vbo);
        if (mm.gpu_revision != mm.revision()) {
            // Per instance: three rows of the affine transform, colour, custom data.
            const size_t n = mm.instance_count();
            std::vector<float>& data = b->data;
            data.resize(std::max<size_t>(n, 1) * 20);
            float* out = data.data();
            for (size_t i = 0; i < n; ++i, out += 20) {
                const Transform& t = mm.transform(i);
                for (int r = 0; r < 3; ++r) {
                    out[r * 4] = t.basis.x[r];
                    out[r * 4 + 1] = t.basis.y[r];
                    out[r * 4 + 2] = t.basis.z[r];
                    out[r * 4 + 3] = t.origin[r];
                }
                const Color c = mm.use_colors ? decoded(mm.colors()[i], linear) : mm.colors()[i];
                out[12] = c.r, out[13] = c.g, out[14] = c.b, out[15] = c.a;
                const Vec4 d = mm.custom_data()[i];
                out[16] = d.x, out[17] = d.y, out[18] = d.z, out[19] = d.w;
            }
            glBindBuffer(GL_ARRAY_BUFFER, b->inst_vbo);
            const size_t bytes = data.size() * 4;
            if (bytes > b->inst_bytes) {
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data.data(), GL_DYNAMIC_DRAW);
                b->inst_bytes = bytes;
            } else {
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * 80), data.data());
            }
            mm.gpu_revision = mm.revision();
        }
        const bool same_mesh =
            !b->mesh.owner_before(mm.mesh->gpu) && !mm.mesh->gpu.owner_before(b->mesh) && !b->mesh.expired();
        if (!same_mesh || b->vaos.size() != gm.surfaces.size()) {
            if (!b->vaos.empty()) glDeleteVertexArrays(static_cast<GLsizei>(b->vaos.size()), b->vaos.data());
            b->vaos.assign(gm.surfaces.size(), 0);
            glGenVertexArrays(static_cast<GLsizei>(b->vaos.size()), b->vaos.data());
            for (size_t s = 0; s < gm.surfaces.size(); ++s) {
                glBindVertexArray(b->vaos[s]);
                bind_surface_attribs(gm.surfaces[s]);
                glBindBuffer(GL_ARRAY_BUFFER, b->inst_vbo);
                for (int a = 0; a < 5; ++a) {
                    glEnableVertexAttribArray(6 + a);
                    glVertexAttribPointer(6 + a, 4, GL_FLOAT, GL_FALSE, 80,
                                          reinterpret_cast<void*>(size_t(a) * 16));
                    glVertexAttribDivisor(6 + a, 1);
                }
            }
            glBindVertexArray(0);
            b->mesh = mm.mesh->gpu;
        }
        return b->vaos[surface];
    }
};

RendererOptions renderer_options(const Window& window, RendererKind kind) {
    RendererOptions o;
    o.glsl_header = window.glsl_header();
    o.float_targets = kind != RendererKind::COMPATIBILITY && window.has_float_targets();
    o.kind = o.float_targets ? kind : RendererKind::COMPATIBILITY;
    if (window.is_software()) {
        o.max_samples = 1;
        o.max_anisotropy = 1;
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

namespace {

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

// Whether the depth a surface leaves in the main pass is known from its geometry alone: it
// writes depth and never discards a fragment.
bool exact_depth(const Material* m) {
    if (!m) return true;
    auto* sm = dynamic_cast<const ShaderMaterial*>(m);
    return m->depth_write && !(sm && sm->shader() && sm->shader()->discards());
}

// A shader material without a shader (a missing shader file) draws nothing, like a broken one.
bool drawable(const Material* m) {
    auto* sm = dynamic_cast<const ShaderMaterial*>(m);
    return !sm || sm->shader();
}

using ProgramIndex = std::map<std::pair<uint32_t, uint64_t>, ShaderProgram*>;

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

}  // namespace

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

void Renderer3D::render(Node* root, int width, int height, uint32_t framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    render(root, width, height);
}

void Renderer3D::render(Node* root, int width, int height) {
    stats_ = RenderStats{};
    Internal& in = *in_;
    if (!root || width <= 0 || height <= 0) return;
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
    const Environment env = cam->environment ? *cam->environment : Environment{};
    const Mat4 view = Mat4::from(cam_t.inverse());
    const Mat4 proj = cam->projection();
    const Mat4 view_proj = proj * view;
    const auto planes = frustum_planes(view_proj);
    const Vec3 cam_pos = cam_t.origin;
    const Vec3 cam_fwd = normalized(-cam_t.basis.z);
    const bool lin = in.linear;

    // The 3D picture's size: the output at the render scale.
    const float scale = std::isfinite(viewport.render_scale) ? std::clamp(viewport.render_scale, 0.5f, 1.0f) : 1.0f;
    const int pic_w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int pic_h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    in.last_w = pic_w, in.last_h = pic_h;

    // Levels of detail: the simplest index list whose error covers no more pixels than the threshold.
    const float lod_threshold = viewport.mesh_lod_threshold;
    const float tan_half = std::tan(clampf(cam->fov, 1, 179) * PI / 360.0f);
    auto pick_lod = [&](const GpuSurface& gs, const Transform& model, const Aabb& world, Internal::Item& it) {
        it.first_index = 0;
        it.index_count = gs.index_count;
        if (gs.lods.empty() || !(lod_threshold > 0)) return;
        const float grow = std::max({length(model.basis.x), length(model.basis.y), length(model.basis.z)});
        const float d = std::max(distance(world.center(), cam_pos) - length(world.extents()), cam->near);
        const float px_per_m = cam->orthographic ? static_cast<float>(pic_h) / std::max(cam->size, 1e-4f)
                                                 : static_cast<float>(pic_h) * 0.5f / (d * tan_half);
        for (const GpuLod& lod : gs.lods) {
            if (lod.error * grow * px_per_m > lod_threshold) break;
            it.first_index = lod.first;
            it.index_count = lod.count;
        }
    };

    // Gather the draws.
    for (auto& [node, g] : in.mesh_nodes) {
        if (auto* mi = dynamic_cast<const MeshInstance3D*>(node)) {
            if (!mi->mesh || mi->mesh->surface_count() == 0) continue;
            if (!(mi->layers & cam->cull_mask)) {
                ++stats_.culled;
                continue;
            }
            const float dist = distance(cam_pos, g.origin);
            if ((mi->visibility_begin > 0 && dist < mi->visibility_begin) ||
                (mi->visibility_end > 0 && dist >= mi->visibility_end)) {
                ++stats_.culled;
                continue;
            }
            Transform model = g;
            const Skeleton3D* sk = mi->skeleton();
            const bool skinned = sk && !mi->joint_bones().empty();
            Aabb local = mi->mesh->bounds();
            if (skinned) {
                model = sk->global_transform();
                // Bones may carry the surface anywhere: include every bone, with room for the flesh around
                // it.
                const Vec3 e = local.extents();
                const float pad = std::max({e.x, e.y, e.z}) * 0.5f;
                for (int b : mi->joint_bones()) {
                    const Vec3 p = sk->skeleton.global_pose(b).origin;
                    local.expand(p - Vec3{pad, pad, pad});
                    local.expand(p + Vec3{pad, pad, pad});
                }
            }
            const Aabb world = local.transformed(model).grown(mi->extra_cull_margin);
            const bool on_screen = inside(planes, world);
            GpuMesh* gm = gpu_mesh(*mi->mesh, in.token);
            int slots = 0;
            for (const GpuSurface& gs : gm->surfaces) slots = std::max(slots, gs.joint_slots);
            GpuSkin* skin = skinned ? in.skin_for(*mi, *sk, slots) : nullptr;
            for (size_t s = 0; s < gm->surfaces.size(); ++s) {
                Internal::Item it;
                it.gs = &gm->surfaces[s];
                if (it.gs->index_count == 0) continue;
                it.material = mi->active_material(s);
                it.model = model;
                it.layers = mi->layers;
                it.mesh_node = mi;
                it.skin = it.gs->skinned ? skin : nullptr;
                pick_lod(*it.gs, model, world, it);
                it.triangles = static_cast<size_t>(it.index_count / 3);
                it.cast_shadow = mi->cast_shadow;
                it.distance = dot(world.center() - cam_pos, cam_fwd);
                it.bounds = world;
                it.instances = on_screen ? 1 : 0;  // off-screen items may still cast shadows
                in.items.push_back(std::move(it));
            }
            if (!on_screen) ++stats_.culled;
        } else if (auto* pt = dynamic_cast<const CpuParticles3D*>(node)) {
            // One instanced draw of the living particles, placed in world space unless they move with the emitter.
            const MultiMesh* batch = &pt->batch();
            if (!batch->mesh || pt->alive_count() == 0) continue;
            if (!(pt->layers & cam->cull_mask)) {
                ++stats_.culled;
                continue;
            }
            const Transform model = pt->local_coords ? g : Transform{};
            const Aabb world = pt->local_coords ? pt->bounds().transformed(g) : pt->bounds();
            const bool on_screen = inside(planes, world);
            GpuMesh* gm = gpu_mesh(*batch->mesh, in.token);
            for (size_t s = 0; s < gm->surfaces.size(); ++s) {
                Internal::Item it;
                it.gs = &gm->surfaces[s];
                if (it.gs->index_count == 0) continue;
                it.material = pt->material_override ? pt->material_override : batch->mesh->surface(s).material;
                it.model = model;
                it.layers = pt->layers;
                it.multimesh = batch;
                it.batch_vao = in.batch_vao(*batch, *gm, s);
                it.index_count = it.gs->index_count;
                it.triangles = static_cast<size_t>(it.index_count / 3);
                it.cast_shadow = pt->cast_shadow;
                it.distance = dot(world.center() - cam_pos, cam_fwd);
                it.bounds = world;
                it.instances = on_screen ? static_cast<int>(batch->drawn_count()) : 0;
                in.items.push_back(std::move(it));
            }
            if (!on_screen) ++stats_.culled;
        } else if (auto* mm = dynamic_cast<const MultiMeshInstance3D*>(node)) {
            const MultiMesh* batch = mm->multimesh.get();
            if (!batch || !batch->mesh || batch->drawn_count() == 0) continue;
            if (!(mm->layers & cam->cull_mask)) {
                ++stats_.culled;
                continue;
            }
            const Aabb world = batch->bounds().transformed(g).grown(mm->extra_cull_margin);
            const bool on_screen = inside(planes, world);
            GpuMesh* gm = gpu_mesh(*batch->mesh, in.token);
            for (size_t s = 0; s < gm->surfaces.size(); ++s) {
                Internal::Item it;
                it.gs = &gm->surfaces[s];
                if (it.gs->index_count == 0) continue;
                it.material =
                    mm->material_override ? mm->material_override : batch->mesh->surface(s).material;
                it.model = g;
                it.layers = mm->layers;
                it.multimesh = batch;
                it.batch_vao = in.batch_vao(*batch, *gm, s);
                it.index_count = it.gs->index_count;
                it.triangles = static_cast<size_t>(it.index_count / 3);
                it.cast_shadow = mm->cast_shadow;
                it.distance = dot(world.center() - cam_pos, cam_fwd);
                it.bounds = world;
                it.instances = on_screen ? static_cast<int>(batch->drawn_count()) : 0;
                in.items.push_back(std::move(it));
            }
            if (!on_screen) ++stats_.culled;
        }
    }

    // Shadow set-up: the first light that asks for shadows.
    Internal::Shadow& sh = in.shadow;
    sh = Internal::Shadow{};
    for (size_t i = 0; i < in.lights.size(); ++i)
        if (in.lights[i].light->shadow_enabled) {
            sh.on = true;
            sh.light = static_cast<int>(i);
            break;
        }
    if (sh.on) {
        const DirectionalLight3D& L = *in.lights[sh.light].light;
        const Vec3 dir = in.lights[sh.light].dir;
        sh.splits = std::clamp(L.shadow_splits, 1, 2);
        // The splits share the atlas side by side: each a square of atlas / splits.
        const int atlas = shadow_atlas_size();
        if (atlas < viewport.shadow_atlas_size && in.atlas_logged != viewport.shadow_atlas_size) {
            std::fprintf(stderr, "shadow atlas of %d held to %d, the GPU's largest texture\n",
                         viewport.shadow_atlas_size, atlas);
            in.atlas_logged = viewport.shadow_atlas_size;
        }
        const int size = atlas / sh.splits;
        sh.atlas = atlas;
        sh.tile_size = size;
        const float max_d =
            std::clamp(L.shadow_max_distance, cam->near + 0.1f, std::max(cam->far, cam->near + 0.2f));
        const float mid = max_d * clampf(L.shadow_split, 0.02f, 0.98f);
        const float bounds[3] = {cam->near, sh.splits == 2 ? mid : max_d, max_d};
        sh.opacity = clampf(L.shadow_opacity, 0, 1);
        sh.blur = std::max(L.shadow_blur, 0.0f);
        sh.bias = std::max(L.shadow_bias, 0.0f);
        sh.texel = {1.0f / static_cast<float>(size * sh.splits), 1.0f / static_cast<float>(size)};
        const float tan_y = tan_half;
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const Vec3 right = normalized(cam_t.basis.x), up = normalized(cam_t.basis.y);
        const Basis lb = Basis::looking_at(dir);
        for (int s = 0; s < sh.splits; ++s) {
            sh.far[s] = bounds[s + 1];
            Vec3 corners[8];
            int k = 0;
            for (float d : {bounds[s], bounds[s + 1]})
                for (float sy : {-1.0f, 1.0f})
                    for (float sx : {-1.0f, 1.0f})
                        corners[k++] =
                            cam_pos + cam_fwd * d + right * (sx * tan_y * aspect * d) + up * (sy * tan_y * d);
            Vec3 center;
            for (const Vec3& c : corners) center += c * 0.125f;
            float r = 0;
            for (const Vec3& c : corners) r = std::max(r, distance(c, center));
            r = std::ceil(r * 16.0f) / 16.0f;
            // Snap the centre to whole texels so that the map does not shimmer as the camera moves.
            const float texel_world = 2 * r / static_cast<float>(size);
            const float cx = dot(center, lb.x), cy = dot(center, lb.y);
            center += lb.x * (std::floor(cx / texel_world) * texel_world - cx) +
                      lb.y * (std::floor(cy / texel_world) * texel_world - cy);
            const float back = 100.0f;
            const Transform light_t{lb, center - dir * (r + back)};
            sh.light_view[s] = light_t.inverse();
            sh.light_box[s] = {{-r, -r, -(2 * r + back)}, {r, r, 0}};
            const Mat4 lp = Mat4::orthographic(-r, r, -r, r, 0, 2 * r + back);
            sh.view_proj[s] = lp * Mat4::from(sh.light_view[s]);
            Mat4 bias;
            const float n = static_cast<float>(sh.splits);
            bias.m[0] = 0.5f / n;
            bias.m[5] = 0.5f;
            bias.m[10] = 0.5f;
            bias.m[12] = (static_cast<float>(s) + 0.5f) / n;
            bias.m[13] = 0.5f;
            bias.m[14] = 0.5f;
            sh.sample[s] = bias * sh.view_proj[s];
            sh.tile[s] = {static_cast<float>(s) / n + sh.texel.x, sh.texel.y,
                          static_cast<float>(s + 1) / n - sh.texel.x, 1 - sh.texel.y};
            sh.reach_min[s] = {-r, -r};
            sh.reach_max[s] = {r, r};
            if (!cam->orthographic) {
                // The corners are those of the view between the split's depths. A sample
                // moves off its surface by up to 2.5 biases (times the split's number) and
                // reads a texel and a half around its taps; three texels more for rounding.
                Aabb slice;
                for (const Vec3& c : corners) slice.expand(sh.light_view[s].xform(c));
                const float margin = sh.bias * 2.5f * static_cast<float>(s + 1) +
                                     (0.5f + sh.blur * 0.75f + 1.5f + 3.0f) * texel_world;
                sh.reach_min[s] = {std::max(slice.min.x - margin, -r), std::max(slice.min.y - margin, -r)};
                sh.reach_max[s] = {std::min(slice.max.x + margin, r), std::min(slice.max.y + margin, r)};
            }
        }
    }

    auto bind_common = [&](ShaderProgram& p, const Internal::Item& it, const Mat4& v, const Mat4& pr) {
        set_mat4(p.uniform("u_view"), v);
        set_mat4(p.uniform("u_proj"), pr);
        set_mat4(p.uniform("u_model"), Mat4::from(it.model));
        set_mat3(p.uniform("u_normal_mat"), it.model.basis.inverse().transposed());
        glUniform1f(p.uniform("u_time"), static_cast<float>(time));
        glUniform3f(p.uniform("u_camera_pos"), cam_pos.x, cam_pos.y, cam_pos.z);
        if (it.skin) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, it.skin->tex);
            glUniform1i(p.uniform("u_bones"), 2);
        }
        if (it.gs->morph_tex && it.mesh_node) {
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_2D, it.gs->morph_tex);
            glUniform1i(p.uniform("u_morphs"), 3);
            float w[MAX_MORPH_TARGETS] = {};
            for (int i = 0; i < it.gs->morph_count; ++i) w[i] = it.mesh_node->morph_weight(i);
            glUniform1fv(p.uniform("u_morph_weights"), MAX_MORPH_TARGETS, w);
            glUniform1i(p.uniform("u_morph_count"), it.gs->morph_count);
            glUniform1i(p.uniform("u_vertex_count"), it.gs->vertex_count);
        }
    };
    auto draw_item = [&](const Internal::Item& it) {
        // Constant attributes stand in for the arrays a surface lacks.
        if (!it.gs->has_uv) glVertexAttrib4f(2, 0, 0, 0, 1);
        if (!it.gs->has_color) glVertexAttrib4f(3, 1, 1, 1, 1);
        const void* first = reinterpret_cast<const void*>(static_cast<size_t>(it.first_index) * 4);
        if (it.multimesh) {
            glBindVertexArray(it.batch_vao);
            glDrawElementsInstanced(GL_TRIANGLES, it.index_count, GL_UNSIGNED_INT, first,
                                    static_cast<GLsizei>(it.multimesh->drawn_count()));
        } else {
            glBindVertexArray(it.gs->vao);
            glDrawElements(GL_TRIANGLES, it.index_count, GL_UNSIGNED_INT, first);
        }
    };
    auto geometry_flags = [](const Internal::Item& it) {
        uint32_t f = 0;
        if (it.skin) f |= F_SKINNED;
        if (it.gs->morph_tex && it.mesh_node) f |= F_MORPHS;
        if (it.multimesh) {
            f |= F_INSTANCED;
            if (it.multimesh->use_colors) f |= F_INST_COLOR;
            if (it.multimesh->use_custom_data) f |= F_INST_CUSTOM;
        }
        return f;
    };

    // A shader material's parameters, in the main pass and (for shaders that move vertices)
    // in the shadow pass, so that a shadow follows the surface it belongs to.
    auto bind_params = [&](ShaderProgram& p, const ShaderMaterial& sm) {
        int unit = FIRST_USER_SAMPLER;
        for (const ShaderParam& param : sm.shader()->params()) {
            const GLint loc = p.uniform(param.name.c_str());
            const ParamValue v = sm.get(param.name);
            if (param.type == ParamType::SAMPLER2D) {
                const auto* tex = std::get_if<std::shared_ptr<Texture>>(&v);
                glActiveTexture(GL_TEXTURE0 + unit);
                if (tex && *tex) {
                    upload_texture(**tex, in.max_aniso, lin, in.token);
                    glActiveTexture(GL_TEXTURE0 + unit);
                    glBindTexture(GL_TEXTURE_2D, static_cast<GpuTexture*>((*tex)->gpu.get())->id);
                } else {
                    glBindTexture(GL_TEXTURE_2D, in.white_tex);
                }
                if (loc >= 0) glUniform1i(loc, unit);
                ++unit;
                continue;
            }
            if (loc < 0) continue;
            if (auto* x = std::get_if<int>(&v))
                glUniform1i(loc, *x);
            else if (auto* y = std::get_if<float>(&v))
                glUniform1f(loc, *y);
            else if (auto* b = std::get_if<bool>(&v))
                glUniform1i(loc, *b ? 1 : 0);
            else if (auto* v2 = std::get_if<Vec2f>(&v))
                glUniform2f(loc, v2->x, v2->y);
            else if (auto* v3 = std::get_if<Vec3>(&v))
                glUniform3f(loc, v3->x, v3->y, v3->z);
            else if (auto* v4 = std::get_if<Vec4>(&v))
                glUniform4f(loc, v4->x, v4->y, v4->z, v4->w);
            else if (auto* c = std::get_if<Color>(&v)) {
                // Colour parameters are colours as written; vectors are data.
                const Color k = param.type == ParamType::COLOR ? decoded(*c, lin) : *c;
                glUniform4f(loc, k.r, k.g, k.b, k.a);
            }
            else if (auto* mb = std::get_if<Basis>(&v))
                set_mat3(loc, *mb);
        }
    };

    // Shadow pass.
    if (sh.on) {
        const DirectionalLight3D& L = *in.lights[sh.light].light;
        in.ensure_shadow_target(sh.tile_size * sh.splits, sh.tile_size, viewport.shadow_16_bits);
        glBindFramebuffer(GL_FRAMEBUFFER, in.shadow_fbo);
        glViewport(0, 0, in.shadow_w, in.shadow_h);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        for (int s = 0; s < sh.splits; ++s) {
            glViewport(s * sh.tile_size, 0, sh.tile_size, sh.tile_size);
            const Mat4 lv = Mat4::from(sh.light_view[s]);
            const Mat4 lp = sh.view_proj[s] * Mat4::from(sh.light_view[s].inverse());
            for (const Internal::Item& it : in.items) {
                if (!it.cast_shadow || !(it.layers & L.cull_mask)) continue;
                if (it.material && (it.material->transparent() || !drawable(it.material.get()))) continue;
                const Aabb lb = it.bounds.transformed(sh.light_view[s]);
                const Aabb& box = sh.light_box[s];
                if (lb.max.x < sh.reach_min[s].x || lb.min.x > sh.reach_max[s].x || lb.max.y < sh.reach_min[s].y ||
                    lb.min.y > sh.reach_max[s].y || lb.min.z > box.max.z)
                    continue;
                uint32_t f = F_DEPTH | geometry_flags(it);
                const Shader* user = user_shader(it.material.get());
                if (user && user->has_vertex()) f |= F_USER_VERTEX;
                ShaderProgram* p = scene_program(programs_, in_->program_index, f, (f & F_USER_VERTEX) ? user : nullptr);
                if (!p) continue;
                glUseProgram(p->id());
                bind_common(*p, it, lv, lp);
                if (f & F_USER_VERTEX)
                    bind_params(*p, *static_cast<const ShaderMaterial*>(it.material.get()));
                // Closed meshes cast from their front faces only, which halves the triangles set up.
                if (it.material && it.material->double_sided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                draw_item(it);
                ++stats_.shadow_draw_calls;
            }
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    std::vector<const Internal::Item*>& opaque = in.opaque;
    std::vector<const Internal::Item*>& transparent = in.transparent;
    opaque.clear();
    transparent.clear();
    for (const Internal::Item& it : in.items) {
        if (it.instances == 0) continue;
        (it.material && it.material->transparent() ? transparent : opaque).push_back(&it);
    }
    // Ties keep the order of the tree (items are stored in it), without the buffer a stable sort takes.
    std::sort(opaque.begin(), opaque.end(), [](const auto* a, const auto* b) {
        if (a->material != b->material) return a->material < b->material;
        if (a->distance != b->distance) return a->distance < b->distance;
        return a < b;
    });
    std::sort(transparent.begin(), transparent.end(), [](const auto* a, const auto* b) {
        const int pa = a->material->render_priority, pb = b->material->render_priority;
        if (pa != pb) return pa < pb;
        if (a->distance != b->distance) return a->distance > b->distance;
        return a < b;
    });

    // Ambient occlusion (forward renderer): a depth pass of the opaque surfaces, then the
    // occlusion from it, which the main pass reads for ambient (and some direct) light.
    PostChain& post = *in.post;
    GLuint ao_tex = 0;
    bool depth_ready = false;  // the scene target holds the depth the main pass will write
    const bool forward = options_.kind == RendererKind::FORWARD;
    if (forward && env.ssao_enabled && env.ssao_intensity > 0) {
        post.bind_scene(pic_w, pic_h, options_.float_targets, 1);
        post.bind_depth_prepass();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        auto depth_pass = [&](bool exact) {
            for (const Internal::Item* itp : opaque) {
                const Internal::Item& it = *itp;
                if (!drawable(it.material.get()) || exact_depth(it.material.get()) != exact) continue;
                uint32_t f = F_DEPTH | geometry_flags(it);
                const Shader* user = user_shader(it.material.get());
                if (user && user->has_vertex()) f |= F_USER_VERTEX;
                ShaderProgram* p = scene_program(programs_, in_->program_index, f, (f & F_USER_VERTEX) ? user : nullptr);
                if (!p) continue;
                glUseProgram(p->id());
                bind_common(*p, it, view, proj);
                if (f & F_USER_VERTEX) bind_params(*p, *static_cast<const ShaderMaterial*>(it.material.get()));
                if (it.material && it.material->double_sided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                draw_item(it);
            }
        };
        // First the surfaces whose depth the main pass writes as it is: the main pass starts
        // from it and shades only the fragments in front. The others (discarded fragments,
        // no depth writes) go into the occlusion's own copy, so they hide nothing there.
        depth_pass(true);
        if (std::any_of(opaque.begin(), opaque.end(),
                        [](const Internal::Item* it) { return !exact_depth(it->material.get()); })) {
            post.split_occlusion_depth();
            depth_pass(false);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        ao_tex = post.ambient_occlusion(proj, env.ssao_radius, env.ssao_intensity, env.ssao_detail);
        depth_ready = ao_tex != 0;
    }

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
    const Color fog_color = decoded(env.fog_color, lin);
    const Color ambient = decoded(env.ambient, lin);

    StandardMaterial fallback;
    float light_dir[MAX_LIGHTS * 3] = {}, light_color[MAX_LIGHTS * 3] = {}, light_spec[MAX_LIGHTS] = {};
    for (size_t i = 0; i < in.lights.size(); ++i) {
        const DirectionalLight3D& L = *in.lights[i].light;
        const Vec3 d = in.lights[i].dir;
        light_dir[3 * i] = d.x, light_dir[3 * i + 1] = d.y, light_dir[3 * i + 2] = d.z;
        const Color c = decoded(L.color, lin);
        light_color[3 * i] = c.r * L.energy;
        light_color[3 * i + 1] = c.g * L.energy;
        light_color[3 * i + 2] = c.b * L.energy;
        light_spec[i] = L.specular;
    }
    auto draw_pass = [&](const std::vector<const Internal::Item*>& list) {
        for (const Internal::Item* itp : list) {
            const Internal::Item& it = *itp;
            const Material* m = it.material ? it.material.get() : &fallback;
            if (!drawable(m)) continue;
            uint32_t f = geometry_flags(it) | material_flags(m);
            if (sh.on && !(f & F_UNSHADED)) f |= F_SHADOWS;
            if (ao_tex && !(f & F_UNSHADED) && !m->transparent()) f |= F_SSAO;
            ShaderProgram* p = scene_program(programs_, in_->program_index, f, user_shader(m));
            if (!p) continue;
            glUseProgram(p->id());
            bind_common(*p, it, view, proj);
            // Render state.
            if (m->double_sided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            glDepthMask(m->depth_write ? GL_TRUE : GL_FALSE);
            if (m->blend == BlendMode::OPAQUE) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                if (m->blend == BlendMode::ADD)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            // Surface.
            Color albedo{1, 1, 1, 1};
            float roughness = 1;
            Vec3 emission;
            Vec2f uv_scale{1, 1};
            if (auto* s = dynamic_cast<const StandardMaterial*>(m)) {
                albedo = decoded(s->albedo, lin);
                roughness = s->roughness;
                const Color e = decoded(s->emission, lin);
                emission = Vec3{e.r, e.g, e.b} * s->emission_energy;
                uv_scale = s->uv_scale;
                if (s->albedo_texture) {
                    upload_texture(*s->albedo_texture, in.max_aniso, lin, in.token);
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, static_cast<GpuTexture*>(s->albedo_texture->gpu.get())->id);
                    glUniform1i(p->uniform("u_albedo_tex"), 0);
                }
            } else if (auto* sm = dynamic_cast<const ShaderMaterial*>(m)) {
                bind_params(*p, *sm);
            }
            glUniform4f(p->uniform("u_albedo"), albedo.r, albedo.g, albedo.b, albedo.a);
            glUniform2f(p->uniform("u_uv_scale"), uv_scale.x, uv_scale.y);
            glUniform1f(p->uniform("u_roughness"), roughness);
            glUniform3f(p->uniform("u_emission"), emission.x, emission.y, emission.z);
            // Lights.
            if (!(f & F_UNSHADED)) {
                const Color amb = ambient;
                glUniform3f(p->uniform("u_ambient"), amb.r * env.ambient_energy, amb.g * env.ambient_energy,
                            amb.b * env.ambient_energy);
                glUniform1i(p->uniform("u_light_count"), static_cast<int>(in.lights.size()));
                glUniform3fv(p->uniform("u_light_dir"), MAX_LIGHTS, light_dir);
                glUniform3fv(p->uniform("u_light_color"), MAX_LIGHTS, light_color);
                glUniform1fv(p->uniform("u_light_specular"), MAX_LIGHTS, light_spec);
                float on[MAX_LIGHTS] = {};
                for (size_t i = 0; i < in.lights.size(); ++i)
                    on[i] = (in.lights[i].light->cull_mask & it.layers) ? 1.0f : 0.0f;
                glUniform1fv(p->uniform("u_light_on"), MAX_LIGHTS, on);
                if (sh.on) {
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, in.shadow_tex);
                    glUniform1i(p->uniform("u_shadow_map"), 1);
                    glUniformMatrix4fv(p->uniform("u_shadow_mat"), sh.splits, GL_FALSE, sh.sample[0].m);
                    if (sh.splits > 1)
                        glUniformMatrix4fv(p->uniform("u_shadow_mat[1]"), 1, GL_FALSE, sh.sample[1].m);
                    glUniform1fv(p->uniform("u_shadow_far"), 2, sh.far);
                    const float tiles[8] = {sh.tile[0].x, sh.tile[0].y, sh.tile[0].z, sh.tile[0].w,
                                            sh.tile[1].x, sh.tile[1].y, sh.tile[1].z, sh.tile[1].w};
                    glUniform4fv(p->uniform("u_shadow_tile"), 2, tiles);
                    glUniform1i(p->uniform("u_shadow_splits"), sh.splits);
                    glUniform1i(p->uniform("u_shadow_light"), sh.light);
                    glUniform1f(p->uniform("u_shadow_opacity"), sh.opacity);
                    glUniform1f(p->uniform("u_shadow_blur"), sh.blur);
                    glUniform1f(p->uniform("u_shadow_bias"), sh.bias);
                    glUniform2f(p->uniform("u_shadow_texel"), sh.texel.x, sh.texel.y);
                }
                if (f & F_SSAO) {
                    glUniform1i(p->uniform("u_ao"), AO_UNIT);
                    glUniform2f(p->uniform("u_ao_texel"), 1.0f / static_cast<float>(pic_w),
                                1.0f / static_cast<float>(pic_h));
                    glUniform1f(p->uniform("u_ao_light"), clampf(env.ssao_light_affect, 0, 1));
                }
            }
            const bool fog = env.fog_enabled && m->fog;
            glUniform4f(p->uniform("u_fog"), fog_color.r, fog_color.g, fog_color.b, std::max(env.fog_density, 0.0f));
            glUniform1f(p->uniform("u_fog_on"), fog ? 1.0f : 0.0f);
            draw_item(it);
            ++stats_.draw_calls;
            stats_.instances += it.instances;
            stats_.triangles += static_cast<int64_t>(it.triangles) * it.instances;
        }
    };
    draw_pass(opaque);
    draw_pass(transparent);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);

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
}

}  // namespace zarvo
