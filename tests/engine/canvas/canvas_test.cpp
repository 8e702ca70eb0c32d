// The canvas drawn offscreen at 1280 x 720 and probed pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/canvas/canvas.h"
#include "engine/core/engine.h"
#include "engine/canvas/text_field.h"
#include "gl_test_env.h"

using namespace zarvo;

namespace {

const Color BG = Color::hex("081322");
const Color LIME = Color::hex("c4fa45");
const Color WHITE = Color::hex("f6fbff");
const Color RED = Color::hex("ff7746");
const Color BLUE = Color::hex("39d7ff");
const Color CARD = Color::hex("16293e");
constexpr float PI = 3.14159265f;

// Channel distance between a probed 0xRRGGBBAA pixel and a colour.
int distance(uint32_t px, const Color& c) {
    const uint32_t v = c.to_rgba8();
    const int dr = int(px >> 24) - int(v & 0xFF);
    const int dg = int((px >> 16) & 0xFF) - int((v >> 8) & 0xFF);
    const int db = int((px >> 8) & 0xFF) - int((v >> 16) & 0xFF);
    return std::max({std::abs(dr), std::abs(dg), std::abs(db)});
}

class CanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineConfig c;
        c.window.width = 1280;
        c.window.height = 720;
        c.window.vsync = false;
        engine = std::make_unique<Engine>(platform, c);
        ASSERT_TRUE(engine->ok()) << engine->error();
        ASSERT_TRUE(engine->fonts().loaded());
        engine->keep_frame_pixels(true);
    }
    const Pixels& frame() {
        engine->step_frame(1.0 / 60);
        return engine->last_frame_pixels();
    }
    uint32_t at(float x, float y) { return engine->last_frame_pixels().at(int(x), int(y)); }

    SystemPlatform platform;
    std::unique_ptr<Engine> engine;
};

}  // namespace

TEST_F(CanvasTest, EveryPrimitiveKindLandsWhereItWasDrawn) {
    auto gradient =
        CanvasTexture::radial_gradient(192, {{0, WHITE}, {0.983f, WHITE}, {1, WHITE.with_alpha(0)}});
    auto* layer = engine->root()->add_child(std::make_unique<CanvasLayer>("ui"));
    const Font regular = engine->font(), bold = engine->font(FONT_BOLD),
               heavy = engine->font(FONT_HEAVY_SLANTED);
    layer->on_draw = [&](Canvas& c) {
        c.rect({0, 0, 1280, 720}, BG);
        c.rect({40, 40, 200, 120}, LIME);
        c.rect_outline({280, 40, 200, 120}, WHITE, 4);
        c.rounded_box({520, 40, 200, 120}, CARD, 30);
        c.line({760, 60}, {960, 60}, RED, 6);
        c.line({760, 100}, {960, 100}, WHITE, 0.5f);
        const Vec2f zigzag[] = {{1000, 150}, {1060, 50}, {1120, 150}, {1180, 50}};
        c.polyline(zigzag, BLUE, 4);
        // A concave "L": its notch at the top right must stay empty.
        const Vec2f ell[] = {{40, 220}, {100, 220}, {100, 320}, {200, 320}, {200, 380}, {40, 380}};
        c.polygon(ell, LIME);
        c.disc({380, 300}, 60, BLUE);
        c.ring({560, 300}, 60, WHITE, 8);
        c.arc({740, 300}, 60, -PI / 2, 0, RED, 10, 28);
        c.texture_rect(gradient, {860, 220, 160, 160}, LIME);
        c.text(regular, {40, 500}, "¿Fútbol? ÑANDÚ Ⅱ → 3′ …", 40, WHITE);
        c.text(bold, {40, 580}, "Regular bold", 40, LIME.with_alpha(0.5f));
        c.text(heavy, {40, 660}, "ZARVO FC", 60, WHITE, 600, Align::RIGHT);
    };
    auto* sprite = layer->add_child(std::make_unique<Sprite>("knob"));
    sprite->texture = gradient;
    sprite->position = {1150, 300};
    sprite->scale = {0.5f, 0.5f};
    sprite->tint = RED;

    const std::string path = std::string(ZARVO_TEST_OUT) + "/canvas_primitives.png";
    engine->capture_next_frame(path);
    frame();
    EXPECT_TRUE(engine->last_capture_ok());

    struct Probe {
        const char* what;
        float x, y;
        Color expect;
    };
    const Probe probes[] = {
        {"filled rectangle", 140, 100, LIME},
        {"outline on its edge", 280, 100, WHITE},
        {"inside the outline", 380, 100, BG},
        {"rounded box", 620, 100, CARD},
        {"rounded corner cut off", 522, 42, BG},
        {"square corner kept", 42, 42, LIME},
        {"line", 860, 60, RED},
        {"polyline", 1030, 100, BLUE},
        {"polygon", 70, 350, LIME},
        {"polygon's notch", 150, 260, BG},
        {"disc", 380, 300, BLUE},
        {"ring", 620, 300, WHITE},
        {"ring's hole", 560, 300, BG},
        {"arc", 740 + 60 * std::cos(-PI / 4), 300 + 60 * std::sin(-PI / 4), RED},
        {"arc's open side", 740, 360, BG},
        {"tinted texture", 940, 300, LIME},
        {"texture's transparent corner", 862, 222, BG},
        {"sprite", 1150, 300, RED},
        {"sprite's edge", 1150 + 50, 300, BG},
    };
    for (const Probe& p : probes) EXPECT_LE(distance(at(p.x, p.y), p.expect), 12) << p.what;

    // A half-pixel line is drawn, but lighter than a full one.
    const uint32_t thin = at(860, 100);
    EXPECT_GT(distance(thin, BG), 20);
    EXPECT_GT(distance(thin, WHITE), 20);

    // Text left ink in its band and nothing far above it.
    int ink = 0;
    for (int x = 40; x < 600; ++x) ink += distance(at(float(x), 490), BG) > 60;
    EXPECT_GT(ink, 40);
    for (int x = 40; x < 600; ++x) EXPECT_LE(distance(at(float(x), 440), BG), 2) << x;
    // The right-aligned text ends at the right end of its width.
    int last = 0;
    for (int x = 40; x < 700; ++x) {
        for (int y = 610; y < 665; ++y) {
            if (distance(at(float(x), float(y)), BG) > 60) last = x;
        }
    }
    EXPECT_NEAR(last, 640, 8);
}

