/*
 * Opens an SDL window with an OpenGL context and answers questions about its size, driver and
 * abilities. Window::open() sets the context attributes, creates window and context, makes the
 * context current and then checks its version before it fills in the shader header and float
 * target support. CanvasMapping::fit() turns a surface size into the scale and margins of the
 * design canvas, once for window points and once for framebuffer pixels.
 */
#include "engine/core/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace zarvo {

// The smaller ratio wins, so the canvas fits both ways. A 1600 x 720 surface gives ratios 1.25 and
// 1, hence scale 1 and an offset of (160, 0).
CanvasMapping CanvasMapping::fit(float surface_width, float surface_height) {
    CanvasMapping m;
    // An empty surface keeps scale 1 and no offset, so to_canvas() does not divide by zero.
    if (surface_width <= 0 || surface_height <= 0) return m;
    m.scale = std::min(surface_width / CANVAS_WIDTH, surface_height / CANVAS_HEIGHT);
    m.offset = {(surface_width - CANVAS_WIDTH * m.scale) * 0.5f,
                (surface_height - CANVAS_HEIGHT * m.scale) * 0.5f};
    return m;
}

namespace {
bool video_up() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string* error) {
    // Builds the message from SDL's last error, so it has to be called before another SDL call can
    // replace that text.
    auto fail = [error](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return std::unique_ptr<Window>();
    };
    if (!video_up() && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");

    // From here on a failed return destroys this object, whose destructor releases whichever of
    // the context and window were made.
    std::unique_ptr<Window> w(new Window());
    w->gles_ = config.gles;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        w->gles_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, w->gles_ ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, config.width), std::max(1, config.height), flags);
    if (!w->window_) return fail("window");
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail("OpenGL context");
    SDL_GL_MakeCurrent(w->window_, w->context_);

    // epoxy needs a current context for this. It returns ten times the major version plus the
    // minor, so 3.3 is 33.
    const int version = epoxy_gl_version();
    if (w->gles_ ? version < 30 : version < 33) {
        // No SDL call failed here, so the message is written directly instead of through fail().
        if (error)
            *error =
                "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " is too old";
        return nullptr;
    }
    w->glsl_header_ =
        w->gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    // Desktop GL 3.3 can render to float colour buffers by itself; on ES 3.0 it depends on an
    // extension.
    w->float_targets_ = !w->gles_ || epoxy_has_gl_extension("GL_EXT_color_buffer_half_float") ||
                        epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    w->set_vsync(config.vsync);
    return w;
}

Window::~Window() {
    // The context goes before the window it was created for.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}
int Window::pixel_width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}
int Window::pixel_height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

CanvasMapping Window::canvas_mapping() const {
    return CanvasMapping::fit(float(width()), float(height()));
}
CanvasMapping Window::pixel_canvas_mapping() const {
    return CanvasMapping::fit(float(pixel_width()), float(pixel_height()));
}

std::string Window::gl_version() const {
    const auto* s = glGetString(GL_VERSION);
    return s ? reinterpret_cast<const char*>(s) : "";
}
std::string Window::gl_renderer() const {
    const auto* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool Window::is_software() const {
    const std::string r = gl_renderer();
    // Searched as substrings, because the renderer string usually carries more, such as version
    // details after the name.
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"}) {
        if (r.find(name) != std::string::npos) return true;
    }
    return false;
}

void Window::set_vsync(bool on) {
    // Adaptive vsync first where the driver has it, then plain.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::set_title(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace zarvo
