#pragma once
// glTF 2.0 models (binary .glb or text .gltf with embedded buffers) read into plain
// CPU structures: the node hierarchy, meshes with their surfaces and morph targets,
// skins, materials and images. Instancing them into the node tree is the skinned
// model's job; nothing here needs a GL context.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.h"
#include "base/math3d.h"
#include "engine/render/mesh.h"
#include "engine/render/skeleton.h"

namespace zarvo {

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    int mesh = -1;
    int skin = -1;
    Transform local() const { return Transform::from_trs(position, rotation, scale); }
};

struct ModelMaterial {
    std::string name;
    Color albedo;
    int albedo_image = -1;  // index into ModelData::images
    float roughness = 1.0f;
    float metallic = 0.0f;
    Color emission{0, 0, 0, 1};
    bool double_sided = false;
    bool blend = false;  // alpha blending
};

struct ModelMesh {
    std::string name;
    std::vector<MeshSurface> surfaces;
    std::vector<int> surface_materials;  // per surface, −1 for none
    std::vector<std::string> morph_names;
    std::vector<float> morph_weights;  // default weights
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;  // node indices, one bone each, each node once
    // Per joint index the vertices use (the file's joint list): the bone in `joints`, or −1
    // for an entry that names no usable node; and that entry's inverse bind matrix.
    std::vector<int> slots;
    std::vector<Transform> inverse_binds;
};

// One animated property of one node: keyframe times (seconds, non-decreasing) and values
// (xyz for translation and scale, a unit quaternion for rotation). Cubic-spline keys keep
// their values and are played back linearly.
struct ModelChannel {
    enum Path { TRANSLATION, ROTATION, SCALE };
    int node = -1;
    Path path = TRANSLATION;
    bool step = false;
    std::vector<float> times;
    std::vector<Vec4> values;
    // The value at time t (held before the first key and after the last).
    Vec4 sample(float t) const;
};

struct ModelClip {
    std::string name;
    float length = 0;  // the last key time of any channel
    std::vector<ModelChannel> channels;
};

struct ModelData {
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // top-level nodes of the default scene
    std::vector<ModelMesh> meshes;
    std::vector<ModelSkin> skins;
    std::vector<ModelMaterial> materials;
    std::vector<Image> images;
    std::vector<ModelClip> clips;

    int find_node(std::string_view name) const;
    // A node by a path of names from a root ("Armature/Scalp"), or −1.
    int find_path(std::string_view path) const;
    // The skeleton of a skin: one bone per joint in the skin's joint order, parented
    // along the node hierarchy, rest poses from the nodes' local transforms. Root bones
    // are expressed in the space of their parent node (the skeleton's place).
    Skeleton make_skeleton(int skin) const;
    // The node the skeleton of a skin sits under: the parent of its first root joint (−1: the model root).
    int skeleton_parent(int skin) const;
};

struct ModelLoadResult {
    std::shared_ptr<ModelData> model;  // null on failure
    std::string error;
    std::vector<std::string> warnings;
};

// Bytes of a .glb or of a .gltf whose buffers are embedded; external files are never read.
ModelLoadResult load_gltf(const uint8_t* bytes, size_t size);
ModelLoadResult load_gltf_file(const std::string& path);

}  // namespace zarvo
