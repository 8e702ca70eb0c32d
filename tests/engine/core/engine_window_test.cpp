// The window, its GL 3.3 context, the loop and the capture, offscreen.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "engine/canvas/canvas.h"
#include "engine/core/engine.h"
#include "gl_test_env.h"

using namespace zarvo;

namespace {

struct Counter : Node {
    Counter() : Node("counter") {}
    void tick(double dt) override {
        ++ticks;
        tick_dt = dt;
    }
    void process(double dt) override {
        ++frames;
        frame_dt = dt;
    }
    int ticks = 0;
    int frames = 0;
    double frame_dt = 0;
    double tick_dt = 0;
};

EngineConfig small_window() {
    EngineConfig c;
    c.window.width = 320;
    c.window.height = 180;
    c.window.vsync = false;
    return c;
}

}  // namespace

TEST(EngineWindow, OpensACoreContextAndCapturesTheFrameAsPng) {
    SystemPlatform platform;
    Engine engine(platform, small_window());
    ASSERT_TRUE(engine.ok()) << engine.error();
    EXPECT_EQ(engine.window()->glsl_header(), "#version 330 core\n");
    EXPECT_GE(epoxy_gl_version(), 33);
    if (const char* v = std::getenv("MESA_GL_VERSION_OVERRIDE"); v && std::string(v) == "3.3") {
        EXPECT_EQ(engine.window()->gl_version().substr(0, 3), "3.3");  // held to 3.3 as CI is
    }
    EXPECT_TRUE(epoxy_is_desktop_gl());
    EXPECT_EQ(platform.renderer_kind(), RendererKind::FORWARD);

    // The 3D pass draws before everything else: the left half red, on a blue clear.
    engine.set_clear_color(0, 0, 1);
    engine.set_scene_pass([](const ScenePass& p) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, p.width / 2, p.height);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });
    const std::string path = std::string(ZARVO_TEST_OUT) + "/engine_window.png";
    std::remove(path.c_str());
    engine.keep_frame_pixels(true);
    engine.capture_next_frame(path);
    engine.step_frame(1.0 / 60);
    EXPECT_TRUE(engine.last_capture_ok());
    EXPECT_EQ(engine.frames_drawn(), 1u);

    const Pixels& px = engine.last_frame_pixels();
    ASSERT_EQ(px.width, 320);
    ASSERT_EQ(px.height, 180);
    EXPECT_EQ(px.at(10, 10), 0xff0000ffu);    // top left: red (rows are top first)
    EXPECT_EQ(px.at(310, 170), 0x0000ffffu);  // bottom right: blue

    std::ifstream png(path, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    // A path that can't be written is reported, never a crash.
    engine.capture_next_frame("/nonexistent-dir/x.png");
    engine.step_frame(1.0 / 60);
    EXPECT_FALSE(engine.last_capture_ok());
}

TEST(EngineWindow, TheLoopTicksSixtyTimesASecondAndProcessesEveryFrame) {
    SystemPlatform platform;
    Engine engine(platform, small_window());
    ASSERT_TRUE(engine.ok()) << engine.error();
    auto* c = engine.root()->add_child(std::make_unique<Counter>());
    for (int i = 0; i < 25; ++i) engine.step_frame(1.0 / 25);  // one second at 25 fps
    EXPECT_EQ(c->ticks, 60);
    EXPECT_EQ(c->frames, 25);
    EXPECT_DOUBLE_EQ(c->tick_dt, 1.0 / 60);
    EXPECT_EQ(engine.frames_drawn(), 25u);

    engine.set_max_ticks_per_frame(3);
    engine.step_frame(1.5);  // a stall
    EXPECT_EQ(c->ticks, 63);

    // Back request and focus loss arrive as notifications; a window event is enough.
    struct Listener : Node {
        void notification(Notification w) override {
            (w == Notification::BACK_REQUEST ? back : w == Notification::FOCUS_OUT ? focus : regained)++;
        }
        int back = 0, focus = 0, regained = 0;
    };
    auto* l = engine.root()->add_child(std::make_unique<Listener>());
    InputEvent back;
    back.type = InputType::KEY_DOWN;
    back.key = KEY_BACK;
    engine.inject(back);
    EXPECT_EQ(l->back, 1);

    // Losing the focus twice over (minimised, then unfocused) is one notice; the focus
    // must come back before the next one.
    auto window_event = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    window_event(SDL_WINDOWEVENT_MINIMIZED);
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    engine.step_frame(0);
    EXPECT_EQ(l->focus, 1);
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    window_event(SDL_WINDOWEVENT_RESTORED);  // the focus back twice over is one notice too
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    engine.step_frame(0);
    EXPECT_EQ(l->focus, 2);
    EXPECT_EQ(l->regained, 1);
}

TEST(EngineWindow, HeadlessRunsTheTreeWithoutAWindow) {
    SystemPlatform platform;
    EngineConfig config;
    config.headless = true;
    Engine engine(platform, config);
    ASSERT_TRUE(engine.ok()) << engine.error();
    EXPECT_TRUE(engine.headless());
    auto* c = engine.root()->add_child(std::make_unique<Counter>());
    for (int i = 0; i < 60; ++i) engine.step_frame(1.0 / 60);
    EXPECT_EQ(c->ticks, 60);
    EXPECT_EQ(engine.frames_drawn(), 0u);

    // An absurd frame length is a stall like any other (the limit's ticks, a frame
    // time capped at an hour); one that is no number at all is no time.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double dt;
        bool stall;
    };
    for (const Case& k : {Case{1e300, true}, Case{1e18, true}, Case{inf, false}, Case{nan, false}}) {
        const int before = c->ticks;
        engine.step_frame(k.dt);
        EXPECT_EQ(c->ticks - before, k.stall ? engine.max_ticks_per_frame() : 0) << k.dt;
        EXPECT_GE(c->frame_dt, k.stall ? 1.0 : 0.0) << k.dt;
        EXPECT_LE(c->frame_dt, k.stall ? 3600.0 : 0.0) << k.dt;
    }
}

