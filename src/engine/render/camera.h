#pragma once
// The camera and its environment (background, ambient light, fog, tone mapping).
#include <cstdint>
#include <memory>
#include <string>

#include "base/math3d.h"
#include "engine/render/node3d.h"

namespace zarvo {

enum class ToneMap { LINEAR, ACES };

// The camera's picture settings. Tone mapping and exposure hold for every renderer; the
// colour adjustment and glow for the forward and mobile renderers; ambient occlusion for
// the forward renderer only (the compatibility renderer draws none of the effects).
struct Environment {
    Color background{0, 0, 0, 1};
    Color ambient{0, 0, 0, 1};
    float ambient_energy = 1.0f;
    bool fog_enabled = false;
    Color fog_color{0.5f, 0.6f, 0.7f, 1};
    float fog_density = 0.01f;    // per metre: a surface d metres away keeps e^(−density·d) of its colour
    float fog_sky_affect = 1.0f;  // how far the background turns to the fog colour, 0..1
    ToneMap tonemap = ToneMap::LINEAR;
    float exposure = 1.0f;  // the scene's light is multiplied by it before the tone map

    // Colour adjustment, after the tone map: 1 leaves the picture as it is.
    bool adjustment_enabled = false;
    float saturation = 1.0f;  // 0 grey, above 1 more colourful
    float contrast = 1.0f;    // around mid-grey

    // Glow: light above 1.0 (the tone map's white) bleeds into its surroundings.
    bool glow_enabled = false;
    float glow_intensity = 0.8f;  // share of the blurred bright light added back

    // Screen-space ambient occlusion, from the depth of opaque surfaces.
    bool ssao_enabled = false;
    float ssao_radius = 1.0f;       // metres around a point that may shade it
    float ssao_intensity = 2.0f;    // exponent of the unoccluded share: higher is darker
    float ssao_detail = 0.5f;       // 0 smooth (blurred), 1 the raw per-pixel result
    float ssao_light_affect = 0.0f; // how much it also darkens direct light (0: ambient only)
};

// Depth of field for a camera (forward renderer only): surfaces beyond a distance blur.
struct CameraLens {
    bool far_enabled = false;     // switched per frame by the scene
    float far_distance = 10.0f;   // metres in front of the camera where blurring starts
    float far_transition = 5.0f;  // metres over which it grows to its full amount
    float amount = 0.1f;          // full blur radius as a share of a quarter of the picture height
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
    std::shared_ptr<CameraLens> lens;  // null: no depth of field
    // An orthographic camera shows `size` metres from the bottom to the top of the
    // picture and ignores `fov`.
    bool orthographic = false;
    float size = 2.0f;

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
