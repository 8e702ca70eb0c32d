/*
 * Composes local transforms up the chain of 3D ancestors and holds the per-mesh and per-instance
 * data to draw. Global setters work backwards: they build the wanted global transform, then store
 * it as local values through set_global_transform. Nothing global is cached, so a changed ancestor
 * shows in the next query. MultiMesh instead counts its changes in revision_, which bounds() uses
 * to reuse its last result.
 */
#include "engine/render/node3d.h"

#include <algorithm>

#include "engine/render/skinned_model.h"

namespace zarvo {

void Node3D::set_local_transform(const Transform& t) {
    position = t.origin;
    rotation = t.basis.rotation();
    scale = t.basis.scale();
    // A rotation can't express mirroring, so a negative determinant is kept as the sign of
    // scale.x.
    if (t.basis.determinant() < 0) scale.x = -scale.x;
}

Node3D* Node3D::parent_3d() const {
    for (Node* p = parent(); p; p = p->parent())
        if (auto* n = dynamic_cast<Node3D*>(p)) return n;
    return nullptr;
}

Transform Node3D::global_transform() const {
    const Node3D* p = parent_3d();
    return p ? p->global_transform() * local_transform() : local_transform();
}

void Node3D::set_global_transform(const Transform& t) {
    const Node3D* p = parent_3d();
    // Solves parent * local = t for local. Under an unrotated, unscaled parent at x = 10, a global
    // x of 12 is stored as 2.
    set_local_transform(p ? p->global_inverse() * t : t);
}

void Node3D::set_global_position(Vec3 pos) {
    Transform g = global_transform();
    g.origin = pos;
    set_global_transform(g);
}

void Node3D::look_at(Vec3 target, Vec3 up) {
    set_global_transform(global_transform().looking_at(target, up));
}

bool Node3D::is_visible_in_tree() const {
    for (const Node3D* n = this; n; n = n->parent_3d())
        if (!n->visible) return false;
    return true;
}

void MeshInstance3D::set_skin(Skeleton3D* skeleton, std::vector<int> joint_bones,
                              std::vector<Transform> inverse_binds) {
    // The link is a shared pointer to a pointer, so skeleton() tests both levels: no link means no
    // skin, an emptied link means the skeleton is gone.
    skeleton_ = skeleton ? skeleton->link() : nullptr;
    joint_bones_ = std::move(joint_bones);
    inverse_binds_ = std::move(inverse_binds);
    // Keeps one inverse bind per joint: missing ones become default transforms, surplus ones are
    // dropped.
    inverse_binds_.resize(joint_bones_.size());
}

Skeleton3D* MeshInstance3D::skeleton() const {
    return skeleton_ ? *skeleton_ : nullptr;
}

void MeshInstance3D::set_surface_material(size_t surface, std::shared_ptr<Material> m) {
    // Caps how far one call can grow the list. A null material clears the override, and
    // active_material falls through to the mesh's own.
    if (surface >= 256) return;
    if (surface >= surface_materials_.size()) surface_materials_.resize(surface + 1);
    surface_materials_[surface] = std::move(m);
}

std::shared_ptr<Material> MeshInstance3D::surface_material(size_t surface) const {
    return surface < surface_materials_.size() ? surface_materials_[surface] : nullptr;
}

std::shared_ptr<Material> MeshInstance3D::active_material(size_t surface) const {
    if (material_override) return material_override;
    if (auto m = surface_material(surface)) return m;
    if (mesh && surface < mesh->surface_count()) return mesh->surface(surface).material;
    return nullptr;
}

int MeshInstance3D::find_morph(std::string_view name) const {
    if (!mesh) return -1;
    for (const MeshSurface& s : mesh->surfaces())
        for (size_t i = 0; i < s.morphs.size(); ++i)
            if (s.morphs[i].name == name) return static_cast<int>(i);
    return -1;
}

void MeshInstance3D::set_morph_weight(int index, float w) {
    if (index < 0 || index >= MAX_MORPH_TARGETS || !std::isfinite(w)) return;
    // Gaps fill with zero: index 3 on an empty list makes four weights.
    if (static_cast<size_t>(index) >= morph_weights_.size()) morph_weights_.resize(index + 1, 0.0f);
    morph_weights_[index] = w;
}

float MeshInstance3D::morph_weight(int index) const {
    return index >= 0 && static_cast<size_t>(index) < morph_weights_.size() ? morph_weights_[index] : 0.0f;
}

void MultiMesh::set_instance_count(size_t n) {
    // Resets every instance, including those that existed before the call.
    transforms_.assign(n, Transform{});
    colors_.assign(n, Color{});
    custom_.assign(n, Vec4{});
    ++revision_;
}

void MultiMesh::set_transform(size_t i, const Transform& t) {
    if (i >= transforms_.size()) return;
    transforms_[i] = t;
    ++revision_;
}

void MultiMesh::set_color(size_t i, Color c) {
    if (i >= colors_.size()) return;
    colors_[i] = c;
    ++revision_;
}

void MultiMesh::set_custom_data(size_t i, Vec4 d) {
    if (i >= custom_.size()) return;
    custom_[i] = d;
    ++revision_;
}

size_t MultiMesh::drawn_count() const {
    if (visible_instance_count < 0) return transforms_.size();
    return std::min(transforms_.size(), static_cast<size_t>(visible_instance_count));
}

Aabb MultiMesh::bounds() const {
    const uint64_t mesh_rev = mesh ? mesh->revision() : 0;
    // drawn_count() is part of the key because visible_instance_count is a public field that
    // changes without touching revision_. The key starts at 0 and revision_ at 1, so the first
    // call computes.
    if (bounds_key_[0] == revision_ && bounds_key_[1] == mesh_rev && bounds_key_[2] == drawn_count())
        return bounds_;
    bounds_ = Aabb{};
    if (mesh && !mesh->bounds().empty())
        for (size_t i = 0; i < drawn_count(); ++i) {
            const Aabb b = mesh->bounds().transformed(transforms_[i]);
            bounds_.expand(b.min);
            bounds_.expand(b.max);
        }
    bounds_key_[0] = revision_;
    bounds_key_[1] = mesh_rev;
    bounds_key_[2] = drawn_count();
    return bounds_;
}

}  // namespace zarvo
