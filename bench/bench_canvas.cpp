// A full screen's canvas work: recording a menu screen's primitives, and whole frames
// drawn offscreen (recorded every frame, or retained).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/canvas/canvas.h"
#include "engine/core/engine.h"

using namespace zarvo;

namespace {

const Color INK = Color::hex("081322");
const Color CARD = Color::hex("16293e");
const Color SOFT = Color::hex("afc3d9");
const Color WHITE = Color::hex("f6fbff");
const Color LIME = Color::hex("c4fa45");

// About what the busiest menu draws: a bar, 36 option rows and buttons with fitted
// labels, crests as discs and rings, a table of lines: 330 primitives.
void menu_screen(Canvas& c, const Font& regular, const Font& bold, const Font& heavy) {
    c.rect({0, 0, 1280, 720}, INK);
    c.rect({0, 0, 1280, 74}, Color::hex("050c16"));
    c.text(heavy, {120, 50}, "ZARVO", 34, WHITE);
    const char* tabs[] = {"INICIO", "MI CLUB", "TORNEOS", "EN LÍNEA", "AJUSTES"};
    for (int i = 0; i < 5; ++i) {
        c.text(bold, {340 + float(i) * 160, 46}, tabs[i], 19, i == 1 ? LIME : WHITE, 150, Align::CENTER);
    }
    c.disc({1180, 37}, 8, LIME);
    c.text(bold, {1195, 45}, "12.450", 20, WHITE);
    c.text(heavy, {54, 130}, "PLANTILLA DEL CLUB", 44, WHITE, 1172);
    // The grid fills left to right, then down: i % 3 picks the column and i / 3 the row. Row i =
    // 4, the lime one, lands in column 1, row 1, at x = 449, y = 206. The last, i = 35, starts at
    // (844, 666) and ends at (1224, 706), still inside the 1280 × 720 screen.
    for (int i = 0; i < 36; ++i) {
        const float x = 54 + float(i % 3) * 395, y = 160 + float(i / 3) * 46;
        c.rounded_box({x, y, 380, 40}, i == 4 ? LIME : CARD, 10);
        // The label string is built anew for every row, so its formatting is part of the recording
        // time.
        c.text(bold, {x + 12, y + 27}, "Jugador número " + std::to_string(i + 1), 17, WHITE, 220);
        c.text(regular, {x + 240, y + 27}, "DEL · 78", 15, SOFT, 90, Align::RIGHT);
        c.ring({x + 356, y + 20}, 11, LIME, 2);
        c.disc({x + 356, y + 20}, 7, WHITE);
        c.arc({x + 356, y + 20}, 15, -1.57f, 1.0f, LIME, 3, 20);
        const Vec2f mark[] = {{x + 330, y + 12}, {x + 338, y + 20}, {x + 330, y + 28}};
        c.polyline(mark, SOFT, 2);
    }
    // The lines climb from y = 720 to y = 651 in steps of 3, so they cross the lowest option rows.
    for (int i = 0; i < 24; ++i) c.line({54, 720 - float(i) * 3}, {1226, 720 - float(i) * 3}, CARD, 0.75f);
}

// An engine that draws without a visible window. The variables are set before the engine is
// created, and the last argument 0 leaves a value already present in the environment in place, so
// a run can choose another driver from outside.
struct Offscreen {
    Offscreen() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 0);
        setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
        EngineConfig c;
        // With vsync on, a frame could wait for the display and the timing would show the refresh
        // rate instead of the work.
        c.window.vsync = false;
        engine = std::make_unique<Engine>(platform, c);
    }
    // Declared before the engine, so that it is constructed first and destroyed last; the engine
    // is built on it.
    SystemPlatform platform;
    std::unique_ptr<Engine> engine;
};

void BM_CanvasRecordMenu(benchmark::State& state) {
    FontLibrary fonts;
    fonts.load_default();
    const Font regular = fonts.font(FONT_REGULAR), bold = fonts.font(FONT_BOLD),
               heavy = fonts.font(FONT_HEAVY_SLANTED);
    // One list serves all iterations. It is cleared at the start of a pass, not at the end, so the
    // last screen is still there when the counters are read after the loop.
    DrawList list;
    size_t vertices = 0;
    for (auto _ : state) {
        list.clear();
        Canvas c(list, &fonts, 1.0f);
        menu_screen(c, regular, bold, heavy);
        vertices = list.vertices.size();
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["primitives"] = double(list.primitive_count);
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_CanvasRecordMenu)->Unit(benchmark::kMicrosecond);

// Times whole frames of one layer holding the menu. With `redraw` the layer is asked to record
// again before each timed frame; without it the frames reuse what the first one recorded.
void frame_bench(benchmark::State& state, bool redraw) {
    Offscreen o;
    if (!o.engine->ok()) {
        state.SkipWithError(o.engine->error().c_str());
        return;
    }
    const Font regular = o.engine->font(), bold = o.engine->font(FONT_BOLD),
               heavy = o.engine->font(FONT_HEAVY_SLANTED);
    auto* layer = o.engine->root()->add_child(std::make_unique<CanvasLayer>("ui"));
    // The fonts are captured by reference and live only in this function, so no frame may be
    // stepped after it returns.
    layer->on_draw = [&](Canvas& c) { menu_screen(c, regular, bold, heavy); };
    o.engine->step_frame(1.0 / 60);  // glyphs rasterised once, outside the timing
    for (auto _ : state) {
        if (redraw) layer->request_redraw();
        o.engine->step_frame(1.0 / 60);
    }
    state.counters["draw_calls"] = double(o.engine->canvas()->stats().draw_calls);
}

void BM_CanvasFrameRedrawn(benchmark::State& state) {
    frame_bench(state, true);
}
void BM_CanvasFrameRetained(benchmark::State& state) {
    frame_bench(state, false);
}
BENCHMARK(BM_CanvasFrameRedrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrameRetained)->Unit(benchmark::kMillisecond);

void BM_LabelFit(benchmark::State& state) {
    FontLibrary fonts;
    fonts.load_default();
    const Font bold = fonts.font(FONT_BOLD);
    // Only the fitting is timed: the fonts are loaded beforehand, and no canvas or GL context is
    // needed.
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Canvas::fit_size(bold, "Introduce la dirección del equipo anfitrión.", 20, 100));
    }
}
BENCHMARK(BM_LabelFit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