TEST_F(CanvasTest, LayersKeepTheirPixelsUntilAskedAndDrawChildOverParent) {
    Color fill = LIME;
    auto* parent = engine->root()->add_child(std::make_unique<CanvasLayer>("parent"));
    parent->on_draw = [&](Canvas& c) { c.rect({0, 0, 1280, 720}, fill); };
    auto* child = parent->add_child(std::make_unique<CanvasLayer>("child"));
    child->on_draw = [](Canvas& c) { c.rect({600, 300, 100, 100}, RED); };

    frame();
    EXPECT_LE(distance(at(100, 100), LIME), 2);
    EXPECT_LE(distance(at(650, 350), RED), 2);  // the child lies over its parent
    EXPECT_EQ(parent->draw_count(), 1u);

    // Not asked to redraw: the old picture stays though the callback would draw blue.
    fill = BLUE;
    frame();
    EXPECT_LE(distance(at(100, 100), LIME), 2);
    EXPECT_EQ(parent->draw_count(), 1u);

    // Asked several times: drawn once in the next frame.
    parent->request_redraw();
    parent->request_redraw();
    frame();
    EXPECT_LE(distance(at(100, 100), BLUE), 2);
    EXPECT_EQ(parent->draw_count(), 2u);
    EXPECT_EQ(child->draw_count(), 1u);

    // Hiding the child uncovers the parent; hiding the parent hides both.
    child->hide();
    frame();
    EXPECT_LE(distance(at(650, 350), BLUE), 2);
    child->show();
    parent->hide();
    frame();
    EXPECT_EQ(at(650, 350), 0x000000ffu);
}

TEST_F(CanvasTest, AFullScreenOfPrimitivesIsOneDraw) {
    auto* layer = engine->root()->add_child(std::make_unique<CanvasLayer>("busy"));
    auto* over = engine->root()->add_child(std::make_unique<CanvasLayer>("over"));
    const Font bold = engine->font(FONT_BOLD);
    layer->on_draw = [&](Canvas& c) {
        for (int i = 0; i < 100; ++i) {
            const float x = float(i % 10) * 128, y = float(i / 10) * 72;
            c.rounded_box({x + 4, y + 4, 120, 64}, CARD, 10);
            c.text(bold, {x + 10, y + 40}, "Jugador " + std::to_string(i), 18, WHITE, 100, Align::CENTER);
            c.disc({x + 110, y + 14}, 6, LIME);
        }
    };
    over->on_draw = [&](Canvas& c) { c.line({0, 0}, {1280, 720}, RED, 3); };
    frame();
    EXPECT_EQ(engine->canvas()->stats().draw_calls, 1u);  // two layers, 301 primitives, one draw
    EXPECT_EQ(layer->recorded().primitive_count, 300u);
}

