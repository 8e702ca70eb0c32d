/*
 * Turns model data into node trees whose skinned meshes and bone followers are driven by a
 * Skeleton. The ModelScene constructor converts images, then materials, then meshes, since the
 * later ones refer to the earlier by index. Each instantiate() builds new nodes around those
 * shared meshes: it maps joints to skins, creates nodes and skeletons in one descent, and binds
 * skins and the player last. Attachments made on the way read their bone's pose whenever their
 * local transform is asked for.
 */
#include "engine/render/skinned_model.h"

#include <algorithm>
#include <functional>

#include "engine/render/animation_player.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace zarvo {

Skeleton3D::~Skeleton3D() {
    // Writes null into the shared cell, so that holders of the handle see the node is gone instead
    // of following a dangling pointer.
    if (link_) *link_ = nullptr;
}

std::shared_ptr<Skeleton3D*> Skeleton3D::link() {
    // Made on the first call and reused after it, so the destructor's single write reaches every
    // holder.
    if (!link_) link_ = std::make_shared<Skeleton3D*>(this);
    return link_;
}

Transform BoneAttachment3D::local_transform() const {
    const auto* sk = dynamic_cast<const Skeleton3D*>(parent());
    if (!sk) return Node3D::local_transform();
    // The cached index is used only while the skeleton, the wanted name and the name at that index
    // all still match. The last test catches bones replaced inside the same Skeleton object. A
    // name that isn't found leaves −1, which valid() rejects, so the search is repeated on each
    // call until the bone appears.
    if (looked_in_ != &sk->skeleton || looked_up_ != bone_name || !sk->skeleton.valid(bone_) ||
        sk->skeleton.bone_name(bone_) != bone_name) {
        bone_ = sk->skeleton.find_bone(bone_name);
        looked_up_ = bone_name;
        looked_in_ = &sk->skeleton;
    }
    return bone_ >= 0 ? sk->skeleton.global_pose(bone_) : Node3D::local_transform();
}

ModelScene::ModelScene(std::shared_ptr<const ModelData> model) : model_(std::move(model)) {
    // With an empty model in place of null, model_ can be dereferenced everywhere below, and an
    // instance is just its root.
    if (!model_) model_ = std::make_shared<ModelData>();
    std::vector<std::shared_ptr<Texture>> textures;
    // An empty image still takes a slot, as null, because materials address textures by image
    // index: with the second of three images empty, index 2 must still find the third.
    for (const Image& img : model_->images)
        textures.push_back(img.empty() ? nullptr : Texture::from_image(img));
    std::vector<std::shared_ptr<Material>> materials;
    for (const ModelMaterial& src : model_->materials) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo = src.albedo;
        if (src.albedo_image >= 0 && src.albedo_image < static_cast<int>(textures.size()))
            m->albedo_texture = textures[src.albedo_image];
        m->roughness = src.roughness;
        m->emission = src.emission;
        m->double_sided = src.double_sided;
        if (src.blend) {
            m->blend = BlendMode::ALPHA;
            // Without depth writes, a blended surface drawn early can't hide something behind it
            // that is drawn later.
            m->depth_write = false;
        }
        materials.push_back(std::move(m));
    }
    for (const ModelMesh& src : model_->meshes) {
        // Copied because the model is const; materials are set on the copies only.
        std::vector<MeshSurface> surfaces = src.surfaces;
        for (size_t i = 0; i < surfaces.size(); ++i) {
            // The material list may be shorter than the surface list; a surface without a valid
            // index keeps the material it came with.
            const int mi = i < src.surface_materials.size() ? src.surface_materials[i] : -1;
            if (mi >= 0 && mi < static_cast<int>(materials.size())) surfaces[i].material = materials[mi];
        }
        meshes_.push_back(std::make_shared<Mesh>(std::move(surfaces)));
    }
}

std::shared_ptr<Mesh> ModelScene::mesh(int index) const {
    return index >= 0 && index < static_cast<int>(meshes_.size()) ? meshes_[index] : nullptr;
}

