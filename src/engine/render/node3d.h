#pragma once
// 3D nodes: a local transform (position, rotation, scale) under the nearest 3D
// ancestor, visibility, and the mesh nodes the renderer draws.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/math3d.h"
#include "engine/render/mesh.h"
#include "engine/core/node.h"

namespace zarvo {

class Material;
class Skeleton3D;

class Node3D : public Node {
  public:
    explicit Node3D(std::string name = "") : Node(std::move(name)) {}

    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    bool visible = true;

    // Position, rotation and scale as one transform (a bone attachment follows its bone instead).
    virtual Transform local_transform() const { return Transform::from_trs(position, rotation, scale); }
    void set_local_transform(const Transform& t);
    // Composed with every 3D ancestor; a non-3D ancestor counts as the identity.
    Transform global_transform() const;
    Transform global_inverse() const { return global_transform().inverse(); }
    Vec3 global_position() const { return global_transform().origin; }
    void set_global_transform(const Transform& t);
    void set_global_position(Vec3 p);
    // Turns the node so that its −z points at `target` (global) with +y toward `up`; keeps its scale.
    void look_at(Vec3 target, Vec3 up = {0, 1, 0});
    // Rotation from Euler angles, Ry · Rx · Rz.
    void set_euler(Vec3 e) { rotation = Quat::euler(e); }
    // Visible itself and every 3D ancestor visible.
    bool is_visible_in_tree() const;
    // The nearest 3D ancestor, or null.
    Node3D* parent_3d() const;
};

// Draws a mesh. Surfaces take, in order of precedence: the node's material_override,
// its per-surface override, the mesh surface's own material.
class MeshInstance3D : public Node3D {
  public:
    explicit MeshInstance3D(std::string name = "") : Node3D(std::move(name)) {}

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material_override;
    uint32_t layers = 1;  // render-layer mask, tested against camera and light cull masks
    bool cast_shadow = true;
    // Drawn only while the camera is at least `visibility_begin` and less than
    // `visibility_end` metres from the node's origin; 0 turns either bound off.
    float visibility_begin = 0, visibility_end = 0;
    // Grows the bounds used for frustum culling (for vertices a shader moves).
    float extra_cull_margin = 0;

    // Skinning: the skeleton this mesh follows and the bone each vertex joint index means.
    // With a live skeleton the node's own transform is ignored: vertices follow the bones
    // in the skeleton's space.
    void set_skin(Skeleton3D* skeleton, std::vector<int> joint_bones, std::vector<Transform> inverse_binds);
    Skeleton3D* skeleton() const;
    const std::vector<int>& joint_bones() const { return joint_bones_; }
    const std::vector<Transform>& inverse_binds() const { return inverse_binds_; }

    void set_surface_material(size_t surface, std::shared_ptr<Material> m);
    std::shared_ptr<Material> surface_material(size_t surface) const;
    // The material that draws a surface (override, then per-surface, then the mesh's).
    std::shared_ptr<Material> active_material(size_t surface) const;

    // Morph-target weights by index; names come from the mesh's targets.
    int find_morph(std::string_view name) const;
    void set_morph_weight(int index, float w);
    float morph_weight(int index) const;
    const std::vector<float>& morph_weights() const { return morph_weights_; }

    // Renderer-owned GPU state (bone matrices).
    mutable std::shared_ptr<GpuResource> gpu;

  private:
    friend class Skeleton3D;
    std::vector<std::shared_ptr<Material>> surface_materials_;
    std::vector<float> morph_weights_;
    std::shared_ptr<Skeleton3D*> skeleton_;  // cleared when the skeleton node dies
    std::vector<int> joint_bones_;
    std::vector<Transform> inverse_binds_;
};

// Many copies of one mesh in one draw call: a transform per instance, optionally a
// colour (as the game writes colours: decoded from sRGB by linear-light renderers) and
// four floats of custom data that shaders read. Vertex colours of meshes are taken as
// linear, as glTF stores them.
class MultiMesh {
  public:
    std::shared_ptr<Mesh> mesh;
    bool use_colors = false;
    bool use_custom_data = false;

    void set_instance_count(size_t n);
    size_t instance_count() const { return transforms_.size(); }
    // How many of the instances are drawn (all when negative).
    int visible_instance_count = -1;
    void set_transform(size_t i, const Transform& t);
    void set_color(size_t i, Color c);
    void set_custom_data(size_t i, Vec4 d);
    const Transform& transform(size_t i) const { return transforms_[i]; }
    const std::vector<Transform>& transforms() const { return transforms_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vec4>& custom_data() const { return custom_; }
    size_t drawn_count() const;
    // Bounds of every drawn instance's mesh bounds, in the multimesh's space.
    Aabb bounds() const;
    uint64_t revision() const { return revision_; }

    mutable std::shared_ptr<GpuResource> gpu;
    mutable uint64_t gpu_revision = 0;

  private:
    std::vector<Transform> transforms_;
    std::vector<Color> colors_;
    std::vector<Vec4> custom_;
    uint64_t revision_ = 1;
    mutable uint64_t bounds_key_[3] = {0, 0, 0};
    mutable Aabb bounds_;
};

class MultiMeshInstance3D : public Node3D {
  public:
    explicit MultiMeshInstance3D(std::string name = "") : Node3D(std::move(name)) {}
    std::shared_ptr<MultiMesh> multimesh;
    std::shared_ptr<Material> material_override;
    uint32_t layers = 1;
    bool cast_shadow = true;
    float extra_cull_margin = 0;
};

}  // namespace zarvo
