#pragma once
// An offscreen engine window with the 3D renderer as its scene pass, for pixel probes.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/core/engine.h"
#include "engine/core/frame_capture.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"

namespace render_test {

using namespace zarvo;

constexpr int W = 128, H = 72;

// The forward renderer lights in linear light and writes sRGB: the channel value it writes
// for a linear value, and the linear value of a colour channel as the game writes it.
inline float to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline int srgb8(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    const float e = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    return int(std::lround(e * 255.0f));
}

using Rgb = zarvo_test::Rgb;

class RenderFixture : public zarvo_test::OffscreenTest {
  protected:
    void SetUp() override {
        zarvo_test::ViewOptions v;
        v.width = width;
        v.height = height;
        v.kind = kind;
        v.max_texture_size = max_texture_size;
        v.max_samples = max_samples;  // the GL's own limit, so the multisampled path runs here too
        v.shadow_atlas_size = 1024;   // two splits of 512
        ASSERT_TRUE(open_view(v));
        camera = root->add_child(std::make_unique<Camera3D>());
        camera->environment = env;
        camera->make_current();
    }

    // ZARVO_RENDER_DUMP=folder writes every probed frame there as a PNG, for a look.
    void draw() {
        if (const char* dir = std::getenv("ZARVO_RENDER_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(dir) + "/" + info->test_suite_name() + "_" + info->name() + "_" +
                               std::to_string(frame_++) + ".png";
            for (char& ch : name)
                if (ch == '/' && &ch > name.data() + std::string(dir).size()) ch = '_';
            engine->capture_next_frame(name);
        }
        step();
    }
    // The pixel where a global point lands.
    Rgb at_point(Vec3 p) const {
        const Vec2f c = camera->project_to_canvas(p);
        return at(int(c.x * float(width) / 1280.0f), int(c.y * float(height) / 720.0f));
    }
    int grey_at(Vec3 p) const {
        const Rgb c = at_point(p);
        return (c.r + c.g + c.b) / 3;
    }

    template <class T>
    T* add(std::unique_ptr<T> n, Node* parent = nullptr) {
        return (parent ? parent : root)->add_child(std::move(n));
    }
    MeshInstance3D* add_mesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m, Vec3 at,
                             Node* parent = nullptr) {
        auto n = std::make_unique<MeshInstance3D>();
        n->mesh = std::move(mesh);
        n->material_override = std::move(m);
        n->position = at;
        return add(std::move(n), parent);
    }
    // A shadow-casting sun straight overhead with no highlight, shadows out to `reach`.
    DirectionalLight3D* add_overhead_sun(float reach) {
        auto* sun = add(std::make_unique<DirectionalLight3D>());
        sun->rotation = Quat::axis_angle({1, 0, 0}, -PI / 2);
        sun->specular = 0;
        sun->shadow_enabled = true;
        sun->shadow_max_distance = reach;
        return sun;
    }
    static std::shared_ptr<StandardMaterial> plain(Color c, bool unshaded = false) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo = c;
        m->unshaded = unshaded;
        return m;
    }

    std::shared_ptr<Environment> env = std::make_shared<Environment>();
    Camera3D* camera = nullptr;
    int frame_ = 0;
    int width = W, height = H;  // of the window; a derived fixture may change them in its constructor
    RendererKind kind = RendererKind::FORWARD;
    int max_texture_size = 0;
    int max_samples = 0;

    // Writes the last frame as render_out/<name>.png beside the test program and prints where.
    std::string save_png(const std::string& name) const {
        std::filesystem::create_directories("render_out");
        const std::string path = std::filesystem::absolute("render_out/" + name + ".png").string();
        EXPECT_TRUE(write_png(path, engine->last_frame_pixels())) << path;
        std::printf("picture: %s\n", path.c_str());
        return path;
    }
};

}  // namespace render_test
