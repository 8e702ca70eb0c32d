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
#include "gl_test_env.h"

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

struct Rgb {
    int r, g, b;
};

class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineConfig c;
        c.window.width = width;
        c.window.height = height;
        c.window.vsync = false;
        c.window.resizable = false;
        engine = std::make_unique<Engine>(platform, c);
        ASSERT_TRUE(engine->ok()) << engine->error();
        RendererOptions o = renderer_options(*engine->window(), kind);
        o.max_texture_size = max_texture_size;
        o.max_samples = max_samples;  // the GL's own limit, so the multisampled path runs here too
        o.viewport.shadow_atlas_size = 1024;  // two splits of 512
        renderer = std::make_unique<Renderer3D>(o);
        root = engine->tree().set_root(std::make_unique<Node>("root"));
        engine->set_scene_pass(
            [this](const ScenePass& p) { renderer->render(engine->root(), p.width, p.height); });
        engine->keep_frame_pixels(true);
        camera = root->add_child(std::make_unique<Camera3D>());
        camera->environment = env;
        camera->make_current();
    }
    void TearDown() override {
        if (engine) engine->tree().set_root(std::make_unique<Node>("empty"));
        renderer.reset();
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
        engine->step_frame(1.0 / 60);
        // A frame that leaves a GL error behind did something wrong even where the picture looks right.
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
            ADD_FAILURE() << "GL error 0x" << std::hex << e;
    }
    Rgb at(int x, int y) const {
        const uint32_t p = engine->last_frame_pixels().at(x, y);
        return {int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255)};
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
    static std::shared_ptr<StandardMaterial> plain(Color c, bool unshaded = false) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo = c;
        m->unshaded = unshaded;
        return m;
    }

    SystemPlatform platform;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer3D> renderer;
    std::shared_ptr<Environment> env = std::make_shared<Environment>();
    Node* root = nullptr;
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
