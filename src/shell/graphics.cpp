/*
 * Turns a saved choice or the device's traits into a level, and a level into viewport settings;
 * the two monitors then work on frame times handed in by the caller. MatchTiming expects
 * begin_frame before finish_frame in a frame, with sim_us and ticks filled in by the caller.
 * MatchBudget takes one sample a frame and decides once per window. It writes the same
 * render_scale as configure, so whichever runs last sets the scale.
 */
#include "shell/graphics.h"

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {
// Keeps the level within the per-level tables that configure indexes.
int clamp_level(int level) {
    return std::clamp(level, Graphics::LOW, Graphics::ULTRA);
}
}  // namespace

bool Graphics::compatibility(const Platform& platform) {
    return platform.renderer_kind() == RendererKind::COMPATIBILITY;
}

int Graphics::auto_level(bool gl, bool mobile, int64_t ram) {
    if (gl) return LOW;
    if (mobile && (ram < 0 || ram <= LOW_MEMORY)) return LOW;
    return mobile ? MEDIUM : HIGH;
}

int Graphics::recommended(const Platform& platform) {
    // Without a graphics card the higher levels take about three times LOW's frame: such
    // a machine plays at LOW unless the player picks another level.
    if (platform.has_feature("software_gl")) return LOW;
    return auto_level(compatibility(platform), platform.is_mobile(), platform.physical_memory());
}

bool Graphics::is_manual(double saved) {
    // 2.0 is a manual level; 2.5, -1, 4, NaN and infinity are not, and leave the choice to the
    // device.
    return std::isfinite(saved) && saved == std::floor(saved) && saved >= LOW && saved <= ULTRA;
}

int Graphics::current(double saved, const Platform& platform) {
    return is_manual(saved) ? int(saved) : recommended(platform);
}

std::string Graphics::driver(const Platform& platform) {
    // Only the OpenGL 3 family is built; the names of the others come with their backends.
    return platform.is_android() ? "OpenGL ES 3.0" : "OpenGL 3";
}

void Graphics::configure(Viewport& viewport, int level, const Platform& platform) {
    level = clamp_level(level);
    const bool gl = compatibility(platform);
    const bool mobile = platform.is_mobile();
    viewport.render_scale = DetailLevels::SCALE[size_t(level)];
    viewport.mesh_lod_threshold = DetailLevels::MESH_DETAIL[size_t(level)];
    switch (level) {
        case LOW: viewport.msaa = 1; break;
        case MEDIUM: viewport.msaa = gl ? 1 : 2; break;
        case HIGH: viewport.msaa = 2; break;
        default: viewport.msaa = (mobile || gl) ? 2 : 4; break;
    }
    // The compatibility renderer has no screen-space pass: FXAA is left as it is there.
    if (!gl) viewport.fxaa = level == LOW || level == HIGH;
    // The table's size is only ever lowered here: to 2048 on mobile or the compatibility renderer,
    // to 4096 elsewhere.
    viewport.shadow_atlas_size = std::min(DetailLevels::SHADOWS[size_t(level)], (mobile || gl) ? 2048 : 4096);
    viewport.shadow_16_bits = level <= MEDIUM;
}

void MatchTiming::begin_frame(int64_t now) {
    if (previous > 0) {
        // The gap covers the frame that has just ended, so last_scene and sim_us still belong to
        // it. They have to be compared before sim_us is cleared below.
        const int64_t gap = now - previous;
        if (gap > max_interval) {
            max_interval = gap;
            worst_scene = last_scene;
            worst_sim = sim_us;
        }
        if (gap > 100000) ++over_100;
    }
    max_ticks = std::max(max_ticks, ticks);
    ticks = 0;
    previous = now;
    max_sim = std::max(max_sim, sim_us);
    sim_us = 0;
    ++count;
}

void MatchTiming::finish_frame(int64_t now) {
    if (previous <= 0) return;
    last_scene = now - previous;
    max_scene = std::max(max_scene, last_scene);
}

std::string MatchTiming::report(int64_t draws, int64_t clips) const {
    auto field = [](const char* label, int64_t value) { return std::string(label) + std::to_string(value); };
    // hud_start is the baseline taken from the draw count, while clips is reported as passed in.
    return field("ZarvoTiming: frames=", count) + field(" hud_redraws=", draws - hud_start) +
           field(" script_sim_max_us=", max_sim) + field(" script_scene_max_us=", max_scene) +
           field(" loop_max_us=", max_interval) + field(" loop_over_100ms=", over_100) +
           field(" background_clips=", clips) + field(" rain_frames=", wet) +
           field(" multitouch_frames=", two_fingers) + field(" max_sim_ticks=", max_ticks) +
           field(" slowest_scene_us=", worst_scene) + field(" slowest_sim_us=", worst_sim);
}

void MatchBudget::reset(Viewport& viewport) {
    level = 0;
    samples = 0;
    elapsed = 0;
    slow = 0;
    good_windows = 0;
    previous = 0;
    viewport.render_scale = SCALES[0];
}

void MatchBudget::sample(Viewport& viewport, int64_t now, bool can_upgrade) {
    const int64_t delta = now - previous;
    previous = now;
    // Gaps over 200 ms, such as a pause, count neither as samples nor as slow frames. The first
    // call after a reset normally falls here too, because previous is 0.
    if (delta <= 0 || delta > 200000) return;
    elapsed += double(delta) / 1e6;
    ++samples;
    if (delta > 40000) ++slow;
    if (elapsed < 1.5) return;
    const double rate = double(samples) / elapsed;
    int target = level;
    // Both conditions must hold: 42 frames in 1.5 s is 28 a second, and with three of them over 40
    // ms level 0 becomes 1, taking the scale from 0.625 to 0.55. A low rate without three such
    // frames changes nothing.
    if (rate < 28.7 && slow >= 3) target = std::min(level + 1, int(SCALES.size()) - 1);
    // One window at 29.65 or below starts the count again, so a step up needs at least ten windows
    // in a row, or 15 s. This also means a window that steps down cannot step up.
    good_windows = rate > 29.65 ? good_windows + 1 : 0;
    // "Reaches 10" read as at least 10: a stretch held back by a finger on the controls
    // steps up with the first good window that ends without one.
    if (good_windows >= 10 && can_upgrade) {
        target = std::max(level - 1, 0);
        good_windows = 0;
    }
    if (target != level) {
        level = target;
        viewport.render_scale = SCALES[size_t(level)];
    }
    // A new window starts whether or not the level changed; good_windows is kept, as it counts
    // across windows.
    elapsed = 0;
    samples = 0;
    slow = 0;
}

}  // namespace zarvo
