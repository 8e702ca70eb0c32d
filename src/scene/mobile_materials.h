#pragma once
// The compact profile's three light shaders and the start-up shader warm-up.
//
// The world shader `turf_mobile` draws every static surface, told apart by
// "surface_kind": 0 plain box, 1 warm-up, 2 crowd artwork, 3 sponsor boards, 4 ball,
// 5 emissive, 6 nameplate; a material without a kind (the shader's default, −1) is the
// lawn. The kit shader `kit_mobile` draws every part of a footballer by "role": 0 plain
// parts, 4 shirt, 5 shorts, 6 socks, 7 skin, 8 hair cap, 9 eyes, 10 far body. The effects
// shader `effects_mobile` draws by "effect": 0 goal net, 1 contact shadow, 2 rain.
//
// The warm-up draws each shader once in the ways a match draws it (plain, instanced
// without and with per-instance colours and custom data, skinned), one step a frame, and
// loads the compact footballer model into the paced loader's retained map.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/color.h"
#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/retained_scenes.h"

namespace zarvo {

class MobileMaterials {
  public:
    static constexpr std::array<std::string_view, 3> LABELS = {
        "Preparando la cancha", "Preparando la lluvia y las redes", "Preparando los uniformes"};
    // The lawn's kind: the world shader's default, which no caller sets.
    static constexpr int LAWN_KIND = -1;

    // `packed_dir` holds assets/ (the shaders under assets/shaders, the models).
    explicit MobileMaterials(std::string packed_dir, std::shared_ptr<ShaderLibrary> shaders = nullptr);

    // A new material of the world shader with "surface_kind" = kind and "color" = paint;
    // the nameplate's (kind 6) blends, so that only its letters cover what stands behind.
    std::shared_ptr<ShaderMaterial> world(int kind, Color paint = {1, 1, 1, 1}) const;
    // A new material of the world shader with no kind set: the compact lawn.
    std::shared_ptr<ShaderMaterial> lawn() const;
    // A new material of the kit shader with "role" = role.
    std::shared_ptr<ShaderMaterial> actor(int role) const;
    // A new material of the effects shader with "effect" = kind.
    std::shared_ptr<ShaderMaterial> effect(int kind) const;
    const std::shared_ptr<ShaderLibrary>& shaders() const { return shaders_; }

    // Starts the warm-up under `parent`: its own camera (made current) with a tiny hidden
    // preview quad; `cache` is the loader's retained map (a map of its own when null) and
    // `path` the compact model's packaged path ("" for none). `clock_ms` is the monotonic clock.
    void begin(Node* parent, RetainedScenes* cache, std::string path, std::function<int64_t()> clock_ms);
    // One warm-up step a frame: false after steps 0, 1 and 2, true on the fourth call, which
    // frees the camera and prints "ZarvoGraphics: startup_programs_ms=<ms>". Later calls do
    // nothing and answer true.
    bool draw_next();
    // The caption for the step shown (step 0's while none has been drawn).
    std::string_view label() const;

    int step = -1;
    int64_t started = 0;
    RetainedScenes* retained = nullptr;
    std::string player_path;
    Camera3D* camera = nullptr;
    MeshInstance3D* preview = nullptr;
    // Where the console line goes (stdout by default).
    std::function<void(const std::string&)> console;

  private:
    std::string packed_dir_;
    std::shared_ptr<ShaderLibrary> shaders_;
    std::function<int64_t()> clock_ms_;
    RetainedScenes own_cache_;
    bool done_ = false;
};

}  // namespace zarvo
