#pragma once
// The renderer's GPU copies of CPU objects (meshes, textures, bone matrices, instance
// batches) and their uploads. Used by the 3D renderer only.
#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "base/math3d.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace zarvo::gpu {

// A simpler index list of a surface, stored after the full one in the same index buffer.
struct GpuLod {
    float error = 0;
    GLsizei first = 0, count = 0;
};

struct GpuSurface {
    GLuint vao = 0, vbo = 0, ibo = 0, morph_tex = 0;
    GLsizei index_count = 0;
    std::vector<GpuLod> lods;
    int vertex_count = 0, morph_count = 0;
    int joint_slots = 0;  // highest joint index used, plus one
    bool has_uv = false, has_color = false, skinned = false;
    size_t off_normal = 0, off_uv = 0, off_color = 0, off_joints = 0, off_weights = 0;
};

struct GpuMesh : GpuResource {
    std::vector<GpuSurface> surfaces;
    ~GpuMesh() override {
        if (!owner_alive()) return;
        for (GpuSurface& s : surfaces) {
            glDeleteVertexArrays(1, &s.vao);
            glDeleteBuffers(1, &s.vbo);
            glDeleteBuffers(1, &s.ibo);
            if (s.morph_tex) glDeleteTextures(1, &s.morph_tex);
        }
    }
};

struct GpuTexture : GpuResource {
    GLuint id = 0;
    ~GpuTexture() override {
        if (owner_alive()) glDeleteTextures(1, &id);
    }
};

struct GpuSkin : GpuResource {
    GLuint tex = 0;
    int width = 0;
    std::vector<float> data;
    ~GpuSkin() override {
        if (owner_alive()) glDeleteTextures(1, &tex);
    }
};

struct GpuBatch : GpuResource {
    GLuint inst_vbo = 0;
    size_t inst_bytes = 0;     // size of the instance buffer on the GPU
    std::vector<float> data;   // kept, so that an upload per frame allocates nothing
    std::vector<GLuint> vaos;
    // The GPU mesh the vertex arrays were made for (a weak link: an address can be reused).
    std::weak_ptr<GpuResource> mesh;
    ~GpuBatch() override {
        if (!owner_alive()) return;
        glDeleteBuffers(1, &inst_vbo);
        if (!vaos.empty()) glDeleteVertexArrays(static_cast<GLsizei>(vaos.size()), vaos.data());
    }
};

// Binds a texture for an upload, on a unit of its own (draws never use it).
void bind_for_upload(GLuint tex);
void bind_surface_attribs(const GpuSurface& g);
// The GPU copy of a CPU object, when `renderer` made it.
bool ours(const std::shared_ptr<GpuResource>& g, const std::shared_ptr<const void>& renderer);
// The mesh's GPU copy for this renderer, made again when the mesh changed.
GpuMesh* gpu_mesh(const Mesh& mesh, const std::shared_ptr<const void>& renderer);
// `linear_light`: colour textures are stored as sRGB, so that sampling decodes them.
void upload_texture(const Texture& t, float max_aniso, bool linear_light, const std::shared_ptr<const void>& renderer);
// Colours as the game writes them are sRGB; a renderer that lights in linear light decodes them.
float srgb_to_linear(float c);
Color decoded(Color c, bool linear_light);

}  // namespace zarvo::gpu
