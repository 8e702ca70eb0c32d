/*
 * Builds the two logos as polygons and text in masks, leaving colour to the caller. Dimensions are
 * fractions of the given size or height, so a logo keeps its proportions at any scale; y grows
 * downward.
 */
#include "brand.h"

#include <cmath>

namespace zarvo::art {

void teluvia_mark(Mask& m, float x, float y, float size) {
    // A light at the bottom left and three arcs of signal spreading up and right from it.
    const P root{x + 0.14f * size, y + 0.86f * size};
    const float width = 0.13f * size;
    std::vector<Path> shapes;
    shapes.push_back(ellipse_path(root.x, root.y, 0.12f * size, 0.12f * size, 32));
    for (int i = 0; i < 3; ++i) {
        // Radii are 0.38, 0.63 and 0.88 of the size. With strokes 0.13 wide, 0.12 stays clear
        // between neighbouring arcs.
        const float r = (0.38f + 0.25f * float(i)) * size;
        Path arc;
        for (int k = 0; k <= 24; ++k) {
            const float a = -1.5707963f + 1.5707963f * float(k) / 24;  // straight up to straight right
            arc.push_back({root.x + r * std::cos(a), root.y + r * std::sin(a)});
        }
        for (Path& p : stroke_path(arc, width)) shapes.push_back(std::move(p));
        // Discs as wide as the stroke round off both ends of the arc.
        shapes.push_back(ellipse_path(arc.front().x, arc.front().y, width / 2, width / 2, 16));
        shapes.push_back(ellipse_path(arc.back().x, arc.back().y, width / 2, width / 2, 16));
    }
    fill_polygons(m, shapes);
}

// Repeats the factors of teluvia_logo, so change both together or layouts made from this width
// will no longer fit. At height 100 the word is set at size 102 and starts 112 from the left.
float teluvia_logo_width(const Typeface& bold, float height) {
    const float text = height * 1.02f;
    return height * 1.12f + bold.measure("teluvia", text, {height * 0.02f, 0, -height * 0.02f});
}

float teluvia_logo(Mask& m, const Typeface& bold, float x, float y, float height) {
    teluvia_mark(m, x, y, height);
    const float text = height * 1.02f;
    const TextStyle st{height * 0.02f, 0, -height * 0.02f};
    const float w = bold.draw(m, "teluvia", text, x + height * 1.12f, y + height * 0.84f, st);
    return height * 1.12f + w;
}

void zarvo_shield(Mask& outline, Mask& letter, float cx, float cy, float height, const Typeface& bold) {
    const float w = height * 0.82f;
    Path s;
    const float top = cy - height / 2, bottom = cy + height / 2;
    // The outline runs clockwise from the top left corner, each curve starting where the last one
    // ended. At height 100 it is 82 wide, with its corners 8 below `top` and the middle of the
    // upper edge 2 above it.
    s.push_back({cx - w / 2, top + height * 0.08f});
    bezier(s, {cx - w / 2, top + height * 0.08f}, {cx - w / 4, top + height * 0.02f}, {cx - w / 8, top},
           {cx, top - height * 0.02f}, 10);
    bezier(s, {cx, top - height * 0.02f}, {cx + w / 8, top}, {cx + w / 4, top + height * 0.02f},
           {cx + w / 2, top + height * 0.08f}, 10);
    s.push_back({cx + w / 2, cy + height * 0.1f});
    bezier(s, {cx + w / 2, cy + height * 0.1f}, {cx + w / 2, cy + height * 0.32f}, {cx + w * 0.2f, bottom - height * 0.1f},
           {cx, bottom}, 16);
    bezier(s, {cx, bottom}, {cx - w * 0.2f, bottom - height * 0.1f}, {cx - w / 2, cy + height * 0.32f},
           {cx - w / 2, cy + height * 0.1f}, 16);
    fill_polygon(outline, s);
    // The letter goes into its own mask, so it can take another colour than the shield.
    bold.draw_centred(letter, "Z", height * 0.78f, cx + height * 0.02f, cy + height * 0.26f, {height * 0.03f, 0.16f, 0});
}

}  // namespace zarvo::art
