#pragma once
// The test fixture renderer: the real application root in an offscreen window, on an
// injected Platform (Android answers for the compact profile, paced loading and the crash
// guard), with a temporary per-user folder. Any screen can be drawn to a PNG, its hit list
// to JSON and its draw log (every primitive: kind, geometry, RGBA; texts with their string,
// fitted size, face and alignment) to JSON.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "gl_test_env.h"
#include "shell/root.h"
#include "shell/ui.h"

namespace zarvo::testing {

// A fresh folder under the system's temporary directory, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarvo_shell_XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// Every file under `dir`, folders left out.
inline std::vector<std::string> files_in(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) found.push_back(it->path().string());
    }
    return found;
}

// The packaged files: the build folder once assets are generated there, else the sources.
inline std::string packed_dir() {
    if (std::filesystem::exists(std::string(ZARVO_BINARY_DIR) + "/assets")) return ZARVO_BINARY_DIR;
    return ZARVO_SOURCE_DIR;
}

// Where the fixture writes what it renders.
inline std::string output_dir() {
    const std::string dir = std::string(ZARVO_BINARY_DIR) + "/shell_gallery";
    std::filesystem::create_directories(dir);
    return dir;
}

// A desktop run that neither reads nor writes a career ("--test").
inline FixedPlatform test_run() {
    FixedPlatform p;
    p.args = {"--test"};
    return p;
}

// The first text primitive of a draw log that reads exactly `text`, or null.
inline const DrawEntry* find_text(const std::vector<DrawEntry>& log, const std::string& text) {
    for (const DrawEntry& e : log) {
        if (e.kind == "text" && e.text == text) return &e;
    }
    return nullptr;
}

inline FixedPlatform android_phone(int64_t memory = 3LL << 30, RendererKind kind = RendererKind::MOBILE) {
    return FixedPlatform::android(memory, kind);
}

// The window of an offscreen run of the real root: hidden, no vsync, reading `packed`.
inline EngineConfig offscreen_config(const std::string& packed, int width = 1280, int height = 720,
                                     bool resizable = false) {
    EngineConfig config;
    config.window.width = width;
    config.window.height = height;
    config.window.hidden = true;
    config.window.vsync = false;
    config.window.resizable = resizable;
    config.packed_dir = packed;
    return config;
}

// The real root on the per-user folder `user`, entered into the engine's tree; its log
// lines go to `lines`, or nowhere. `prepare` runs before it enters the tree.
inline Main* enter_root(Engine& engine, const std::string& user, const std::string& packed,
                        std::vector<std::string>* lines, const std::function<void(Main&)>& prepare = {}) {
    auto main = std::make_unique<Main>(engine, Files(user, packed));
    main->log = [lines](const std::string& line) {
        if (lines) lines->push_back(line);
    };
    if (prepare) prepare(*main);
    return static_cast<Main*>(engine.tree().set_root(std::move(main)));
}

struct ShellRun {
    // `prepare` runs before the root enters the tree (hooks a test wants from the start).
    explicit ShellRun(FixedPlatform p, const std::function<void(Main&)>& prepare = {},
                      std::string packed = packed_dir())
        : platform(std::move(p)) {
        platform.usec = 1000000;  // the clock starts at 1 s, so no time reads as "none"
        engine = std::make_unique<Engine>(platform, offscreen_config(packed));
        if (!engine->ok()) return;
        root = enter_root(*engine, user.path.string(), packed, &lines, prepare);
    }

    bool ok() const { return engine && engine->ok() && root; }
    // One frame of `dt` seconds on the platform's clock.
    void frame(double dt = 1.0 / 60.0) {
        platform.usec += int64_t(dt * 1e6);
        engine->step_frame(dt);
    }
    UI& ui() const { return *root->ui; }

    // Presses at a canvas point as a mouse would (motion, then the left button).
    void click(Vec2f at) {
        InputEvent move;
        move.type = InputType::MOUSE_MOTION;
        move.pos = at;
        engine->inject(move);
        InputEvent down;
        down.type = InputType::MOUSE_DOWN;
        down.button = MOUSE_LEFT;
        down.pos = at;
        engine->inject(down);
        InputEvent up = down;
        up.type = InputType::MOUSE_UP;
        engine->inject(up);
    }
    void key(int32_t code) {
        InputEvent e;
        e.type = InputType::KEY_DOWN;
        e.key = code;
        engine->inject(e);
    }

    // Draws the current screen once more, recording its draw log.
    std::vector<DrawEntry> draw_logged() {
        std::vector<DrawEntry> entries;
        ui().draw_log = &entries;
        ui().request_redraw();
        frame(0);
        ui().draw_log = nullptr;
        return entries;
    }

    // The current screen as `name`.png, `name`.hits.json and `name`.draw.json in the output
    // folder; returns the picture's path.
    std::string render(const std::string& name) {
        engine->keep_frame_pixels(true);
        const std::vector<DrawEntry> entries = draw_logged();
        engine->keep_frame_pixels(false);
        const std::string base = output_dir() + "/" + name;
        write_png(base + ".png", engine->last_frame_pixels());
        nlohmann::json hits = nlohmann::json::array();
        for (const Hit& h : ui().hits) hits.push_back({{"id", h.id}, {"rect", {h.rect.x, h.rect.y, h.rect.w, h.rect.h}}});
        std::ofstream(base + ".hits.json") << hits.dump(1) << "\n";
        nlohmann::json log = nlohmann::json::array();
        for (const DrawEntry& e : entries) {
            char rgba[12];
            std::snprintf(rgba, sizeof rgba, "%08x", e.rgba);
            nlohmann::json j = {{"kind", e.kind}, {"shape", e.shape}, {"rgba", rgba}};
            if (e.kind == "text") {
                j["text"] = e.text;
                j["size"] = e.size;
                j["face"] = e.face;
                j["align"] = e.align;
                j["fit"] = e.width;
            } else if (e.kind == "image") {
                j["path"] = e.text;
            } else if (e.width != 0) {
                j["width"] = e.width;
            }
            log.push_back(std::move(j));
        }
        std::ofstream(base + ".draw.json") << log.dump(1) << "\n";
        return base + ".png";
    }

    FixedPlatform platform;
    TempDir user;
    std::vector<std::string> lines;  // the shell's console lines
    std::unique_ptr<Engine> engine;
    Main* root = nullptr;
};

}  // namespace zarvo::testing
