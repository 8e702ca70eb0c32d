// Text without a window: FreeType measurement, the glyph atlas, Spanish upper case and
// the editing of a text field.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/canvas/canvas.h"
#include "engine/canvas/font.h"
#include "engine/canvas/glyph_atlas.h"
#include "engine/core/node.h"
#include "engine/canvas/text_field.h"
#include "base/utf8.h"

using namespace zarvo;

namespace {
FontLibrary& fonts() {
    static FontLibrary lib;  // one typeface load for the whole program
    if (!lib.loaded()) lib.load_default();
    return lib;
}
}  // namespace

TEST(Text, MeasurementGrowsWithSizeAndWithTheBoldFaces) {
    ASSERT_TRUE(fonts().loaded());
    const Font regular = fonts().font(FONT_REGULAR);
    const Font bold = regular.variation(FONT_BOLD);
    const Font heavy = regular.variation(FONT_HEAVY_SLANTED);
    EXPECT_EQ(bold.style().embolden, 0.8f);
    EXPECT_EQ(heavy.style().slant, 0.13f);
    const std::string t = "Teluvia · Campeón del mundo";
    float previous[3] = {0, 0, 0};
    for (int size = 12; size <= 110; size += 7) {
        const float w[3] = {regular.measure(t, float(size)), bold.measure(t, float(size)),
                            heavy.measure(t, float(size))};
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(w[k], previous[k]) << size;
            previous[k] = w[k];
        }
        EXPECT_GT(w[1], w[0]) << size;
        EXPECT_GT(w[2], w[1]) << size;
    }
    // Width is additive over characters (kerning aside) and empty for nothing.
    EXPECT_EQ(regular.measure("", 20), 0);
    EXPECT_EQ(regular.measure("abc", 0), 0);
    EXPECT_EQ(regular.measure("abc", -5), 0);
    EXPECT_NEAR(regular.measure("ab", 20), regular.measure("a", 20) + regular.measure("b", 20), 0.5f);
}

TEST(Text, EveryCharacterOfTheGameHasAGlyphAndOthersGetTheFallback) {
    for (char32_t cp : std::u32string(U"áéíóúÁÉÍÓÚñÑüÜ¿¡·–›‹…′→←°Ⅱ")) {
        EXPECT_TRUE(fonts().has_glyph(cp)) << uint32_t(cp);
    }
    EXPECT_FALSE(fonts().has_glyph(0x4E2D));
    const Font f = fonts().font();
    EXPECT_GT(f.measure("\xE4\xB8\xAD", 20), 0);  // the fallback box takes room
    // Broken UTF-8 measures like the replacement character, never crashes.
    EXPECT_GT(f.measure("\xC3", 20), 0);

    std::vector<GlyphQuad> quads;
    const float w = fonts().layout(f, "Ⅱ →", 48, 10, 100, 1.0f, quads);
    EXPECT_NEAR(w, f.measure("Ⅱ →", 48), 0.01f);
    ASSERT_EQ(quads.size(), 2u);  // the blank has no ink
    EXPECT_LT(quads[0].y0, 100);  // ink above the baseline
    EXPECT_GE(quads[0].x0, 10);
}

