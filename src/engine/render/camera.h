#pragma once
// The camera and its environment (background, ambient light, fog, tone mapping).
#include <cstdint>
#include <memory>
#include <string>

#include "base/math3d.h"
#include "engine/render/node3d.h"

namespace zarvo {

enum class ToneMap { LINEAR, ACES };

struct Environment {
    Color background{0, 0, 0, 1};
    Color ambient{0, 0, 0, 1};
    float ambient_energy = 1.0f;
    bool fog_enabled = false;
    Color fog_color{0.5f, 0.6f, 0.7f, 1};
    float fog_density = 0.01f;    // per metre: a surface d metres away keeps e^(−density·d) of its colour
    float fog_sky_affect = 1.0f;  // how far the background turns to the fog colour, 0..1
    ToneMap tonemap = ToneMap::LINEAR;
    float exposure = 1.0f;
};

// Looks along its own −z. The scene is drawn through the current camera of the tree.
class Camera3D : public Node3D {
  public:
    explicit Camera3D(std::string name = "Camera") : Node3D(std::move(name)) {}

    float fov = 70.0f;  // vertical field of view, degrees
    float near = 0.05f;
    float far = 230.0f;
    uint32_t cull_mask = 0xffffffffu;
    std::shared_ptr<Environment> environment;

    // Makes this the one current camera of its tree (any other camera stops being current).
    void make_current();
    bool current() const { return current_; }
    void clear_current() { current_ = false; }

    // The viewport the renderer last drew through this camera (the design canvas until then).
    int viewport_width = 1280, viewport_height = 720;

    Mat4 projection() const;
    Mat4 view() const { return Mat4::from(global_inverse()); }
    // Where a global point lands on the 1280 × 720 design canvas (fitted into the viewport).
    Vec2f project_to_canvas(Vec3 point) const;
    // Whether a global point lies behind the camera's plane.
    bool is_behind(Vec3 point) const;

  private:
    bool current_ = false;
};

}  // namespace zarvo
