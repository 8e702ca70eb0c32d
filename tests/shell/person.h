#pragma once
// A person at the game: the real application root in a hidden 1280 × 720 window on the
// software renderer, silent, with its own per-user folder. It is driven only as a player
// drives it: clicks at the centre of a button found in the screen's hit list, key presses
// and releases, touches on the Android profile, and time passing frame by frame through
// the real tick and frame loops. Every step can be written as a numbered picture of a
// gallery folder, and a contact sheet of the whole story is written at the end.
//
// What a person would notice fails the test: a button that isn't on the screen, a step
// that should change the screen and doesn't, a blank picture, a GL error, or an error line
// from the game or the engine.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "shell_fixture.h"

namespace zarvo::testing {

// The gallery folder of the play-throughs.
inline std::string gallery_dir() {
    const std::string dir = std::string(ZARVO_BINARY_DIR) + "/play_gallery";
    std::filesystem::create_directories(dir);
    return dir;
}

// Whether a console line reads as a fault a person should never meet.
inline bool faulty_line(const std::string& line) {
    std::string low = line;
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The sound library's complaints about a machine with no sound card are expected here.
    if (low.starts_with("alsa lib") || low.starts_with("al lib")) return false;
    for (const char* word : {"error", "missing", "failed", "cannot", "can't", "no se pudo"}) {
        if (low.find(word) != std::string::npos) return true;
    }
    return false;
}

class Person {
  public:
    // `story` names the gallery folder; `user` is the per-user folder, kept across runs
    // when a test plays on after a restart.
    Person(std::string story, FixedPlatform platform, std::filesystem::path user)
        : story_(std::move(story)), platform_(std::move(platform)) {
        folder_ = gallery_dir() + "/" + story_;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        platform_.usec = 1000000;
        // This machine's GL draws on the CPU, as the real platform would report it: the
        // game picks its level for such a machine.
        platform_.features.push_back("software_gl");
        ::testing::internal::CaptureStderr();
        capturing_ = true;
        engine_ = std::make_unique<Engine>(platform_, offscreen_config(packed_dir()));
        if (!engine_->ok()) return;
        engine_->set_max_ticks_per_frame(240);
        root_ = enter_root(*engine_, user.string(), packed_dir(), &lines);
        frame();
    }
    ~Person() { quit(); }

    bool ok() const { return engine_ && engine_->ok() && root_; }
    Main& root() { return *root_; }
    Engine& engine() { return *engine_; }
    FixedPlatform& platform() { return platform_; }
    const std::string& screen() const { return root_->current_screen(); }

    // One frame of `dt` seconds on the platform's clock, through the real loops.
    void frame(double dt = 1.0 / 60.0) {
        platform_.usec += int64_t(dt * 1e6);
        engine_->step_frame(dt);
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            ADD_FAILURE() << story_ << ": GL error 0x" << std::hex << e << " after step " << step_;
        }
    }
    // `seconds` of play in frames of `dt`, stopping early once `until` holds.
    void play(double seconds, double dt = 1.0 / 30.0, const std::function<bool()>& until = {}) {
        for (double t = 0; t < seconds; t += dt) {
            frame(dt);
            if (until && until()) return;
        }
    }

    // The rectangle of a button of the screen now shown, if it has one.
    const Hit* find(const std::string& id) {
        frame(0);  // the hit list of the screen as it is now
        for (const Hit& h : root_->ui->hits) {
            if (h.id == id) return &h;
        }
        return nullptr;
    }
    // Whether the last frame drawn shows button `id` (no new frame is drawn).
    bool shows(const std::string& id) const {
        for (const Hit& h : root_->ui->hits) {
            if (h.id == id) return true;
        }
        return false;
    }
    // The first button of the screen whose id starts with `prefix` ("" when none).
    std::string first(const std::string& prefix) {
        find("");
        for (const Hit& h : root_->ui->hits) {
            if (h.id.starts_with(prefix)) return h.id;
        }
        return "";
    }
    // Clicks the centre of button `id` as a mouse does; with `changes`, the screen must
    // be another one after it (a few frames are given for the change).
    void tap(const std::string& id, bool changes = false) {
        const Hit* h = find(id);
        if (!h) {
            std::string shown;
            for (const Hit& x : root_->ui->hits) shown += " " + x.id;
            ADD_FAILURE() << story_ << ": no button \"" << id << "\" on \"" << screen() << "\"; there are:" << shown;
            return;
        }
        const std::string before = screen();
        const Vec2f at{h->rect.x + h->rect.w / 2, h->rect.y + h->rect.h / 2};
        pointer(InputType::MOUSE_MOTION, at);
        pointer(InputType::MOUSE_DOWN, at);
        frame();
        pointer(InputType::MOUSE_UP, at);
        frame();
        if (changes) {
            for (int i = 0; i < 10 && screen() == before; ++i) frame();
            EXPECT_NE(screen(), before) << story_ << ": \"" << id << "\" left the screen as it was";
        }
    }
    // A key pressed or released.
    void key(int32_t code, bool down) {
        InputEvent e;
        e.type = down ? InputType::KEY_DOWN : InputType::KEY_UP;
        e.key = code;
        engine_->inject(e);
    }
    // A finger on the screen (the Android profile): down, then up after `hold` seconds.
    void touch(Vec2f at, double hold = 0.1, int finger = 0) {
        InputEvent e;
        e.type = InputType::TOUCH_DOWN;
        e.pos = at;
        e.finger = finger;
        engine_->inject(e);
        play(hold, 1.0 / 60.0);
        e.type = InputType::TOUCH_UP;
        engine_->inject(e);
        frame();
    }