TEST(Text, FittingCopesWithAnySizeAndWidth) {
    const Font f = fonts().font(FONT_BOLD);
    const std::string t = "Introduce la dirección del equipo anfitrión.";
    // The size steps down by 1 from the one asked for: the first that fits, or 12.
    auto stepped = [&](float size, float width) {
        while (size > 12 && f.measure(t, size) > width) size -= 1;
        return size;
    };
    for (float size : {20.0f, 53.5f, 110.0f, 2000.0f}) {
        for (float width : {1.0f, 100.0f, 441.0f, 1150.0f, 1e6f}) {
            EXPECT_EQ(Canvas::fit_size(f, t, size, width), stepped(size, width)) << size << " in " << width;
        }
    }
    // Sizes far past any screen still give an answer that fits.
    for (float size : {1e9f, 1e30f, 3e38f}) {
        const float s = Canvas::fit_size(f, t, size, 441);
        EXPECT_LE(f.measure(t, s), 441) << size;
        EXPECT_GT(f.measure(t, s + 1), 441) << size;
    }

    // A width that is not a number is no width; nothing recorded is ever non-finite.
    DrawList list;
    Canvas c(list, &fonts(), 1.0f);
    for (float width : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        for (Align align : {Align::LEFT, Align::CENTER, Align::RIGHT}) {
            list.clear();
            EXPECT_NEAR(c.text(f, {10, 50}, "Peña", 20, {}, width, align), f.measure("Peña", 20), 0.01f);
            ASSERT_FALSE(list.vertices.empty());
            for (const CanvasVertex& v : list.vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        }
    }
}

TEST(Text, AtlasGrowsKeepingItsTexelsThenStartsOver) {
    GlyphAtlas atlas;
    AtlasRect first;
    ASSERT_TRUE(atlas.allocate(100, 100, first));
    const uint8_t ink[4] = {9, 9, 9, 9};
    atlas.blit({first.x, first.y, 2, 2}, ink, 2);
    const uint32_t resizes = atlas.resizes();
    AtlasRect r;
    int placed = 1;
    while (atlas.generation() == 0) {
        ASSERT_TRUE(atlas.allocate(200, 200, r));
        ++placed;
        if (atlas.height() > GlyphAtlas::START_HEIGHT && atlas.generation() == 0) {
            // Grown: the old rectangle's texels are where they were.
            EXPECT_EQ(atlas.data()[size_t(first.y) * GlyphAtlas::WIDTH + size_t(first.x)], 9);
        }
    }
    EXPECT_GT(atlas.resizes(), resizes);
    EXPECT_GT(placed, 100);
    EXPECT_EQ(atlas.height(), GlyphAtlas::START_HEIGHT);     // started over, small again
    EXPECT_EQ(atlas.data()[0], 255);                         // with its white block
    EXPECT_FALSE(atlas.allocate(GlyphAtlas::WIDTH, 10, r));  // never fits
    EXPECT_FALSE(atlas.allocate(-1, 10, r));
}

TEST(Text, SpanishUpperCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"campeón", "CAMPEÓN"},
        {"año niño", "AÑO NIÑO"},
        {"pingüino", "PINGÜINO"},
        {"¿qué?", "¿QUÉ?"},
        {"straße", "STRASSE"},
        {"3′ → ½", "3′ → ½"},
        {"ÁÉ ya", "ÁÉ YA"},
        {"\xFF"
         "a",
         "\xEF\xBF\xBD"
         "A"},
    };
    for (const Case& c : cases) EXPECT_EQ(upper_es(c.in), c.out) << c.in;
    EXPECT_EQ(utf8_length("añ…"), 3u);
    EXPECT_EQ(utf8_prefix("añ…x", 2), "añ");
    EXPECT_EQ(utf8_decode("\xC0\x80").size(), 2u);       // overlong NUL: two bad bytes
    EXPECT_EQ(utf8_decode("\xED\xA0\x80")[0], 0xFFFDu);  // a surrogate is malformed
}

TEST(Text, FieldEditingHonoursTheLimitTheCaretAndTheSelection) {
    SceneTree tree;
    auto* f = tree.root()->add_child(std::make_unique<TextField>("name"));
    f->set_max_length(21);
    f->set_text("  Club Atlético de la Sierra Norte  ");
    EXPECT_EQ(utf8_length(f->text()), 21u);
    EXPECT_EQ(f->caret(), 21u);

    auto key = [&](int32_t k, bool shift = false, bool ctrl = false) {
        InputEvent e;
        e.type = InputType::KEY_DOWN;
        e.key = k;
        e.shift = shift;
        e.ctrl = ctrl;
        return f->handle(e, &fonts());
    };
    auto type = [&](const std::string& s) {
        InputEvent e;
        e.type = InputType::TEXT;
        e.text = s;
        return f->handle(e, &fonts());
    };
    EXPECT_FALSE(key(KEY_BACKSPACE));  // no focus: nothing taken
    f->grab_focus();
    ASSERT_TRUE(f->has_focus());
    f->set_text("Peña");
    EXPECT_TRUE(key(KEY_HOME));
    EXPECT_TRUE(type("La "));
    EXPECT_EQ(f->text(), "La Peña");
    key(KEY_END);
    key(KEY_LEFT, true);
    key(KEY_LEFT, true);
    EXPECT_TRUE(f->has_selection());
    type("x");
    EXPECT_EQ(f->text(), "La Pex");
    key('a', false, true);
    key(KEY_DELETE);
    EXPECT_EQ(f->text(), "");
    key(KEY_BACKSPACE);  // on empty text: nothing happens
    EXPECT_EQ(f->caret(), 0u);
    EXPECT_FALSE(key(KEY_ESCAPE));  // Escape is the game's back, not the field's

    std::string submitted = "-";
    f->on_submit = [&](const std::string& t) { submitted = t; };
    type("Ü");
    key(KEY_ENTER);
    EXPECT_EQ(submitted, "Ü");

    // Removing the field takes the focus with it.
    tree.root()->remove_child(f);
    EXPECT_EQ(tree.focus_owner(), nullptr);
}
