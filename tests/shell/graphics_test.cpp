// Graphics levels as tables: the automatic choice, saved values, what each level sets on the
// 3D view by device, the timing report and the dynamic-resolution windows.
#include "shell/graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zarvo;

constexpr int64_t GIB = 1LL << 30;

TEST(Graphics, AutomaticLevelByDevice) {
    struct Case {
        bool gl, mobile;
        int64_t ram;
        int level;
    };
    const Case cases[] = {
        {false, true, 6 * GIB, Graphics::MEDIUM}, {false, true, 4 * GIB, Graphics::LOW},
        {false, true, 4 * GIB + 1, Graphics::MEDIUM}, {false, true, -1, Graphics::LOW},
        {true, true, 12 * GIB, Graphics::LOW},    {true, false, 32 * GIB, Graphics::LOW},
        {false, false, -1, Graphics::HIGH},       {false, false, 2 * GIB, Graphics::HIGH},
    };
    for (const Case& c : cases) EXPECT_EQ(Graphics::auto_level(c.gl, c.mobile, c.ram), c.level) << c.ram;

    // Through the platform: a desktop is HIGH and names its driver "OpenGL 3".
    FixedPlatform desktop;
    EXPECT_FALSE(Graphics::compatibility(desktop));
    EXPECT_EQ(Graphics::recommended(desktop), Graphics::HIGH);
    EXPECT_EQ(Graphics::driver(desktop), "OpenGL 3");
    const FixedPlatform phone = FixedPlatform::android(6 * GIB, RendererKind::MOBILE);
    EXPECT_EQ(Graphics::recommended(phone), Graphics::MEDIUM);
    EXPECT_EQ(Graphics::driver(phone), "OpenGL ES 3.0");
    const FixedPlatform old = FixedPlatform::android(6 * GIB, RendererKind::COMPATIBILITY);
    EXPECT_TRUE(Graphics::compatibility(old));
    EXPECT_EQ(Graphics::recommended(old), Graphics::LOW);
    // A desktop whose GL draws on the CPU plays at LOW; a manual level still holds.
    FixedPlatform software;
    software.features.push_back("software_gl");
    EXPECT_EQ(Graphics::recommended(software), Graphics::LOW);
    EXPECT_EQ(Graphics::current(-1, software), Graphics::LOW);
    EXPECT_EQ(Graphics::current(2, software), Graphics::HIGH);
}

TEST(Graphics, SavedValues) {
    FixedPlatform desktop;
    struct Case {
        double saved;
        bool manual;
        int level;
    };
    const Case cases[] = {{3, true, Graphics::ULTRA}, {0, true, Graphics::LOW},    {-1, false, Graphics::HIGH},
                          {7, false, Graphics::HIGH}, {2.5, false, Graphics::HIGH}};
    for (const Case& c : cases) {
        EXPECT_EQ(Graphics::is_manual(c.saved), c.manual) << c.saved;
        EXPECT_EQ(Graphics::current(c.saved, desktop), c.level) << c.saved;
    }
}

TEST(Graphics, WhatEachLevelSetsByDevice) {
    const FixedPlatform desktop;
    const FixedPlatform phone = FixedPlatform::android(6 * GIB, RendererKind::MOBILE);
    const FixedPlatform old = FixedPlatform::android(6 * GIB, RendererKind::COMPATIBILITY);
    struct Case {
        const Platform* device;
        int level;
        float scale;
        int msaa;  // samples, 1 for none
        bool fxaa;
        int atlas;
        bool depth16;
        float detail;
    };
    const Case cases[] = {
        {&desktop, Graphics::ULTRA, 1.0f, 4, false, 4096, false, 0.7f},
        {&phone, Graphics::ULTRA, 1.0f, 2, false, 2048, false, 0.7f},
        {&desktop, Graphics::HIGH, 1.0f, 2, true, 2048, false, 1.0f},
        {&desktop, Graphics::MEDIUM, 0.84f, 2, false, 1024, true, 2.0f},
        {&old, Graphics::MEDIUM, 0.84f, 1, true, 1024, true, 2.0f},  // FXAA left as it was
        {&phone, Graphics::LOW, 0.69f, 1, true, 512, true, 3.2f},
        {&old, Graphics::ULTRA, 1.0f, 2, true, 2048, false, 0.7f},
    };
    for (const Case& c : cases) {
        Viewport v;
        v.fxaa = true;
        Graphics::configure(v, c.level, *c.device);
        EXPECT_FLOAT_EQ(v.render_scale, c.scale) << c.level;
        EXPECT_EQ(v.msaa, c.msaa) << c.level;
        EXPECT_EQ(v.fxaa, c.fxaa) << c.level;
        EXPECT_EQ(v.shadow_atlas_size, c.atlas) << c.level;
        EXPECT_EQ(v.shadow_16_bits, c.depth16) << c.level;
        EXPECT_FLOAT_EQ(v.mesh_lod_threshold, c.detail) << c.level;
    }
}