TEST_F(CanvasTest, FittedTextStaysInsideItsWidthDownToTwelve) {
    const std::string texts[] = {"CAMPEONATO CONTINENTAL", "Introduce la dirección del equipo anfitrión.",
                                 "Ñ", "¡GOOOOL! Ⅱ"};
    for (FontStyle style : {FONT_REGULAR, FONT_BOLD, FONT_HEAVY_SLANTED}) {
        const Font f = engine->font(style);
        for (const std::string& t : texts) {
            for (float width : {60.0f, 150.0f, 400.0f}) {
                const float size = Canvas::fit_size(f, t, 40, width);
                EXPECT_GE(size, 12);
                if (size > 12) {
                    EXPECT_LE(f.measure(t, size), width) << t;
                    EXPECT_TRUE(size == 40 || f.measure(t, size + 1) > width) << t;  // the largest that fits
                }
            }
        }
        // A size of 12 or less is never changed, even when the text overruns.
        EXPECT_EQ(Canvas::fit_size(f, texts[1], 10, 20), 10);
    }

    // The ink of a fitted regular text ends inside the width.
    const Font regular = engine->font();
    auto* layer = engine->root()->add_child(std::make_unique<CanvasLayer>("fit"));
    layer->on_draw = [&](Canvas& c) { c.text(regular, {100, 100}, texts[0], 40, WHITE, 200); };
    frame();
    for (int x = 303; x < 700; ++x) {
        for (int y = 60; y < 110; ++y) ASSERT_EQ(at(float(x), float(y)), 0x000000ffu) << x << "," << y;
    }
}

TEST_F(CanvasTest, TextFieldsTakeTypingAndPressesOverEveryLayer) {
    auto* ui = engine->root()->add_child(std::make_unique<CanvasLayer>("ui"));
    ui->set_ignore_input(true);
    ui->on_draw = [](Canvas& c) { c.rect({0, 0, 1280, 720}, LIME); };
    auto* field = ui->add_child(std::make_unique<TextField>("code"));
    field->rect = {100, 100, 400, 60};
    field->placeholder = "Código privado";
    field->set_max_length(5);
    std::string submitted;
    field->on_submit = [&](const std::string& t) { submitted = t; };

    struct Sink : Node {
        bool input(const InputEvent& e) override {
            events.push_back(e);
            return true;
        }
        std::vector<InputEvent> events;
    };
    auto* sink = engine->root()->add_child(std::make_unique<Sink>());

    InputEvent press;
    press.type = InputType::MOUSE_DOWN;
    press.button = MOUSE_LEFT;
    press.pos = {150, 130};
    engine->inject(press);
    EXPECT_TRUE(field->has_focus());
    EXPECT_TRUE(sink->events.empty());  // the field took the press

    InputEvent typed;
    typed.type = InputType::TEXT;
    typed.text =
        "añb\x01\xff"
        "cdefg";  // control and broken bytes; longer than the limit
    engine->inject(typed);
    EXPECT_EQ(field->text(),
              "añb\xEF\xBF\xBD"
              "c");
    InputEvent key;
    key.type = InputType::KEY_DOWN;
    key.key = KEY_BACKSPACE;
    engine->inject(key);
    EXPECT_FALSE(engine->input_state().is_key_pressed(KEY_BACKSPACE));  // typed, not held
    key.key = KEY_ENTER;
    engine->inject(key);
    EXPECT_EQ(submitted, "añb\xEF\xBF\xBD");
    EXPECT_TRUE(sink->events.empty());  // keys went to the field

    frame();  // drawn above the layer: its dark fill covers the lime
    EXPECT_GT(distance(at(300, 110), LIME), 100);

    // A press elsewhere ends the typing and reaches the tree; keys then do too.
    press.pos = {800, 500};
    engine->inject(press);
    EXPECT_FALSE(field->has_focus());
    ASSERT_EQ(sink->events.size(), 1u);
    engine->inject(key);
    EXPECT_EQ(sink->events.size(), 2u);

    // A field reaching far past the window, or placed nowhere, draws what lies on
    // the window and nothing else.
    auto* wide = ui->add_child(std::make_unique<TextField>("wide"));
    wide->rect = {100, 300, 3e9f, 60};
    auto* lost = ui->add_child(std::make_unique<TextField>("lost"));
    lost->rect = {std::nanf(""), 500, 200, 60};
    frame();
    EXPECT_GT(distance(at(700, 330), LIME), 100);
    EXPECT_LE(distance(at(700, 530), LIME), 2);
    wide->hide();
    lost->hide();

    // A hidden field takes nothing and loses the focus.
    field->grab_focus();
    field->hide();
    EXPECT_FALSE(field->has_focus());
    press.pos = {150, 130};
    engine->inject(press);
    EXPECT_EQ(sink->events.size(), 3u);
}

