#pragma once
// One offscreen engine window with the 3D renderer as its scene pass: what the render
// tests and the drawing benchmarks draw into. `OffscreenView` is plain, for benchmarks;
// `OffscreenTest` is the same view as a GoogleTest fixture that fails on GL errors.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/frame_capture.h"
#include "engine/core/platform.h"
#include "engine/render/renderer3d.h"
#include "gl_test_env.h"

namespace zarvo_test {

using namespace zarvo;

struct Rgb {
    int r, g, b;
    int min() const { return std::min(r, std::min(g, b)); }
    int max() const { return std::max(r, std::max(g, b)); }
};

// What to open: the window's size and context, and the renderer on it.
struct ViewOptions {
    int width = 1280, height = 720;
    bool gles = false;       // a GLES 3.0 context instead of desktop GL 3.3
    bool resizable = false;
    bool renderer = true;              // false: the test makes its own with make_renderer
    std::optional<RendererKind> kind;  // the platform's own when empty
    bool keep_pixels = true;           // keep each frame's pixels for probes
    // Renderer options in place of what the window gives (0 for the limits: the GL's own).
    std::optional<int> shadow_atlas_size, max_texture_size, max_samples;
};

class OffscreenView {
  public:
    OffscreenView() = default;
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;
    ~OffscreenView() { close(); }

    // Opens the window and the renderer, with an empty root node. False when no GL
    // context can be had; `error()` says why.
    bool open(const ViewOptions& o = {}) {
        options_ = o;
        EngineConfig c;
        c.window.width = o.width;
        c.window.height = o.height;
        c.window.vsync = false;
        c.window.resizable = o.resizable;
        c.window.gles = o.gles;
        engine = std::make_unique<Engine>(platform, c);
        if (!engine->ok()) return false;
        if (o.renderer) make_renderer(o.kind.value_or(platform.renderer_kind()));
        root = engine->tree().set_root(std::make_unique<Node>("root"));
        engine->set_scene_pass([this](const ScenePass& p) {
            if (renderer) renderer->render(engine->root(), p.width, p.height);
        });
        engine->keep_frame_pixels(o.keep_pixels);
        return true;
    }
    std::string error() const { return engine ? engine->error() : "not opened"; }

    // A fresh renderer of `kind` on the open window, in place of the current one.
    void make_renderer(RendererKind kind) {
        RendererOptions r = renderer_options(*engine->window(), kind);
        if (options_.shadow_atlas_size) r.viewport.shadow_atlas_size = *options_.shadow_atlas_size;
        if (options_.max_texture_size) r.max_texture_size = *options_.max_texture_size;
        if (options_.max_samples) r.max_samples = *options_.max_samples;
        renderer = std::make_unique<Renderer3D>(r);
    }

    // Frees the scene while the context is still current, then the renderer.
    void close() {
        if (engine) engine->tree().set_root(std::make_unique<Node>("empty"));
        root = nullptr;
        renderer.reset();
    }

    // One frame of `dt` seconds, written to `png` when given. Returns the number of GL
    // errors the frame left behind (each also goes to `on_gl_error`).
    int step(double dt = 1.0 / 60, const std::string& png = "") {
        if (!png.empty()) engine->capture_next_frame(png);
        engine->step_frame(dt);
        int errors = 0;
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            ++errors;
            if (on_gl_error) on_gl_error(e);
        }
        return errors;
    }

    // The last frame's pixel, clamped to the window.
    Rgb at(int x, int y) const {
        x = std::clamp(x, 0, options_.width - 1);
        y = std::clamp(y, 0, options_.height - 1);
        const uint32_t p = engine->last_frame_pixels().at(x, y);
        return {int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255)};
    }

    // `<folder>/<name>.png` under the build folder `root_dir`, the folder made.
    static std::string png_path(const std::string& root_dir, const std::string& folder, const std::string& name) {
        const std::string dir = root_dir + "/" + folder;
        std::filesystem::create_directories(dir);
        return dir + "/" + name + ".png";
    }

    SystemPlatform platform;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer3D> renderer;
    Node* root = nullptr;
    std::function<void(GLenum)> on_gl_error;

  private:
    ViewOptions options_;
};

// The view as a test fixture: `open_view` in SetUp, the scene freed in TearDown, and a
// frame that leaves a GL error behind fails the test even where the picture looks right.
class OffscreenTest : public ::testing::Test, protected OffscreenView {
  protected:
    // ASSERT_TRUE(open_view(...)) in SetUp.
    ::testing::AssertionResult open_view(const ViewOptions& o = {}) {
        on_gl_error = [](GLenum e) { ADD_FAILURE() << "GL error 0x" << std::hex << e; };
        if (!open(o)) return ::testing::AssertionFailure() << error();
        return ::testing::AssertionSuccess();
    }
    void TearDown() override { close(); }
};

}  // namespace zarvo_test