TEST(MatchTiming, GapsAndTheReportLine) {
    MatchTiming t;
    t.hud_start = 40;
    t.begin_frame(1000000);
    t.sim_us = 900;
    t.ticks = 2;
    t.finish_frame(1004000);
    t.begin_frame(1100000);  // exactly 100 000 µs: not over
    t.sim_us = 300;
    t.ticks = 1;
    t.finish_frame(1102000);
    t.begin_frame(1200001);  // 100 001 µs: over
    t.wet = 2;
    t.two_fingers = 1;
    EXPECT_EQ(t.over_100, 1);
    EXPECT_EQ(t.max_interval, 100001);
    EXPECT_EQ(t.worst_scene, 2000);
    EXPECT_EQ(t.worst_sim, 300);
    EXPECT_EQ(t.report(52, 7),
              "ZarvoTiming: frames=3 hud_redraws=12 script_sim_max_us=900 script_scene_max_us=4000 "
              "loop_max_us=100001 loop_over_100ms=1 background_clips=7 rain_frames=2 multitouch_frames=1 "
              "max_sim_ticks=2 slowest_scene_us=2000 slowest_sim_us=300");
    // A screen change forgets the last frame: the next gap is not measured.
    t.previous = 0;
    t.begin_frame(9000000);
    EXPECT_EQ(t.max_interval, 100001);
}

// Runs one window of `frames` frames spread over 1.5 s, `slow` of them longer than 40 ms.
void window(MatchBudget& b, Viewport& v, int64_t& now, int frames, int slow, bool fingers = false) {
    const int64_t span = 1500500;  // just over 1.5 s, whatever the rounding of the sum
    const int64_t slow_gap = 45000;
    const int64_t fast_gap = (span - slow * slow_gap) / (frames - slow);
    for (int i = 0; i < frames; ++i) {
        now += i < slow ? slow_gap : fast_gap;
        if (i == frames - 1) now += span - (slow * slow_gap + (frames - slow) * fast_gap);
        b.sample(v, now, !fingers);
    }
}

TEST(MatchBudget, WindowsLowerAndRaiseTheScale) {
    Viewport v;
    MatchBudget b;
    b.reset(v);
    EXPECT_FLOAT_EQ(v.render_scale, 0.625f);
    int64_t now = 5000000;
    b.sample(v, now);  // the first sample after a reset: a gap far over 200 ms, ignored
    EXPECT_EQ(b.samples, 0);

    // 28.5 frames a second: with two slow frames nothing, with three one step down.
    window(b, v, now, 43, 2);
    EXPECT_FLOAT_EQ(v.render_scale, 0.625f);
    window(b, v, now, 43, 3);
    EXPECT_FLOAT_EQ(v.render_scale, 0.55f);
    window(b, v, now, 43, 3);
    window(b, v, now, 43, 3);
    EXPECT_FLOAT_EQ(v.render_scale, 0.5f);  // never below 0.5
    EXPECT_EQ(b.level, 2);

    // A stall of 250 ms is not sampled at all.
    const int samples = b.samples;
    now += 250000;
    b.sample(v, now);
    EXPECT_EQ(b.samples, samples);

    // Ten good windows step up, but not with a finger down: the count keeps growing and the
    // step comes with the first good window without one.
    for (int i = 0; i < 12; ++i) window(b, v, now, 46, 0, true);
    EXPECT_FLOAT_EQ(v.render_scale, 0.5f);
    EXPECT_EQ(b.good_windows, 12);
    window(b, v, now, 46, 0);
    EXPECT_FLOAT_EQ(v.render_scale, 0.55f);
    EXPECT_EQ(b.good_windows, 0);
    // A window at or below 29.65 starts the count again.
    for (int i = 0; i < 9; ++i) window(b, v, now, 46, 0);
    window(b, v, now, 44, 0);
    EXPECT_EQ(b.good_windows, 0);
    for (int i = 0; i < 10; ++i) window(b, v, now, 46, 0);
    EXPECT_FLOAT_EQ(v.render_scale, 0.625f);
    for (int i = 0; i < 10; ++i) window(b, v, now, 46, 0);
    EXPECT_FLOAT_EQ(v.render_scale, 0.625f);  // never above 0.625
}

}  // namespace
