#pragma once
// Triangle meshes held on the CPU. A Mesh is shared between any number of mesh
// nodes; the renderer uploads it on first use and again whenever its revision moves.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/math3d.h"

namespace zarvo {

class Material;

// The renderer's limit on morph targets per surface; models with more drop the rest.
constexpr int MAX_MORPH_TARGETS = 40;
// Bones one skinned draw can use; vertices naming a joint beyond them stay in place.
constexpr int MAX_SKIN_JOINTS = 1024;

// Something the renderer keeps on the GPU for a CPU object (buffers, textures). It
// remembers the renderer (and so the GL context) that made it: another renderer makes
// its own copy, and once its maker is gone it frees nothing (its context went first).
struct GpuResource {
    virtual ~GpuResource() = default;
    std::weak_ptr<const void> owner;
    bool owned_by(const std::shared_ptr<const void>& r) const {
        return !owner.owner_before(r) && !r.owner_before(owner);
    }
    bool owner_alive() const { return !owner.expired(); }
};

struct MorphTarget {
    std::string name;
    std::vector<Vec3> positions;  // per-vertex offsets, same count as the surface's vertices
    std::vector<Vec3> normals;    // empty or per-vertex normal offsets
};

// A simpler index list over a surface's vertices, for when the surface looks small.
struct MeshLod {
    float error = 0;  // how far the simpler surface strays from the full one, in mesh units
    std::vector<uint32_t> indices;
};

// One draw of a mesh: indexed triangles with one material.
struct MeshSurface {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2f> uvs;
    std::vector<Color> colors;                    // empty, or one per vertex
    std::vector<std::array<uint16_t, 4>> joints;  // empty, or skin joints per vertex
    std::vector<Vec4> weights;                    // matching joint weights
    std::vector<uint32_t> indices;                // three per triangle
    std::vector<MorphTarget> morphs;
    // Simpler index lists, by growing error: the renderer takes the simplest whose error
    // spans no more pixels on screen than its mesh detail threshold.
    std::vector<MeshLod> lods;
    std::shared_ptr<Material> material;  // may be null: the renderer's default
    std::string name;

    size_t vertex_count() const { return positions.size(); }
    size_t triangle_count() const { return indices.size() / 3; }
    Aabb bounds() const;
    // Drops indices that point past the vertices, incomplete triangles and mismatched
    // attribute arrays, so that a bad surface draws what is sound in it and never reads out of range.
    void sanitize();
    // Smooth normals, area-weighted, for every vertex.
    void compute_normals();
};

class Mesh {
  public:
    Mesh() = default;
    explicit Mesh(std::vector<MeshSurface> surfaces) : surfaces_(std::move(surfaces)) { changed(); }

    const std::vector<MeshSurface>& surfaces() const { return surfaces_; }
    size_t surface_count() const { return surfaces_.size(); }
    const MeshSurface& surface(size_t i) const { return surfaces_[i]; }
    // Editing access; call changed() afterwards when vertices or indices moved.
    MeshSurface& edit_surface(size_t i) { return surfaces_[i]; }
    void add_surface(MeshSurface s);
    void set_surface(size_t i, MeshSurface s);
    void set_surface_material(size_t i, std::shared_ptr<Material> m);
    void changed();

    const Aabb& bounds() const { return bounds_; }
    uint64_t revision() const { return revision_; }
    size_t triangle_count() const;
    int morph_count() const;

    // Renderer-owned GPU copy; tagged with the revision it was made from.
    mutable std::shared_ptr<GpuResource> gpu;
    mutable uint64_t gpu_revision = 0;

  private:
    std::vector<MeshSurface> surfaces_;
    Aabb bounds_;
    uint64_t revision_ = 1;
};

// A box of the given full extents centred on the origin, 24 vertices. Side faces run
// v from 0 at the top edge to 1 at the bottom edge, u from 0 to 1 across.
MeshSurface box_surface(Vec3 size = {1, 1, 1});
// A UV sphere centred on the origin with `segments` around (at least 3) and `rings`
// from pole to pole (at least 2).
MeshSurface sphere_surface(float radius = 0.5f, int segments = 64, int rings = 32);
enum class QuadFacing { Z, Y };
// A quad of size.x by size.y centred on the origin, facing +z (in the xy plane) or +y
// (size.y along z), subdivided into (subdivide_width + 1) × (subdivide_depth + 1) cells.
MeshSurface quad_surface(Vec2f size = {1, 1}, QuadFacing facing = QuadFacing::Z, int subdivide_width = 0,
                         int subdivide_depth = 0);
// A triangle surface from arrays; normals are computed when `normals` is empty and
// uvs are zero when `uvs` is empty.
MeshSurface triangle_surface(std::vector<Vec3> positions, std::vector<Vec2f> uvs,
                             std::vector<uint32_t> indices, std::vector<Vec3> normals = {});

std::shared_ptr<Mesh> make_mesh(MeshSurface s);

}  // namespace zarvo
