#pragma once
// One run of the real application root on a per-user folder the test chooses, so that a
// second run can start on what the first one left (or on what a test did to its files), in
// a hidden window of a chosen size that the test may resize while it runs.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "shell/root.h"
#include "shell_fixture.h"

namespace zarvo::testing {

struct GameRun {
    GameRun(const std::filesystem::path& folder, std::vector<std::string> args = {}, int width = 320,
            int height = 180) {
        platform.args = std::move(args);
        platform.usec = 1000000;
        // Resizable: the hard-times tests change its size.
        engine = std::make_unique<Engine>(platform, offscreen_config(packed_dir(), width, height, true));
        if (!engine->ok()) return;
        root = enter_root(*engine, folder.string(), packed_dir(), &lines);
    }
    ~GameRun() {
        if (engine) engine->tree().set_root(nullptr);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    bool ok() const { return engine && engine->ok() && root; }
    void frame(double dt = 1.0 / 60.0) {
        platform.usec += int64_t(dt * 1e6);
        engine->step_frame(dt);
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    void key(int32_t code) {
        InputEvent e;
        e.type = InputType::KEY_DOWN;
        e.key = code;
        engine->inject(e);
        e.type = InputType::KEY_UP;
        engine->inject(e);
    }
    // Sends a window event through the platform's queue, as the system would.
    void window_event(uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(engine->window()->sdl_window());
        SDL_PushEvent(&e);
    }
    void resize(int width, int height) { SDL_SetWindowSize(engine->window()->sdl_window(), width, height); }
    // Whether a console line holds `text`.
    bool logged(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    FixedPlatform platform;
    std::vector<std::string> lines;  // the shell's console lines, the store's among them
    std::unique_ptr<Engine> engine;
    Main* root = nullptr;
};

// The GL errors raised since the last call, drained.
inline std::vector<GLenum> gl_errors() {
    std::vector<GLenum> found;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && found.size() < 16; e = glGetError()) found.push_back(e);
    return found;
}

// Whether a picture has more than one colour (a frame that drew something).
inline bool has_content(const Pixels& p) {
    if (p.rgba.size() < 8) return false;
    for (size_t i = 4; i + 3 < p.rgba.size(); i += 4) {
        if (!std::equal(p.rgba.begin() + long(i), p.rgba.begin() + long(i) + 3, p.rgba.begin())) return true;
    }
    return false;
}

}  // namespace zarvo::testing
