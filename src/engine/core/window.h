#pragma once
// The game's one window with its OpenGL context: 3.3 core on the desktop, ES 3.0 on
// mobile. With SDL_VIDEODRIVER=offscreen it renders without any display (EGL).
//
// The interface is laid out on a design canvas of 1280 x 720 units, origin top left.
// The canvas is stretched to the window keeping its shape: scaled uniformly to the
// largest size that fits and centred, the margins left to the 3D view.
#include <memory>
#include <string>

#include "engine/core/input.h"

struct SDL_Window;

namespace zarvo {

constexpr float CANVAS_WIDTH = 1280.0f;
constexpr float CANVAS_HEIGHT = 720.0f;

// Where the design canvas lies in a surface of the given size (window points or
// drawable pixels): surface = offset + canvas * scale.
struct CanvasMapping {
    float scale = 1.0f;
    Vec2f offset;

    static CanvasMapping fit(float surface_width, float surface_height);
    Vec2f to_canvas(Vec2f surface) const {
        return {(surface.x - offset.x) / scale, (surface.y - offset.y) / scale};
    }
    Vec2f to_surface(Vec2f canvas) const { return {offset.x + canvas.x * scale, offset.y + canvas.y * scale}; }
};

struct WindowConfig {
    std::string title = "Zarvo FC";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
#if defined(__ANDROID__)
    bool gles = true;  // OpenGL ES 3.0 instead of desktop GL 3.3 core
#else
    bool gles = false;
#endif
};

class Window {
  public:
    // Opens the window and its context; null with `error` filled when that fails.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size of the window in points (what input events use).
    int width() const;
    int height() const;
    // Size of the framebuffer in pixels (what drawing uses).
    int pixel_width() const;
    int pixel_height() const;
    CanvasMapping canvas_mapping() const;        // in window points
    CanvasMapping pixel_canvas_mapping() const;  // in framebuffer pixels

    bool is_gles() const { return gles_; }
    // Whether colour buffers of half floats can be rendered to (HDR targets).
    bool has_float_targets() const { return float_targets_; }
    // First line of every shader: the GLSL version of this context, plus precision on ES.
    const std::string& glsl_header() const { return glsl_header_; }
    std::string gl_version() const;
    std::string gl_renderer() const;
    // Whether the context rasterises on the CPU (Mesa's llvmpipe or softpipe, SwiftShader).
    bool is_software() const;

    void set_vsync(bool on);
    void set_title(const std::string& title);
    void swap();
    SDL_Window* sdl_window() const { return window_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool float_targets_ = false;
    std::string glsl_header_;
};

}  // namespace zarvo