    // The screen as the next numbered picture of the story's gallery; fails on a blank one.
    std::string snap(const std::string& what) {
        engine_->keep_frame_pixels(true);
        root_->ui->request_redraw();
        frame(0);
        engine_->keep_frame_pixels(false);
        const Pixels& px = engine_->last_frame_pixels();
        char name[160];
        std::snprintf(name, sizeof name, "%02d_%s.png", ++step_, what.c_str());
        const std::string path = folder_ + "/" + name;
        EXPECT_TRUE(write_png(path, px)) << path;
        EXPECT_FALSE(blank(px)) << story_ << ": the picture " << path << " is blank";
        shots_.push_back(px);
        return path;
    }

    // Ends the run: the contact sheet of every picture, and the console checked for faults.
    void quit() {
        if (!engine_) return;
        if (!shots_.empty()) write_sheet();
        engine_->tree().set_root(nullptr);
        engine_.reset();
        root_ = nullptr;
        if (capturing_) {
            capturing_ = false;
            std::string err = ::testing::internal::GetCapturedStderr();
            size_t at = 0;
            while (at < err.size()) {
                const size_t end = std::min(err.find('\n', at), err.size());
                lines.push_back(err.substr(at, end - at));
                at = end + 1;
            }
        }
        for (const std::string& l : lines) {
            EXPECT_FALSE(faulty_line(l)) << story_ << ": " << l;
        }
        std::printf("%s: %d pictures and the contact sheet in %s\n", story_.c_str(), step_, folder_.c_str());
    }

    std::vector<std::string> lines;  // the game's console lines, then its standard error

  private:
    void pointer(InputType type, Vec2f at) {
        InputEvent e;
        e.type = type;
        e.pos = at;
        e.button = MOUSE_LEFT;
        engine_->inject(e);
    }
    static bool blank(const Pixels& px) {
        if (px.empty()) return true;
        const uint32_t first = px.at(0, 0);
        for (int y = 0; y < px.height; y += 7) {
            for (int x = 0; x < px.width; x += 7) {
                if (px.at(x, y) != first) return false;
            }
        }
        return true;
    }
    void write_sheet() {
        // Thumbnails of 256 × 144, five a row.
        constexpr int TW = 256, TH = 144, COLS = 5;
        const int rows = int((shots_.size() + COLS - 1) / COLS);
        Image sheet(COLS * TW, rows * TH, ImageFormat::RGBA8, {0.05f, 0.07f, 0.12f, 1});
        for (size_t i = 0; i < shots_.size(); ++i) {
            const Pixels& p = shots_[i];
            Image full(p.width, p.height, ImageFormat::RGBA8);
            full.data() = p.rgba;
            full.resize(TW - 4, TH - 4);
            sheet.blit(full, {0, 0, TW - 4, TH - 4}, int(i % COLS) * TW + 2, int(i / COLS) * TH + 2);
        }
        Pixels out;
        out.width = sheet.width();
        out.height = sheet.height();
        out.rgba = sheet.data();
        const std::string path = folder_ + "/contact_sheet.png";
        EXPECT_TRUE(write_png(path, out)) << path;
    }

    std::string story_, folder_;
    FixedPlatform platform_;
    std::unique_ptr<Engine> engine_;
    Main* root_ = nullptr;
    bool capturing_ = false;
    int step_ = 0;
    std::vector<Pixels> shots_;
};

}  // namespace zarvo::testing
