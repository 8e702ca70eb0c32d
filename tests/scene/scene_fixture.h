#pragma once
// Helpers for the scene's tests: a set-up Match and a Field built over the packaged
// folder of the build (assets/shaders and the generated images).
#include <memory>
#include <string>

#include "engine/core/platform.h"
#include "figures/figure_builder.h"
#include "figures/figure_materials.h"
#include "figures/strips.h"
#include "scene/field.h"
#include "simulation/match.h"

namespace scene_test {

using namespace zarvo;

// The figure builder and the lettering pen read the packaged models, letters and shaders
// of the build folder, as the game's root points them there.
inline const bool FIGURE_ASSETS_READY = [] {
    FigureBuilder::set_asset_root(ZARVO_PACKED_DIR);
    Strips::set_asset_root(ZARVO_PACKED_DIR);
    FigureMaterials::set_folder(std::string(ZARVO_PACKED_DIR) + "/assets/shaders");
    return true;
}();

inline Match match(int n, bool rainy = false) {
    Match m;
    m.setup(n, 180, 2, false, 0, false, 7);
    m.rainy = rainy;
    return m;
}

// A Field whose failures are collected instead of printed.
inline std::unique_ptr<Field> field(const Platform& platform, int quality = Field::HIGH, bool mobile = false) {
    auto f = std::make_unique<Field>(platform, ZARVO_PACKED_DIR);
    f->quality = quality;
    f->mobile_match = mobile;
    f->log = [](const std::string&) {};
    return f;
}

// Nodes of `root`'s subtree (itself included) that are a T and pass `keep`.
template <class T, class F>
int count_nodes(Node* root, F keep) {
    int c = 0;
    if (auto* t = dynamic_cast<T*>(root); t && keep(*t)) ++c;
    for (size_t i = 0; i < root->child_count(); ++i) c += count_nodes<T>(root->child(i), keep);
    return c;
}

}  // namespace scene_test
