#pragma once
// The footballer skeleton as the figure code addresses it: bones by fixed index (the
// tables of figures/skeleton_table.h, generated from tools/figures/skeleton.txt) and the
// check that a loaded model really has that skeleton. The check runs in every build: a
// model with a wrong skeleton would otherwise be posed bone by bone into nonsense.
#include <memory>
#include <string>

#include "engine/render/gltf_loader.h"
#include "engine/render/skeleton.h"
#include "figures/skeleton_table.h"

namespace zarvo {

// "" when `sk` has the 47 bones, each name at its index and hanging from its parent;
// otherwise a message naming the first wrong bone.
std::string check_bones(const Skeleton& sk);

// Puts the joints of every skin of `model` into the skeleton's index order, matching them
// by name (an exporter lists joints in an order of its own); the vertices keep their
// bindings. Returns "" or, refusing the model, a message naming the first wrong bone.
std::string order_joints(ModelData& model);

struct FigureModel {
    std::shared_ptr<ModelData> model;  // null when refused
    std::string error;
};

// Loads a packaged figure model (a GLB, whatever the file name says) and orders and
// checks its skeleton; a model that fails is refused with the reason.
FigureModel load_figure_model(const std::string& path);

}  // namespace zarvo
