#pragma once
// The 3D renderer's own state and the steps of its frame, shared by its files:
// renderer3d.cpp (set-up, programs and the order of a frame), render_lists.cpp (what is
// drawn: cameras, lights, draw items and their GPU copies), render_shadows.cpp (the
// shadow map's splits and pass) and render_passes.cpp (the depth and main passes and what
// each draw binds).
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/gpu_resources.h"
#include "engine/render/post_chain.h"
#include "engine/render/renderer3d.h"

namespace zarvo {

namespace render_detail {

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

std::string defines_for(uint32_t f);
uint32_t material_flags(const Material* m);
const Shader* user_shader(const Material* m);
// Whether the depth a surface leaves in the main pass is known from its geometry alone: it
// writes depth and never discards a fragment.
bool exact_depth(const Material* m);
// A shader material without a shader (a missing shader file) draws nothing, like a broken one.
bool drawable(const Material* m);
using ProgramIndex = std::map<std::pair<uint32_t, uint64_t>, ShaderProgram*>;
// The scene program of a variant (and user shader), built on first use.
ShaderProgram* scene_program(ProgramCache& cache, ProgramIndex& index, uint32_t flags, const Shader* user);

}  // namespace render_detail

struct Renderer3D::Internal {
    struct Item {
        const gpu::GpuSurface* gs = nullptr;
        std::shared_ptr<Material> material;
        Transform model;
        uint32_t layers = 1;
        const MeshInstance3D* mesh_node = nullptr;  // morphs and skin
        gpu::GpuSkin* skin = nullptr;
        GLuint batch_vao = 0;
        GLsizei first_index = 0, index_count = 0;  // the index list drawn (a simpler one far away)
        const MultiMesh* multimesh = nullptr;
        int instances = 1;
        size_t triangles = 0;
        bool cast_shadow = true;
        float distance = 0;
        Aabb bounds;
        bool backdrop = false;  // covers a large part of the picture (see sort_items)
    };
    struct LightInfo {
        const DirectionalLight3D* light;
        Vec3 dir;
    };

    // What the steps of one frame share: the camera and its view, the picture's size.
    struct Frame {
        Camera3D* cam = nullptr;
        Transform cam_t;
        Environment env;
        Mat4 view, proj;
        Vec3 cam_pos, cam_fwd;
        int width = 0, height = 0;  // of the output
        int pic_w = 0, pic_h = 0;   // of the 3D picture
        float tan_half = 0;         // of the vertical field of view
        double time = 0;            // the shaders' TIME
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
    render_detail::ProgramIndex program_index;
    ProgramCache* programs = nullptr;  // the renderer's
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

    // Draw lists (render_lists.cpp).
    void gather(Node* n, const Transform& parent, bool visible);
    gpu::GpuSkin* skin_for(const MeshInstance3D& mi, const Skeleton3D& sk, int slots);
    GLuint batch_vao(const MultiMesh& mm, const gpu::GpuMesh& gm, size_t surface);
    // The frame's draw items from the gathered mesh nodes: culled, at their level of detail.
    void collect_items(const Frame& fr, const ViewportSettings& vp, RenderStats& stats);
    // The drawn items into the opaque list (the backdrops first, then by material, then
    // near to far) and the transparent one (by priority, then far to near).
    void sort_items(const Frame& fr);

    // Shadows (render_shadows.cpp).
    void ensure_shadow_target(int w, int h, bool sixteen);
    // The shadowed light, its splits and their matrices; `atlas_side` the atlas side in use.
    void setup_shadow(const Frame& fr, const ViewportSettings& vp, int atlas_side);
    void shadow_pass(const Frame& fr, bool sixteen_bits, RenderStats& stats);

    // Passes (render_passes.cpp).
    static uint32_t geometry_flags(const Item& it);
    static void draw_item(const Item& it);
    void bind_common(ShaderProgram& p, const Item& it, const Mat4& v, const Mat4& pr, const Frame& fr);
    void bind_params(ShaderProgram& p, const ShaderMaterial& sm);
    // One item into the bound depth target seen through `v` and `pr`; false when its program
    // does not build.
    bool draw_depth(const Item& it, const Mat4& v, const Mat4& pr, const Frame& fr);
    // The occlusion's depth pass into the scene target and the raw occlusion from it (the
    // post chain smooths it); false when its programs do not build.
    bool occlusion_start(const Frame& fr, bool float_targets);
    // The opaque, then the transparent items into the bound 3D picture.
    void main_pass(const Frame& fr, GLuint ao_tex, RenderStats& stats);
};

}  // namespace zarvo