std::unique_ptr<Node3D> ModelScene::instantiate(const std::string& root_name) const {
    const ModelData& m = *model_;
    auto root = std::make_unique<Node3D>(root_name);
    // Which skin and bone each joint node belongs to (the first skin that lists it).
    std::vector<std::pair<int, int>> joint_of(m.nodes.size(), {-1, -1});
    for (size_t s = 0; s < m.skins.size(); ++s)
        for (size_t j = 0; j < m.skins[s].joints.size(); ++j) {
            const int n = m.skins[s].joints[j];
            if (joint_of[n].first < 0) joint_of[n] = {static_cast<int>(s), static_cast<int>(j)};
        }
    std::vector<Skeleton3D*> skeletons(m.skins.size(), nullptr);
    std::vector<int> places(m.skins.size());
    // Each place is compared with the index of a node as it is built; −1 stands for the instance's
    // root.
    for (size_t s = 0; s < m.skins.size(); ++s) places[s] = m.skeleton_parent(static_cast<int>(s));
    auto add_skeletons_at = [&](int place, Node* parent) {
        for (size_t s = 0; s < m.skins.size(); ++s) {
            // A skin without joints gets no skeleton, and its null entry is tested before each
            // later use.
            if (places[s] != place || m.skins[s].joints.empty()) continue;
            auto sk = std::make_unique<Skeleton3D>(s == 0 ? "Skeleton" : "Skeleton" + std::to_string(s));
            sk->skeleton = m.make_skeleton(static_cast<int>(s));
            skeletons[s] = parent->add_child(std::move(sk));
        }
    };
    std::vector<MeshInstance3D*> mesh_nodes(m.nodes.size(), nullptr);
    std::function<void(int, Node*, int)> build = [&](int index, Node* parent, int depth) {
        // Bounds the recursion if child lists loop back on themselves; nodes deeper than 256
        // levels are left out.
        if (depth > 256) return;
        const ModelNode& src = m.nodes[index];
        const auto [skin, bone] = joint_of[index];
        if (skin >= 0) {
            // A joint is a bone, not a node; its other children follow it through an attachment.
            for (int c : src.children) {
                // This child is a bone of the same skeleton already, so no node is made for it;
                // the descent goes on only to find non-joint nodes below it.
                if (joint_of[c].first == skin) {
                    build(c, parent, depth + 1);
                    continue;
                }
                if (!skeletons[skin]) continue;
                auto att = std::make_unique<BoneAttachment3D>(src.name, src.name);
                build(c, skeletons[skin]->add_child(std::move(att)), depth + 1);
            }
            return;
        }
        std::unique_ptr<Node3D> node;
        if (src.mesh >= 0) {
            auto mi = std::make_unique<MeshInstance3D>(src.name);
            mi->mesh = mesh(src.mesh);
            const auto& weights = m.meshes[src.mesh].morph_weights;
            for (size_t w = 0; w < weights.size(); ++w) mi->set_morph_weight(static_cast<int>(w), weights[w]);
            mesh_nodes[index] = mi.get();
            node = std::move(mi);
        } else {
            node = std::make_unique<Node3D>(src.name);
        }
        node->position = src.position;
        node->rotation = src.rotation;
        node->scale = src.scale;
        Node3D* added = parent->add_child(std::move(node));
        // Must come before the children: a joint among them hangs its attachments on this
        // skeleton, and without it those subtrees are skipped.
        add_skeletons_at(index, added);
        for (int c : src.children) build(c, added, depth + 1);
    };
    add_skeletons_at(-1, root.get());
    for (int r : m.roots) build(r, root.get(), 0);
    // Skins are bound after the whole descent, because a mesh node can be reached before the
    // skeleton it uses exists.
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const int skin = m.nodes[i].skin;
        if (!mesh_nodes[i] || skin < 0 || !skeletons[skin]) continue;
        const ModelSkin& s = m.skins[skin];
        mesh_nodes[i]->set_skin(skeletons[skin], s.slots, s.inverse_binds);
    }
    // Clips alone are not enough: without a skeleton for skin 0 no player is added.
    if (!m.clips.empty() && !skeletons.empty() && skeletons[0]) {
        auto player = std::make_unique<AnimationPlayer>();
        player->bind(model_, skeletons[0]);
        root->add_child(std::move(player));
    }
    return root;
}

}  // namespace zarvo
