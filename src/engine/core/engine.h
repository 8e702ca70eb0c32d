#pragma once
// The running program: window and GL context (none on the room server), the node
// tree, the fixed 60 Hz tick and the frame loop.
//
// One frame, in this order: input events (delivered to the tree), as many fixed ticks
// as the elapsed time asks for (at most the catch-up limit), the per-frame process of
// the tree, then drawing: the 3D pass, the canvas layers, the text fields; a capture
// when one was asked for; the swap; the frees deferred to the end of the frame; the
// frame cap's wait.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/canvas/canvas_renderer.h"
#include "engine/canvas/font.h"
#include "engine/core/frame_capture.h"
#include "engine/core/frame_clock.h"
#include "engine/core/input_state.h"
#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/core/window.h"

namespace zarvo {

struct EngineConfig {
    WindowConfig window;
    bool headless = false;  // no window, no GL, no input: the room server
    int tick_rate = FixedStep::DEFAULT_RATE;
    int max_ticks_per_frame = FixedStep::DEFAULT_MAX_STEPS;
    int frame_cap = 0;       // frames per second, 0 for none
    std::string packed_dir;  // where a packaged font is looked for first
};

// The 3D pass draws into `framebuffer` (0: the window's), `width` x `height` pixels;
// a pass that renders through targets of its own ends by drawing into this one.
struct ScenePass {
    int width = 0;
    int height = 0;
    uint32_t framebuffer = 0;
};

// How the picture reaches the window.
enum class ScaleMode {
    CANVAS_ONLY,  // the 3D view at the window's own size, the canvas scaled over it
    WHOLE_FRAME,  // everything drawn at the design size (1280 x 720), then scaled up
};

class Engine {
  public:
    Engine(Platform& platform, EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // False when the window or its context could not be made; see error().
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    Platform& platform() const { return platform_; }
    SceneTree& tree() { return tree_; }
    Node* root() const { return tree_.root(); }
    Window* window() const { return window_.get(); }
    InputState& input_state() { return input_; }
    FontLibrary& fonts() { return fonts_; }
    // The interface's default font in one of its variations.
    Font font(FontStyle style = FONT_REGULAR) { return fonts_.font(style); }
    // Null on the headless server.
    CanvasRenderer* canvas() const { return canvas_.get(); }
    bool headless() const { return !window_; }

    // Runs frames on the real clock until quit() or the window closes.
    void run();
    // One frame on the real clock (with the frame cap's wait); false once quitting.
    bool iterate();
    // One frame of exactly `dt` seconds, without waiting: for tests and tools.
    void step_frame(double dt);
    void quit() { quitting_ = true; }
    bool quitting() const { return quitting_; }

    FixedStep& clock() { return clock_; }
    int max_ticks_per_frame() const { return clock_.max_steps(); }
    void set_max_ticks_per_frame(int n) { clock_.set_max_steps(n); }
    int frame_cap() const { return pacer_.cap(); }
    void set_frame_cap(int fps) { pacer_.set_cap(fps); }
    // Who sleeps between two frames of iterate(), given the frame cap's wait in µs (it may
    // wake sooner, or sleep longer when it knows nothing is due). By default the engine
    // sleeps the wait itself.
    void set_idle_wait(std::function<void(int64_t usec)> wait) { idle_wait_ = std::move(wait); }
    // Frames drawn (swapped) so far.
    uint64_t frames_drawn() const { return frames_drawn_; }
    int64_t ticks_msec() const { return platform_.ticks_msec(); }
    int64_t ticks_usec() const { return platform_.ticks_usec(); }

    // The 3D pass, drawn before every canvas layer into the cleared framebuffer.
    void set_scene_pass(std::function<void(const ScenePass&)> pass) { scene_pass_ = std::move(pass); }
    void set_scale_mode(ScaleMode mode) { scale_mode_ = mode; }
    ScaleMode scale_mode() const { return scale_mode_; }
    void set_clear_color(float r, float g, float b) { clear_[0] = r, clear_[1] = g, clear_[2] = b; }

    // Saves the next frame, once drawn, as a PNG file (its result in last_capture_ok()).
    void capture_next_frame(const std::string& path) { capture_path_ = path; }
    bool last_capture_ok() const { return capture_ok_; }
    // The picture of the frame drawn last (the front buffer is not readable, so the
    // engine keeps the back buffer of the last frame when asked to).
    void keep_frame_pixels(bool keep) { keep_pixels_ = keep; }
    const Pixels& last_frame_pixels() const { return last_pixels_; }

    // Sends one event as if the platform had delivered it (tests, scripted input).
    void inject(const InputEvent& event);

  private:
    void run_frame(int64_t frame_usec);
    void poll_events();
    void dispatch(const InputEvent& event);
    void draw();
    bool bind_design_target();
    void update_text_input();
    void focus_lost();
    void focus_gained();

    Platform& platform_;
    EngineConfig config_;
    bool ok_ = true;
    std::string error_;
    std::unique_ptr<Window> window_;
    SceneTree tree_;
    FixedStep clock_;
    FramePacer pacer_;
    InputState input_;
    FontLibrary fonts_;
    std::unique_ptr<CanvasRenderer> canvas_;
    struct Internal;
    std::unique_ptr<Internal> in_;
    std::function<void(const ScenePass&)> scene_pass_;
    std::function<void(int64_t)> idle_wait_;
    float clear_[3] = {0, 0, 0};
    ScaleMode scale_mode_ = ScaleMode::CANVAS_ONLY;
    bool quitting_ = false;
    uint64_t frames_drawn_ = 0;
    int64_t last_usec_ = -1;
    std::string capture_path_;
    bool capture_ok_ = false;
    bool keep_pixels_ = false;
    Pixels last_pixels_;
};

}  // namespace zarvo