TEST(EngineWindow, TheCanvasKeepsItsShapeAndTheWholeFrameCanBeScaled) {
    SystemPlatform platform;
    EngineConfig config = small_window();
    config.window.width = 640;
    config.window.height = 480;  // taller than 16:9: bands above and below the canvas
    Engine engine(platform, config);
    ASSERT_TRUE(engine.ok()) << engine.error();
    engine.keep_frame_pixels(true);
    engine.set_clear_color(0, 0, 1);
    ScenePass seen;
    engine.set_scene_pass([&](const ScenePass& p) { seen = p; });
    auto* layer = engine.root()->add_child(std::make_unique<CanvasLayer>("ui"));
    layer->on_draw = [](Canvas& c) {
        c.rect({0, 0, 640, 360}, Color::hex("ff0000"));  // the canvas's top left quarter
    };

    engine.step_frame(1.0 / 60);
    EXPECT_EQ(seen.width, 640);
    EXPECT_EQ(seen.framebuffer, 0u);
    const Pixels& a = engine.last_frame_pixels();
    EXPECT_EQ(a.at(100, 30), 0x0000ffffu);   // band above the canvas: the 3D view's clear
    EXPECT_EQ(a.at(100, 100), 0xff0000ffu);  // canvas scaled by 0.5 and moved down by 60
    EXPECT_EQ(a.at(400, 100), 0x0000ffffu);

    engine.set_scale_mode(ScaleMode::WHOLE_FRAME);
    engine.step_frame(1.0 / 60);
    EXPECT_EQ(seen.width, 1280);  // the 3D view renders at the design size
    EXPECT_EQ(seen.height, 720);
    EXPECT_NE(seen.framebuffer, 0u);
    const Pixels& b = engine.last_frame_pixels();
    EXPECT_EQ(b.at(100, 30), 0x000000ffu);  // outside the scaled picture: black
    EXPECT_EQ(b.at(100, 100), 0xff0000ffu);
    EXPECT_EQ(b.at(400, 100), 0x0000ffffu);
}

TEST(EngineWindow, TheCanvasShadersRunOnAnEs3Context) {
    SystemPlatform platform;
    EngineConfig config = small_window();
    config.window.gles = true;
    Engine engine(platform, config);
    if (!engine.ok()) GTEST_SKIP() << "no OpenGL ES 3.0 here: " << engine.error();
    EXPECT_EQ(engine.window()->glsl_header().substr(0, 15), "#version 300 es");
    EXPECT_FALSE(epoxy_is_desktop_gl());
    EXPECT_NE(platform.renderer_kind(), RendererKind::FORWARD);
    engine.keep_frame_pixels(true);
    const Font bold = engine.font(FONT_BOLD);
    auto* layer = engine.root()->add_child(std::make_unique<CanvasLayer>("ui"));
    layer->on_draw = [&](Canvas& c) {
        c.rect({0, 0, 640, 720}, Color::hex("c4fa45"));
        c.text(bold, {700, 400}, "GOL", 200, Color::hex("ffffff"));
    };
    engine.step_frame(1.0 / 60);
    const Pixels& px = engine.last_frame_pixels();
    EXPECT_EQ(px.at(40, 90), 0xc4fa45ffu);
    int ink = 0;
    for (int x = 160; x < 320; ++x) ink += px.at(x, 80) == 0xffffffffu;
    EXPECT_GT(ink, 5);
}

TEST(EngineWindow, TexturesLeaveTheGpuWithTheirLastUser) {
    SystemPlatform platform;
    std::shared_ptr<CanvasTexture> outliving;
    {
        Engine engine(platform, small_window());
        ASSERT_TRUE(engine.ok()) << engine.error();
        auto live_textures = [] {
            int n = 0;
            for (GLuint name = 1; name < 512; ++name) n += glIsTexture(name) == GL_TRUE;
            return n;
        };
        const Color white{1, 1, 1, 1};
        auto disk = CanvasTexture::radial_gradient(32, {{0, white}, {1, white.with_alpha(0)}});
        outliving = CanvasTexture::radial_gradient(16, {{0, white}});
        auto* layer = engine.root()->add_child(std::make_unique<CanvasLayer>("hud"));
        layer->on_draw = [&](Canvas& c) {
            c.texture_rect(disk, {10, 10, 100, 100});
            c.texture_rect(outliving, {200, 10, 100, 100});
        };
        auto* knob = layer->add_child(std::make_unique<Sprite>("knob"));
        knob->texture = disk;
        knob->position = {640, 360};
        engine.step_frame(1.0 / 60);
        const int drawn = live_textures();

        // The layer draws something else, the sprite goes, the game drops its handle:
        // the picture's GL texture goes with the last of them.
        layer->on_draw = [&](Canvas& c) { c.texture_rect(outliving, {200, 10, 100, 100}); };
        layer->request_redraw();
        layer->remove_child(knob);
        disk.reset();
        engine.step_frame(1.0 / 60);
        engine.step_frame(1.0 / 60);
        EXPECT_EQ(live_textures(), drawn - 1);
    }
    outliving.reset();  // after its context: nothing to delete, no GL call, no crash
}
