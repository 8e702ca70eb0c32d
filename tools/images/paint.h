#pragma once
// A small software painter for the generated artwork: float RGBA canvases, anti-aliased
// polygons (non-zero winding, 5 sub-scanlines, exact horizontal coverage), soft masks,
// periodic noise and PNG/JPEG encoding. Deterministic: no clock, no threads, and every
// random value comes from the game's Rng or from integer hashes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::art {

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba hex(std::string_view text, float alpha = 1);
Rgba mix(Rgba a, Rgba b, float t);
Rgba scaled(Rgba c, float s);  // r, g, b times s, alpha kept
Rgba with_alpha(Rgba c, float a);

struct P {
    float x = 0, y = 0;
};
using Path = std::vector<P>;

// Coverage 0..1 per pixel.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> v;
    Mask() = default;
    Mask(int width, int height) : w(width), h(height), v(size_t(width) * height, 0.0f) {}
    float at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : v[size_t(y) * w + x]; }
    // Adds coverage, clamped to 1.
    void add(int x, int y, float c);
    // Box blur of radius r, three passes (close to a Gaussian of sigma ~ r).
    void blur(int r);
    void scale(float s);
};

// Fills `poly` (closed, any winding, self-overlaps count once) into a mask.
void fill_polygon(Mask& m, const Path& poly);
void fill_polygons(Mask& m, const std::vector<Path>& polys);  // non-zero over all of them

Path rect_path(float x, float y, float w, float h);
Path rounded_rect_path(float x, float y, float w, float h, float r);
Path ellipse_path(float cx, float cy, float rx, float ry, int segments = 72);
// A thick segment (a quad), `width` across.
Path line_path(P a, P b, float width);
// A polyline stroked as one quad per segment plus round joints.
std::vector<Path> stroke_path(const Path& pts, float width);
// Cubic Bezier flattened to `steps` segments (the end point included, not the start).
void bezier(Path& out, P p0, P p1, P p2, P p3, int steps = 24);
Path transformed(const Path& p, float sx, float sy, float dx, float dy);

using Paint = std::function<Rgba(float x, float y)>;
Paint solid(Rgba c);
// Linear gradient from a (colour ca) to b (colour cb), clamped beyond.
Paint linear(P a, P b, Rgba ca, Rgba cb);
Paint radial(P c, float r, Rgba inner, Rgba outer);

class Canvas {
  public:
    int w = 0, h = 0;
    std::vector<Rgba> px;  // straight alpha, rows from the top

    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    Rgba at(int x, int y) const { return px[size_t(y) * w + x]; }
    Rgba& at(int x, int y) { return px[size_t(y) * w + x]; }
    // Source-over of `c` at `coverage`.
    void blend(int x, int y, Rgba c, float coverage);
    // Additive light (alpha untouched).
    void add_light(int x, int y, Rgba c, float amount);
    // Paints through a mask placed at (dx, dy).
    void paint(const Mask& m, const Paint& p, int dx = 0, int dy = 0, float opacity = 1);
    void paint(const Mask& m, Rgba c, int dx = 0, int dy = 0, float opacity = 1);
    void glow(const Mask& m, Rgba c, float amount, int dx = 0, int dy = 0);
    void fill(const Path& poly, const Paint& p);
    void fill(const Path& poly, Rgba c);
    void fill_rect(float x, float y, float fw, float fh, Rgba c);
    // Draws `src` with its top left at (dx, dy), source-over.
    void draw(const Canvas& src, int dx, int dy, float opacity = 1);
    // Multiplies every pixel's colour by `f(x, y)` (a vignette, a light falloff).
    void shade(const std::function<float(float x, float y)>& f);
    // Bilinear resample (box-filtered when shrinking by whole factors).
    Canvas resized(int nw, int nh) const;
    Canvas crop(int x, int y, int cw, int ch) const;
};

// Periodic value noise and its fractal sum: period p in lattice cells (the pattern repeats
// every p cells, so textures tile), seeded by an integer.
float value_noise(float x, float y, int period, uint32_t seed);
float fbm(float x, float y, int period, int octaves, uint32_t seed, float gain = 0.5f);
// A hash of integers to 0..1.
float hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);

// Encoders (stb, deterministic). `channels` 3 drops alpha, 1 writes grey from red.
std::string encode_png(const Canvas& c, int channels = 4);
std::string encode_png_gray(const std::vector<uint8_t>& gray, int w, int h);
std::string encode_jpg(const Canvas& c, int quality = 90);

inline uint8_t to_byte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace zarvo::art
