#pragma once
// Directional lights. A light shines along its own −z.
#include <cstdint>
#include <string>

#include "base/math3d.h"
#include "engine/render/node3d.h"

namespace zarvo {

class DirectionalLight3D : public Node3D {
  public:
    explicit DirectionalLight3D(std::string name = "Light") : Node3D(std::move(name)) {}

    Color color{1, 1, 1, 1};
    float energy = 1.0f;
    float specular = 0.5f;
    uint32_t cull_mask = 0xffffffffu;  // lights (and shadows) only meshes whose layers meet it

    bool shadow_enabled = false;
    int shadow_splits = 1;               // 1 or 2
    float shadow_max_distance = 100.0f;  // metres from the camera
    float shadow_split = 0.25f;          // with two splits: the first ends at this share of the distance
    float shadow_opacity = 1.0f;         // 0 no darkening, 1 full
    float shadow_blur = 1.0f;            // filter radius in shadow-map texels
    float shadow_bias = 0.02f;           // metres

    Vec3 direction() const { return normalized(-global_transform().basis.z); }
};

}  // namespace zarvo
