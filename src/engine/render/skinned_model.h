#pragma once
// Skinned models in the node tree: the skeleton node, nodes that follow a bone, and
// the instancing of a loaded glTF model as a tree of 3D nodes.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gltf_loader.h"
#include "engine/render/node3d.h"
#include "engine/render/skeleton.h"

namespace zarvo {

class Material;

class Skeleton3D : public Node3D {
  public:
    explicit Skeleton3D(std::string name = "Skeleton") : Node3D(std::move(name)) {}
    ~Skeleton3D() override;

    Skeleton skeleton;

    // The shared handle skinned meshes hold; it turns null when this node is destroyed.
    std::shared_ptr<Skeleton3D*> link();
    // A bone's pose in global space.
    Transform bone_global(int bone) const { return global_transform() * skeleton.global_pose(bone); }

  private:
    std::shared_ptr<Skeleton3D*> link_;
};

// A node whose local transform is a bone's global pose, so that it and its children
// follow the bone. It must be a child of the Skeleton3D; elsewhere it stays put.
class BoneAttachment3D : public Node3D {
  public:
    explicit BoneAttachment3D(std::string name = "", std::string bone = "")
        : Node3D(std::move(name)), bone_name(std::move(bone)) {}
    std::string bone_name;
    Transform local_transform() const override;

  private:
    // The bone index found for bone_name in the skeleton last looked at.
    mutable int bone_ = -1;
    mutable std::string looked_up_;
    mutable const Skeleton* looked_in_ = nullptr;
};

// Builds the node tree of a model: one Node3D per glTF node (MeshInstance3D where it
// has a mesh) with the glTF names. The joints of each skin become the bones of a
// Skeleton3D named "Skeleton" under the joints' parent node; a non-joint child of a
// joint goes under a bone attachment that follows it. Skinned meshes keep their place
// and are bound to the skeleton. A model with clips gets an AnimationPlayer named
// "AnimationPlayer" under the root, bound to the first skin's skeleton. Meshes, and the materials made from
// the model's own, are shared between instances of the same ModelData.
class ModelScene {
  public:
    explicit ModelScene(std::shared_ptr<const ModelData> model);
    const ModelData& data() const { return *model_; }
    const std::shared_ptr<const ModelData>& model() const { return model_; }
    // A new instance; its root is a Node3D named `root_name`.
    std::unique_ptr<Node3D> instantiate(const std::string& root_name = "Model") const;
    // The shared mesh of a glTF mesh index.
    std::shared_ptr<Mesh> mesh(int index) const;

  private:
    std::shared_ptr<const ModelData> model_;
    std::vector<std::shared_ptr<Mesh>> meshes_;
};

}  // namespace zarvo
