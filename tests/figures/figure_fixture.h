#pragma once
// The footballer skeleton built from the generated tables, for tests that pose bones
// without loading a model.
#include "engine/render/skeleton.h"
#include "figures/skeleton_table.h"

namespace zarvo {

// `moved` (when 0 or more) gets the rest offset `at` instead of its own.
inline Skeleton footballer_skeleton(int moved = -1, Vec3 at = {}) {
    Skeleton sk;
    for (int b = 0; b < bones::COUNT; ++b) {
        const auto& r = bones::REST[size_t(b)];
        Transform rest;
        rest.origin = b == moved ? at : Vec3{r[0], r[1], r[2]};
        sk.add_bone(std::string(bones::NAMES[size_t(b)]), bones::PARENTS[size_t(b)], rest);
    }
    sk.reset_pose();
    return sk;
}

}  // namespace zarvo
