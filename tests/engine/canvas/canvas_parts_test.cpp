// Pieces of the canvas that need no GL: colours, gradients and recorded geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/canvas/canvas.h"

using namespace zarvo;

TEST(CanvasParts, ColoursParseAndDerive) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t rgba8;  // R in the low byte
    };
    const Case cases[] = {
        {"c4fa45", true, 0xff45fac4u},
        {"#081322", true, 0xff221308u},
        {"f6fbff80", true, 0x80fffbf6u},
        {"C4FA45", true, 0xff45fac4u},
        {"c4fa4", false, 0},
        {"c4fa45f", false, 0},
        {"zzzzzz", false, 0},
        {"", false, 0},
        {"#", false, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = Color::parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->to_rgba8(), c.rgba8) << c.text;
        }
    }
    EXPECT_EQ(Color::hex("nope", Color{1, 0, 0, 1}), (Color{1, 0, 0, 1}));

    const Color card = Color::hex("16293e");
    const Color lit = card.lightened(0.09f);
    EXPECT_NEAR(lit.r, card.r + (1 - card.r) * 0.09f, 1e-6);
    EXPECT_NEAR(card.darkened(0.5f).g, card.g * 0.5f, 1e-6);
    EXPECT_EQ(card.with_alpha(0.25f).a, 0.25f);
    EXPECT_EQ((Color{2, -1, std::nanf(""), 0.5f}).to_rgba8(), 0x800000ffu);  // clamped, NaN as 0
}

TEST(CanvasParts, RadialGradientFollowsItsStops) {
    const Color w = Color::hex("ffffff");
    // The rim of the controls: transparent, a white band, transparent.
    const Pixels p = CanvasTexture::radial_gradient_pixels(
        192,
        {{0.953f, w}, {0, w.with_alpha(0)}, {0.939f, w.with_alpha(0)}, {0.985f, w}, {1.0f, w.with_alpha(0)}});
    ASSERT_EQ(p.width, 192);
    auto alpha_at = [&](float d) {  // along the middle row, d from the centre to the edge
        const int x = 96 + int(std::lround(d * 96 - 0.5f));
        return int(p.at(x, 96) & 0xFF);
    };
    EXPECT_EQ(alpha_at(0.0f), 0);
    EXPECT_EQ(alpha_at(0.5f), 0);
    EXPECT_EQ(alpha_at(0.97f), 255);
    EXPECT_EQ(p.at(0, 0) & 0xFF, 0u);  // corners lie past the last stop
    EXPECT_EQ(p.at(96, 96) >> 8, 0xffffffu);

    EXPECT_TRUE(CanvasTexture::radial_gradient_pixels(0, {}).empty());
    EXPECT_EQ(CanvasTexture::radial_gradient(16, {})->pixels().at(8, 8), 0u);  // no stops: clear
    EXPECT_EQ(CanvasTexture::from_image_data("not a png"), nullptr);
}

TEST(CanvasParts, BadGeometryRecordsNothingAndNeverCrashes) {
    DrawList list;
    Canvas c(list, nullptr, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    c.rect({nan, 0, 10, 10}, {});
    c.rect({0, 0, -5, 10}, {});
    c.rounded_box({0, 0, 10, inf}, {}, 3);
    c.line({0, 0}, {0, 0}, {}, 3);  // no direction
    c.line({0, 0}, {10, 10}, {}, nan);
    c.disc({0, 0}, -1, {});
    c.arc({0, 0}, 10, 0, 0, {}, 2);
    const Vec2f flat[] = {{0, 0}, {5, 0}, {10, 0}};
    c.polygon(flat, {});  // no area
    const Vec2f two[] = {{0, 0}, {nan, 1}};
    c.polyline(two, {}, 2);
    c.text(Font(), {0, 0}, "sin fuente", 20, {});  // no font library: no text
    c.texture_rect(nullptr, {0, 0, 10, 10});
    EXPECT_TRUE(list.vertices.empty());
    EXPECT_TRUE(list.commands.empty());

    // A huge segment count is capped; a closed ring and an open arc both record.
    c.disc({0, 0}, 10, {}, 1 << 30);
    EXPECT_LE(list.vertices.size(), 2u * 4096u);
    list.clear();
    c.arc({0, 0}, 10, 0, 2 * 3.14159265f, {}, 2, 28);
    const size_t full = list.indices.size();
    list.clear();
    c.arc({0, 0}, 10, 0, 3.14159265f, {}, 2, 14);
    EXPECT_LT(list.indices.size(), full);
    EXPECT_EQ(list.commands.size(), 1u);

    // A concave polygon is cut into n - 2 triangles plus its fringe.
    list.clear();
    const Vec2f ell[] = {{0, 0}, {10, 0}, {10, 20}, {30, 20}, {30, 30}, {0, 30}};
    c.polygon(ell, {}, false);
    EXPECT_EQ(list.indices.size(), 3u * 4u);
    // Given the other way round it is the same shape.
    list.clear();
    const Vec2f lle[] = {{0, 30}, {30, 30}, {30, 20}, {10, 20}, {10, 0}, {0, 0}};
    c.polygon(lle, {}, false);
    EXPECT_EQ(list.indices.size(), 3u * 4u);
}

TEST(CanvasParts, AnArcOfAnySweepIsAtMostOneTurn) {
    DrawList list;
    Canvas c(list, nullptr, 1.0f);
    c.ring({0, 0}, 40, {}, 3);
    const size_t ring = list.vertices.size();
    // Sweeps of many turns (an angle left to grow, a stray value) draw one full turn.
    for (float sweep : {4 * 3.14159265f, 1e7f, -1e7f, 1e30f, -3e38f}) {
        list.clear();
        c.arc({0, 0}, 40, 1.0f, 1.0f + sweep, {}, 3);
        EXPECT_GT(list.vertices.size(), 0u) << sweep;
        EXPECT_LE(list.vertices.size(), ring + 8) << sweep;
    }
}

TEST(CanvasParts, RectanglesOwnTheirLeftAndTopEdgesOnly) {
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_FALSE(r.contains({40, 30}));
    EXPECT_FALSE(r.contains({20, 60}));
    EXPECT_TRUE(r.contains({39.99f, 59.99f}));
}
