/*
 * Turns a loaded model into one whose bones can be addressed by fixed index, or into an error
 * text. Joints are matched to the bone table by name, the vertex slots are renumbered with them,
 * and a skeleton built from the result is then compared with the table. The loader passes a model
 * on only after all of this succeeds.
 */
#include "figures/bone_layout.h"

#include <algorithm>

namespace zarvo {

namespace {

std::string quoted(std::string_view s) { return "`" + std::string(s) + "`"; }

}  // namespace

std::string check_bones(const Skeleton& sk) {
    if (sk.bone_count() != bones::COUNT)
        return "the skeleton has " + std::to_string(sk.bone_count()) + " bones, not 47";
    for (int i = 0; i < bones::COUNT; ++i) {
        if (sk.bone_name(i) != bones::NAMES[i])
            return "bone " + std::to_string(i) + " is " + quoted(sk.bone_name(i)) + ", not " +
                   quoted(bones::NAMES[i]);
        if (sk.bone_parent(i) != bones::PARENTS[i]) {
            // A root has a negative parent, which must not be used as an index into the names.
            const std::string want = bones::PARENTS[i] < 0 ? "no parent" : quoted(bones::NAMES[bones::PARENTS[i]]);
            return "bone " + quoted(bones::NAMES[i]) + " must hang from " + want;
        }
    }
    return "";
}

std::string order_joints(ModelData& model) {
    if (model.skins.empty()) return "the model has no skeleton";
    for (ModelSkin& skin : model.skins) {
        std::vector<int> joints(bones::COUNT, -1);
        for (int i = 0; i < bones::COUNT; ++i) {
            for (int node : skin.joints)
                if (model.nodes[node].name == bones::NAMES[i]) joints[i] = node;
            if (joints[i] < 0)
                return "bone " + std::to_string(i) + " " + quoted(bones::NAMES[i]) + " is missing";
        }
        // All table names were found above, so a differing count here means surplus joints.
        if (skin.joints.size() != joints.size())
            return "the skeleton has " + std::to_string(skin.joints.size()) + " bones, not 47";
        // slots name bones by their place in `joints`: move them along with the joints.
        std::vector<int> moved(skin.joints.size(), -1);
        // Maps an old place to the new one: a joint listed at 5 whose name is table entry 2 gives
        // moved[5] = 2.
        for (size_t old = 0; old < skin.joints.size(); ++old)
            moved[old] = static_cast<int>(std::find(joints.begin(), joints.end(), skin.joints[old]) - joints.begin());
        for (int& s : skin.slots)
            if (s >= 0 && s < static_cast<int>(moved.size())) s = moved[s];
        // Replaced only after the remap, which still reads the old order.
        skin.joints = joints;
    }
    // Matching by name says nothing about the hierarchy, so the parents are tested on the built
    // skeleton.
    for (size_t s = 0; s < model.skins.size(); ++s) {
        const std::string why = check_bones(model.make_skeleton(static_cast<int>(s)));
        if (!why.empty()) return why;
    }
    return "";
}

FigureModel load_figure_model(const std::string& path) {
    ModelLoadResult r = load_gltf_file(path);
    if (!r.model) return {nullptr, path + ": " + r.error};
    const std::string why = order_joints(*r.model);
    if (!why.empty()) return {nullptr, path + ": " + why};
    return {std::move(r.model), ""};
}

}  // namespace zarvo
