/*
 * Owns the main loop: it brings up SDL and the window, then turns elapsed time into fixed ticks,
 * one process step and one drawn picture per frame. iterate() measures the time on the platform's
 * clock and step_frame() is given it, and both go through run_frame(). SDL events and injected
 * ones meet in dispatch(), which updates the input state before the node tree hears of them. A
 * headless engine has no window and skips drawing.
 */
#include "engine/engine.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cmath>

#include "engine/input_sdl.h"

namespace zarvo {

struct Engine::Internal {
    FingerSlots fingers;
    bool sdl_up = false;
};

// A failure leaves ok_ false and the reason in error_ rather than throwing, so the object still
// exists and can be destroyed normally.
Engine::Engine(Platform& platform, EngineConfig config)
    : platform_(platform),
      config_(std::move(config)),
      clock_(config_.tick_rate, config_.max_ticks_per_frame),
      in_(std::make_unique<Internal>()) {
    pacer_.set_cap(config_.frame_cap);
    const Uint32 systems = config_.headless ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_Init(systems) != 0) {
        ok_ = false;
        error_ = std::string("SDL: ") + SDL_GetError();
        return;
    }
    in_->sdl_up = true;
    if (config_.headless) return;
    // Touches are read as touches; the mouse events SDL makes from them are marked.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    window_ = Window::open(config_.window, &error_);
    if (!window_) {
        ok_ = false;
        return;
    }
    // Only an ES context changes the renderer kind, and only on a SystemPlatform; other platforms
    // keep what they report.
    if (auto* sys = dynamic_cast<SystemPlatform*>(&platform_)) {
        if (window_->is_gles()) {
            sys->set_renderer_kind(window_->has_float_targets() ? RendererKind::MOBILE
                                                                : RendererKind::COMPATIBILITY);
        }
    }
}

Engine::~Engine() {
    // Nodes may own GL objects: free the tree while the context is still alive.
    tree_.set_root(nullptr);
    tree_.end_frame();
    window_.reset();
    if (in_->sdl_up) SDL_Quit();
}

void Engine::run() {
    while (iterate()) {
    }
}

bool Engine::iterate() {
    if (quitting_) return false;
    const int64_t now = platform_.ticks_usec();
    // The first frame has no predecessor and counts as zero time, so the clock's starting value
    // does not become a huge step.
    const int64_t frame = last_usec_ < 0 ? 0 : now - last_usec_;
    last_usec_ = now;
    run_frame(frame);
    const int64_t wait = pacer_.wait_usec(platform_.ticks_usec());
    // Rounded up to whole milliseconds, so the frame cap is not exceeded: a wait of 1500
    // microseconds sleeps 2 ms.
    if (wait > 0) SDL_Delay(Uint32((wait + 999) / 1000));
    return !quitting_;
}

void Engine::step_frame(double dt) {
    // NaN, infinite and negative steps become an empty frame. A dt of 0.016 becomes 16000
    // microseconds.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    run_frame(std::llround(dt * 1e6));
}

void Engine::run_frame(int64_t frame_usec) {
    poll_events();
    const int ticks = clock_.advance(frame_usec);
    const double tick_dt = clock_.tick_seconds();
    // A quit stops the remaining ticks, but the frame still goes through process, draw and
    // end_frame.
    for (int i = 0; i < ticks && !quitting_; ++i) tree_.tick(tick_dt);
    tree_.process(double(frame_usec) / 1e6);
    if (window_) draw();
    tree_.end_frame();
}

void Engine::poll_events() {
    if (!in_->sdl_up) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quitting_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // The releases of held keys may go to another window once focus is lost, so
                    // they are all let go here.
                    input_.release_all();
                    tree_.notify(Notification::FOCUS_OUT);
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                input_.release_all();
                tree_.notify(Notification::FOCUS_OUT);
                break;
            default: {
                // Without a window there is no canvas to map positions to, so the event is
                // dropped.
                if (!window_) break;
                InputEvent ev;
                if (translate_event(e, window_->canvas_mapping(), window_->width(), window_->height(),
                                    in_->fingers, ev)) {
                    dispatch(ev);
                }
            }
        }
    }
}

void Engine::inject(const InputEvent& event) {
    dispatch(event);
}

void Engine::dispatch(const InputEvent& event) {
    input_.feed(event);
    // The first press of the back key reaches the tree as a request and not as input. Its repeats
    // and its release take the ordinary path.
    if (event.type == InputType::KEY_DOWN && event.key == KEY_BACK && !event.repeat) {
        tree_.notify(Notification::BACK_REQUEST);
        return;
    }
    tree_.input(event);
}

void Engine::draw() {
    const int w = window_->pixel_width();
    const int h = window_->pixel_height();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // A scissor left on by earlier drawing would limit the clear to its rectangle.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear_[0], clear_[1], clear_[2], 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (scene_pass_) {
        scene_pass_(ScenePass{w, h});
        // The pass may have bound its own targets, so the window's framebuffer and viewport are
        // restored for what follows.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
    }
    // Pixels are read before the swap, since the back buffer's content is undefined after it.
    if (!capture_path_.empty() || keep_pixels_) {
        last_pixels_ = read_framebuffer(w, h);
        if (!capture_path_.empty()) {
            capture_ok_ = write_png(capture_path_, last_pixels_);
            // Cleared whether or not the write succeeded, so one request makes one attempt.
            capture_path_.clear();
        }
        if (!keep_pixels_) last_pixels_ = Pixels{};
    }
    window_->swap();
    ++frames_drawn_;
}

}  // namespace zarvo
