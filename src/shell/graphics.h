#pragma once
// Graphics levels: the per-level tables, the automatic choice for a device, how a level
// is applied to the 3D view, the name of the rendering driver, and the two monitors of a
// compact match (Android at LOW): the timing report and the dynamic resolution.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/detail_levels.h"
#include "engine/core/platform.h"
#include "engine/render/renderer3d.h"

namespace zarvo {

// What a level sets on the 3D view: the render scale, anti-aliasing, the directional
// shadow atlas and the renderer's mesh detail threshold (DetailLevels holds the values).
using Viewport = ViewportSettings;

struct Graphics {
    static constexpr int LOW = 0;
    static constexpr int MEDIUM = 1;
    static constexpr int HIGH = 2;
    static constexpr int ULTRA = 3;
    static constexpr int LEVELS = DetailLevels::LEVELS;
    static constexpr int64_t LOW_MEMORY = 4294967296LL;  // 4 GiB: at most this is a small phone

    static constexpr std::array<std::string_view, LEVELS> LABELS = {"Baja", "Media", "Alta", "Ultra"};
    static constexpr std::array<std::string_view, LEVELS> HINTS = {
        "Menos carga y sombras simples", "Equilibrio entre detalle y fluidez",
        "Sombras dinámicas y pelo más denso", "Máximo detalle en primeros planos"};

    // The renderer runs the compatibility method (GLES without float targets).
    static bool compatibility(const Platform& platform);
    // LOW with the compatibility renderer, or on a mobile device with at most 4 GiB (or no
    // report, `ram` < 0); MEDIUM on other mobiles; HIGH elsewhere. Never ULTRA.
    static int auto_level(bool gl, bool mobile, int64_t ram);
    // The automatic level of this device; a GL that draws on the CPU gets LOW.
    static int recommended(const Platform& platform);
    // The saved value is a whole number 0..3.
    static bool is_manual(double saved);
    // The manual level, else the automatic one.
    static int current(double saved, const Platform& platform);
    // Display name of the rendering driver: "OpenGL ES 3.0" on Android, "OpenGL 3" elsewhere.
    static std::string driver(const Platform& platform);
    // Applies a level (clamped to 0..3) to the 3D view.
    static void configure(Viewport& viewport, int level, const Platform& platform);
};

// Frame and tick times of one compact match, written as one report line at its end.
// Times in microseconds of the monotonic clock.
struct MatchTiming {
    int64_t hud_start = 0;
    int64_t previous = 0;  // last frame begin; 0 = none
    int64_t sim_us = 0;
    int64_t ticks = 0;
    int64_t max_sim = 0;
    int64_t max_ticks = 0;
    int64_t last_scene = 0;
    int64_t max_scene = 0;
    int64_t max_interval = 0;
    int64_t over_100 = 0;
    int64_t worst_scene = 0;
    int64_t worst_sim = 0;
    int64_t count = 0;
    int64_t wet = 0;
    int64_t two_fingers = 0;

    void begin_frame(int64_t now);
    void finish_frame(int64_t now);
    // "ZarvoTiming: frames=… hud_redraws=… …", `draws` the interface's HUD draw count and
    // `clips` the background clip loads since start-up.
    std::string report(int64_t draws, int64_t clips) const;
};

// Dynamic resolution of a compact match: lowers the 3D render scale when frames run
// slow and raises it again after a long good stretch.
struct MatchBudget {
    static constexpr std::array<float, 3> SCALES = {0.625f, 0.55f, 0.5f};
    int level = 0;
    int samples = 0;
    double elapsed = 0;  // s of the current window
    int slow = 0;
    int good_windows = 0;
    int64_t previous = 0;  // µs of the last sample; 0 = none

    void reset(Viewport& viewport);
    // One frame of live play at `now` µs; `can_upgrade` while no finger is on the controls.
    void sample(Viewport& viewport, int64_t now, bool can_upgrade = true);
};

}  // namespace zarvo
