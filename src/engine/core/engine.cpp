#include "engine/core/engine.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/input_sdl.h"
#include "engine/canvas/text_field.h"

namespace zarvo {

struct Engine::Internal {
    FingerSlots fingers;
    bool sdl_up = false;
    // The design-size target of ScaleMode::WHOLE_FRAME, made on first use.
    GLuint fbo = 0, color = 0, depth = 0;
    bool fbo_failed = false;
    bool focused = true;
};

void Engine::focus_lost() {
    // Minimising also takes the focus, and Android sends its own notice: one is enough.
    if (!in_->focused) return;
    in_->focused = false;
    input_.release_all();
    tree_.notify(Notification::FOCUS_OUT);
}

void Engine::focus_gained() {
    if (in_->focused) return;
    in_->focused = true;
    tree_.notify(Notification::FOCUS_IN);
}

Engine::Engine(Platform& platform, EngineConfig config)
    : platform_(platform),
      config_(std::move(config)),
      clock_(config_.tick_rate, config_.max_ticks_per_frame),
      in_(std::make_unique<Internal>()) {
    pacer_.set_cap(config_.frame_cap);
    // Headless there is nothing for SDL to do: no window, no input, and frames that wake
    // only for the tick (the room server) have no events to pump.
    if (config_.headless) return;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ok_ = false;
        error_ = std::string("SDL: ") + SDL_GetError();
        return;
    }
    in_->sdl_up = true;
    // Touches are read as touches; the mouse events SDL makes from them are marked.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    window_ = Window::open(config_.window, &error_);
    if (!window_) {
        ok_ = false;
        return;
    }
    fonts_.load_default(config_.packed_dir);  // without a font, text draws nothing
    canvas_ = std::make_unique<CanvasRenderer>(window_->glsl_header(), &fonts_);
    if (!canvas_->ok()) {
        ok_ = false;
        error_ = canvas_->error();
        canvas_.reset();
        return;
    }
    if (auto* sys = dynamic_cast<SystemPlatform*>(&platform_)) {
        sys->set_software_gl(window_->is_software());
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
    scene_pass_ = nullptr;  // it may hold GL objects of its own
    canvas_.reset();
    if (window_ && in_->fbo) {
        glDeleteFramebuffers(1, &in_->fbo);
        glDeleteRenderbuffers(1, &in_->color);
        glDeleteRenderbuffers(1, &in_->depth);
    }
    window_.reset();
    input_.close();
    if (in_->sdl_up) SDL_Quit();
}

void Engine::run() {
    while (iterate()) {
    }
}

bool Engine::iterate() {
    if (quitting_) return false;
    const int64_t now = platform_.ticks_usec();
    const int64_t frame = last_usec_ < 0 ? 0 : now - last_usec_;
    last_usec_ = now;
    run_frame(frame);
    const int64_t wait = pacer_.wait_usec(platform_.ticks_usec());
    if (idle_wait_)
        idle_wait_(wait);
    else if (wait > 0)
        SDL_Delay(Uint32((wait + 999) / 1000));
    return !quitting_;
}

void Engine::step_frame(double dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // Past an hour a frame is a clock jump: the catch-up limit holds the ticks anyway,
    // and the microsecond count must stay in range.
    dt = std::min(dt, 3600.0);
    run_frame(std::llround(dt * 1e6));
}

void Engine::run_frame(int64_t frame_usec) {
    poll_events();
    const int ticks = clock_.advance(frame_usec);
    const double tick_dt = clock_.tick_seconds();
    for (int i = 0; i < ticks && !quitting_; ++i) tree_.tick(tick_dt);
    tree_.process(double(frame_usec) / 1e6);
    update_text_input();  // fields focused or hidden by the frame's own code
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
                    focus_lost();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    focus_gained();
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                focus_lost();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                focus_gained();
                break;
            case SDL_TEXTINPUT: {
                InputEvent ev;
                ev.type = InputType::TEXT;
                ev.text = e.text.text;
                dispatch(ev);
                break;
            }
            default: {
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
    // What is held follows every event but the key presses a text field types with.
    if (event.type != InputType::KEY_DOWN) input_.feed(event);
    // 1. The focused text field takes the typing and the keys it edits with.
    auto* focused = dynamic_cast<TextField*>(tree_.focus_owner());
    if (focused && !focused->is_visible_in_tree()) {
        focused->release_focus();
        focused = nullptr;
    }
    if (event.type == InputType::TEXT) {
        if (focused) focused->handle(event, &fonts_);
        update_text_input();
        return;
    }
    if (event.is_key() && focused && focused->handle(event, &fonts_)) return;
    if (event.type == InputType::KEY_DOWN) input_.feed(event);

    if (event.is_pointer()) {
        // 2. Text fields lie over every layer; then the layers, topmost first.
        std::vector<TextField*> fields;
        std::vector<CanvasLayer*> layers;
        tree_.walk([&](Node* n) {
            auto* item = dynamic_cast<CanvasItem*>(n);
            if (!item) return true;
            if (!item->is_visible()) return false;
            if (auto* f = dynamic_cast<TextField*>(item)) fields.push_back(f);
            if (auto* l = dynamic_cast<CanvasLayer*>(item)) layers.push_back(l);
            return true;
        });
        const bool press = event.type == InputType::MOUSE_DOWN || event.type == InputType::TOUCH_DOWN;
        for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
            if ((*it)->handle(event, &fonts_)) {
                update_text_input();
                return;
            }
        }
        if (press && focused) focused->release_focus();  // a press elsewhere ends the typing
        update_text_input();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            if ((*it)->ignores_input()) continue;
            if ((*it)->on_input) (*it)->on_input(event);
            return;
        }
    }
    // 3. Android's back key is a notification; everything else goes to the tree.
    if (event.type == InputType::KEY_DOWN && event.key == KEY_BACK) {
        if (!event.repeat) tree_.notify(Notification::BACK_REQUEST);
        return;
    }
    tree_.input(event);
}