TEST_F(CanvasTest, ALayerThatTakesPointerInputStopsItAndOneThatIgnoresItDoesNot) {
    struct Sink : Node {
        bool input(const InputEvent& e) override {
            types.push_back(e.type);
            return false;
        }
        std::vector<InputType> types;
    };
    auto* sink = engine->root()->add_child(std::make_unique<Sink>());
    auto* below = engine->root()->add_child(std::make_unique<CanvasLayer>("below"));
    auto* top = engine->root()->add_child(std::make_unique<CanvasLayer>("top"));
    top->set_ignore_input(true);
    int taken = 0;
    below->on_input = [&](const InputEvent&) { ++taken; };

    InputEvent touch;
    touch.type = InputType::TOUCH_DOWN;
    touch.pos = {10, 10};
    engine->inject(touch);  // passes the top layer, stops at the one below
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(sink->types.empty());

    InputEvent key;
    key.type = InputType::KEY_DOWN;
    key.key = 'j';
    engine->inject(key);  // keys are not pointer input
    EXPECT_EQ(sink->types.size(), 1u);

    below->set_ignore_input(true);
    engine->inject(touch);
    EXPECT_EQ(sink->types.size(), 2u);
    below->set_ignore_input(false);
    below->hide();  // a hidden layer takes nothing
    engine->inject(touch);
    EXPECT_EQ(sink->types.size(), 3u);
    EXPECT_EQ(taken, 1);
}

TEST_F(CanvasTest, AFullGlyphAtlasStartsOverAndRetainedLayersDrawAgain) {
    const Font regular = engine->font(), heavy = engine->font(FONT_HEAVY_SLANTED);
    auto* kept = engine->root()->add_child(std::make_unique<CanvasLayer>("kept"));
    kept->on_draw = [&](Canvas& c) { c.text(regular, {20, 60}, "Marcador 2–1", 40, WHITE); };
    frame();
    const Pixels before = engine->last_frame_pixels();

    // Another layer fills the atlas with big glyphs, invisibly, until it starts over.
    auto* filler = engine->root()->add_child(std::make_unique<CanvasLayer>("filler"));
    int from = 60;
    filler->on_draw = [&](Canvas& c) {
        for (int s = from; s < from + 8; ++s) {
            c.text(heavy, {0, 700}, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                   float(s), WHITE.with_alpha(0));
        }
    };
    const uint32_t generation = engine->fonts().atlas().generation();
    for (int i = 0; i < 40 && engine->fonts().atlas().generation() == generation; ++i) {
        from += 8;
        filler->request_redraw();
        frame();
    }
    ASSERT_NE(engine->fonts().atlas().generation(), generation);
    frame();
    EXPECT_GE(kept->draw_count(), 2u);  // recorded again against the fresh atlas
    const Pixels& after = engine->last_frame_pixels();
    int differ = 0;
    for (int y = 10; y < 75; ++y) {
        for (int x = 10; x < 400; ++x) differ += before.at(x, y) != after.at(x, y);
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(CanvasTest, AnAtlasStartedOverByATextFieldLeavesNoLayerWithGoneGlyphs) {
    const Font regular = engine->font();
    auto* kept = engine->root()->add_child(std::make_unique<CanvasLayer>("kept"));
    kept->on_draw = [&](Canvas& c) { c.text(regular, {20, 60}, "Marcador 2–1", 40, WHITE); };
    frame();
    const Pixels before = engine->last_frame_pixels();

    // The field, drawn after every layer, grows its text until its glyphs fill the
    // atlas: the layers drawn before it in that frame must not show the lost glyphs.
    auto* field = engine->root()->add_child(std::make_unique<TextField>("host"));
    field->rect = {600, 600, 600, 60};
    field->set_text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const uint32_t generation = engine->fonts().atlas().generation();
    for (int size = 60; size < 400 && engine->fonts().atlas().generation() == generation; size += 7) {
        field->text_size = float(size);
        frame();
    }
    ASSERT_NE(engine->fonts().atlas().generation(), generation);
    const Pixels& after = engine->last_frame_pixels();  // the very frame it started over
    int differ = 0;
    for (int y = 10; y < 75; ++y) {
        for (int x = 10; x < 400; ++x) differ += before.at(x, y) != after.at(x, y);
    }
    EXPECT_EQ(differ, 0);
}
