// The window, its GL 3.3 context, the loop and the capture, offscreen.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "gl_test_env.h"

using namespace zarvo;

namespace {

struct Counter : Node {
    Counter() : Node("counter") {}
    void tick(double dt) override {
        ++ticks;
        tick_dt = dt;
    }
    void process(double) override { ++frames; }
    int ticks = 0;
    int frames = 0;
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
        void notification(Notification w) override { (w == Notification::BACK_REQUEST ? back : focus)++; }
        int back = 0, focus = 0;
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
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    engine.step_frame(0);
    EXPECT_EQ(l->focus, 2);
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