void Engine::update_text_input() {
    if (!window_) return;
    auto* focused = dynamic_cast<TextField*>(tree_.focus_owner());
    const bool want = focused && focused->is_visible_in_tree();
    if (want && !SDL_IsTextInputActive()) {
        const CanvasMapping m = window_->canvas_mapping();
        const Vec2f a = m.to_surface({focused->rect.x, focused->rect.y});
        // Where the system may place its keyboard's candidates: in points, held to the
        // window so that no field's place overflows them.
        auto point = [](float v, int limit) { return v > 0 ? int(std::min(v, float(limit))) : 0; };
        const int ww = window_->width(), wh = window_->height();
        SDL_Rect r{point(a.x, ww), point(a.y, wh), point(focused->rect.w * m.scale, ww),
                   point(focused->rect.h * m.scale, wh)};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    } else if (!want && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

bool Engine::bind_design_target() {
    if (!in_->fbo && !in_->fbo_failed) {
        glGenFramebuffers(1, &in_->fbo);
        glGenRenderbuffers(1, &in_->color);
        glGenRenderbuffers(1, &in_->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, in_->color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, int(CANVAS_WIDTH), int(CANVAS_HEIGHT));
        glBindRenderbuffer(GL_RENDERBUFFER, in_->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, int(CANVAS_WIDTH), int(CANVAS_HEIGHT));
        glBindFramebuffer(GL_FRAMEBUFFER, in_->fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, in_->color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, in_->depth);
        in_->fbo_failed = glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE;
    }
    if (in_->fbo_failed) return false;  // draw straight to the window instead
    glBindFramebuffer(GL_FRAMEBUFFER, in_->fbo);
    return true;
}

void Engine::draw() {
    const int win_w = window_->pixel_width();
    const int win_h = window_->pixel_height();
    const bool design = scale_mode_ == ScaleMode::WHOLE_FRAME && bind_design_target();
    const int w = design ? int(CANVAS_WIDTH) : win_w;
    const int h = design ? int(CANVAS_HEIGHT) : win_h;
    const GLuint target = design ? in_->fbo : 0;
    if (!design) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear_[0], clear_[1], clear_[2], 1.0f);
    if (window_->is_gles()) {
        glClearDepthf(1.0f);
    } else {
        glClearDepth(1.0);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (scene_pass_) {
        scene_pass_(ScenePass{w, h, target});
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
    }
    if (canvas_) {
        const CanvasMapping mapping = design ? CanvasMapping{} : window_->pixel_canvas_mapping();
        canvas_->render(tree_, mapping, w, h, platform_.ticks_msec());
    }
    if (design) {
        // Scale the picture into the window, keeping its shape; the margins stay black.
        const CanvasMapping m = window_->pixel_canvas_mapping();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, in_->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, win_w, win_h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const int x0 = int(std::lround(m.offset.x)), y0 = int(std::lround(m.offset.y));
        const int x1 = int(std::lround(m.offset.x + CANVAS_WIDTH * m.scale));
        const int y1 = int(std::lround(m.offset.y + CANVAS_HEIGHT * m.scale));
        glBlitFramebuffer(0, 0, w, h, x0, win_h - y1, x1, win_h - y0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!capture_path_.empty() || keep_pixels_) {
        last_pixels_ = read_framebuffer(win_w, win_h);
        if (!capture_path_.empty()) {
            capture_ok_ = write_png(capture_path_, last_pixels_);
            capture_path_.clear();
        }
        if (!keep_pixels_) last_pixels_ = Pixels{};
    }
    window_->swap();
    ++frames_drawn_;
}

}  // namespace zarvo
