/*
 * Turns outlines into coverage masks, composites them on a floating-point RGBA canvas and encodes
 * the result as PNG or JPEG bytes in memory. A path is a list of points; fill_polygons converts
 * paths into a Mask with values from 0 to 1, and Canvas::paint or Canvas::glow applies that mask
 * with a colour or a Paint, a function from canvas position to colour. Colours are stored with
 * straight, not premultiplied, alpha. Painting covers what lies below, while glowing adds light
 * without an upper limit, so channels can exceed 1. The noise functions keep no state and repeat
 * with the period they are given.
 */
#include "paint.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace zarvo::art {

namespace {
constexpr float TAU = 6.28318530718f;
// Coverage is exact along x but sampled on this many lines along y, so a nearly horizontal edge
// has steps of 0.2. Raising it smooths such edges at a proportional cost.
constexpr int SUB = 5;  // sub-scanlines per pixel row

// A character that is not a hex digit counts as 0, so a mistyped colour comes out wrong but raises
// no error.
int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Callback for the stb writers, with ctx pointing to the output string. It appends, so data
// arriving in several pieces ends up in order.
void append_bytes(void* ctx, void* data, int size) {
    auto* s = static_cast<std::string*>(ctx);
    s->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Shifts with xor and odd multipliers can each be undone, so different inputs never collide here.
uint32_t mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float smooth(float t) {
    return t * t * (3 - 2 * t);
}
}  // namespace

Rgba hex(std::string_view text, float alpha) {
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    // Text with fewer than six digits gives black with the requested alpha.
    if (text.size() < 6) return {0, 0, 0, alpha};
    auto ch = [&](size_t i) { return float(hexval(text[i]) * 16 + hexval(text[i + 1])) / 255.0f; };
    Rgba c{ch(0), ch(2), ch(4), alpha};
    // An alpha in the text multiplies the argument and does not replace it: "ffffff80" with alpha
    // 0.5 gives about 0.25.
    if (text.size() >= 8) c.a = ch(6) * alpha;
    return c;
}

// t is not limited here, so values outside 0 to 1 extrapolate; the gradients below clamp it first.
Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba scaled(Rgba c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a};
}
Rgba with_alpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}

// Coverage from separate fills adds up and stops at 1, so 0.6 twice gives 1. Points outside the
// mask are ignored.
void Mask::add(int x, int y, float c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    float& d = v[size_t(y) * w + x];
    d = std::min(1.0f, d + c);
}

void Mask::scale(float s) {
    for (float& f : v) f *= s;
}

// Three box blurs in a row come close to a Gaussian and spread a shape by up to 3 * r pixels. The
// running sum makes the cost per pixel independent of r. Border pixels repeat beyond the edge, so
// a shape touching it does not fade there.
void Mask::blur(int r) {
    if (r <= 0 || w == 0 || h == 0) return;
    std::vector<float> tmp(v.size());
    const float inv = 1.0f / float(2 * r + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {  // horizontal, clamped ends
            const float* row = &v[size_t(y) * w];
            float acc = 0;
            for (int k = -r; k <= r; ++k) acc += row[std::clamp(k, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                tmp[size_t(y) * w + x] = acc * inv;
                // Moves the window one pixel on: with r = 1, going from x = 4 to 5 adds pixel 6
                // and drops pixel 3.
                acc += row[std::min(x + r + 1, w - 1)] - row[std::max(x - r, 0)];
            }
        }
        for (int x = 0; x < w; ++x) {  // vertical
            float acc = 0;
            for (int k = -r; k <= r; ++k) acc += tmp[size_t(std::clamp(k, 0, h - 1)) * w + x];
            for (int y = 0; y < h; ++y) {
                v[size_t(y) * w + x] = acc * inv;
                acc += tmp[size_t(std::min(y + r + 1, h - 1)) * w + x] - tmp[size_t(std::max(y - r, 0)) * w + x];
            }
        }
    }
}

// Scanline fill with the non-zero winding rule. Edges from all paths are intersected with five
// lines per pixel row, the crossings are sorted by x, and the spans where the winding is not zero
// add their share to the row. Paths passed in one call form a union, whereas separate calls add up
// their soft edges.
void fill_polygons(Mask& m, const std::vector<Path>& polys) {
    struct Edge {
        float x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    float ymin = 1e30f, ymax = -1e30f;
    for (const Path& poly : polys) {
        const size_t n = poly.size();
        // Every path counts with the same orientation, so overlapping shapes (a stroke's
        // segments and joints) add up to their union instead of cancelling.
        float area = 0;
        for (size_t i = 0; i < n; ++i) area += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
        const int orient = area < 0 ? -1 : 1;
        for (size_t i = 0; i < n; ++i) {
            P a = poly[i], b = poly[(i + 1) % n];
            // A horizontal edge never crosses a sample line and would divide by zero in the
            // interpolation below.
            if (a.y == b.y) continue;
            int dir = orient;
            // Edges are stored from top to bottom, with the original direction kept in dir.
            if (a.y > b.y) {
                std::swap(a, b);
                dir = -dir;
            }
            edges.push_back({a.x, a.y, b.x, b.y, dir});
            ymin = std::min(ymin, a.y);
            ymax = std::max(ymax, b.y);
        }
    }
    if (edges.empty()) return;
    const int y_lo = std::max(0, int(std::floor(ymin)));
    const int y_hi = std::min(m.h - 1, int(std::ceil(ymax)));
    std::vector<float> row(size_t(m.w) + 2);
    std::vector<std::pair<float, int>> xs;
    for (int y = y_lo; y <= y_hi; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        bool any = false;
        for (int s = 0; s < SUB; ++s) {
            const float sy = float(y) + (float(s) + 0.5f) / SUB;
            xs.clear();
            for (const Edge& e : edges) {
                // The lower end is excluded, so a corner shared by two edges that continue
                // downwards counts once and not twice.
                if (sy < e.y0 || sy >= e.y1) continue;
                const float t = (sy - e.y0) / (e.y1 - e.y0);
                xs.push_back({e.x0 + (e.x1 - e.x0) * t, e.dir});
            }
            if (xs.size() < 2) continue;
            std::sort(xs.begin(), xs.end(), [](auto& a, auto& b) { return a.first < b.first; });
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                // Updated before the clipping below, so edges left of the mask still count towards
                // the winding.
                wind += xs[i].second;
                if (wind == 0) continue;
                float xa = std::max(0.0f, xs[i].first), xb = std::min(float(m.w), xs[i + 1].first);
                if (xb <= xa) continue;
                any = true;
                const int ia = int(xa), ib = int(xb);
                const float k = 1.0f / SUB;
                // A span inside one pixel adds its width; a longer one splits into two partial
                // ends and full pixels between. From 2.25 to 4.5, pixels 2, 3 and 4 get 0.15, 0.2
                // and 0.1 from one line.
                if (ia == ib) {
                    row[size_t(ia)] += (xb - xa) * k;
                } else {
                    row[size_t(ia)] += (float(ia + 1) - xa) * k;
                    for (int x = ia + 1; x < ib; ++x) row[size_t(x)] += k;
                    if (ib < m.w) row[size_t(ib)] += (xb - float(ib)) * k;
                }
            }
        }
        if (!any) continue;
        for (int x = 0; x < m.w; ++x)
            if (row[size_t(x)] > 0) m.add(x, y, row[size_t(x)]);
    }
}

void fill_polygon(Mask& m, const Path& poly) {
    fill_polygons(m, {poly});
}

Path rect_path(float x, float y, float w, float h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

Path rounded_rect_path(float x, float y, float w, float h, float r) {
    // Limiting the radius to half the shorter side keeps the corner arcs from overlapping; a large
    // r gives a capsule.
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) return rect_path(x, y, w, h);
    Path p;
    const int seg = 12;
    const P centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= seg; ++i) {
            // Corner 0 is the top right and starts at -90 degrees. Each corner begins at the angle
            // where the last one ended, so the arcs join in order.
            const float a = TAU * (float(c) - 1) / 4 + TAU / 4 * float(i) / seg;
            p.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
        }
    }
    return p;
}

// The first point is not repeated at the end. Fills close the path themselves, but a stroke needs
// the caller to add it.
Path ellipse_path(float cx, float cy, float rx, float ry, int segments) {
    Path p;
    for (int i = 0; i < segments; ++i) {
        const float a = TAU * float(i) / float(segments);
        p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
}

Path line_path(P a, P b, float width) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Two equal points have no direction, so the result is empty, and stroke_path skips it.
    if (len <= 0) return {};
    const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

// Returns one rectangle per segment and a disc at each inner point, which rounds the joints; the
// two ends stay square. The pieces overlap, so they belong in a single fill_polygons call.
std::vector<Path> stroke_path(const Path& pts, float width) {
    std::vector<Path> out;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Path q = line_path(pts[i], pts[i + 1], width);
        if (!q.empty()) out.push_back(q);
        if (i > 0) out.push_back(ellipse_path(pts[i].x, pts[i].y, width / 2, width / 2, 16));
    }
    return out;
}

// Appends the points after p0 up to p3, so curves can be chained without doubled points. The
// caller adds p0 first.
void bezier(Path& out, P p0, P p1, P p2, P p3, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps), u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

Path transformed(const Path& p, float sx, float sy, float dx, float dy) {
    Path o;
    o.reserve(p.size());
    for (P q : p) o.push_back({q.x * sx + dx, q.y * sy + dy});
    return o;
}

Paint solid(Rgba c) {
    return [c](float, float) { return c; };
}

Paint linear(P a, P b, Rgba ca, Rgba cb) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    // The lower limit avoids a division by zero when both points coincide.
    const float l2 = std::max(1e-6f, dx * dx + dy * dy);
    return [=](float x, float y) {
        // Projects the point onto the line from a to b. From (0, 192) to (0, 384), row 288 gives t
        // = 0.5 at any x.
        const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0f, 1.0f);
        return mix(ca, cb, t);
    };
}

Paint radial(P c, float r, Rgba inner, Rgba outer) {
    return [=](float x, float y) {
        const float d = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) / std::max(r, 1e-6f);
        return mix(inner, outer, std::clamp(d, 0.0f, 1.0f));
    };
}

Canvas::Canvas(int width, int height, Rgba fill_color) : w(width), h(height), px(size_t(width) * height, fill_color) {}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0) return;
    Rgba& d = at(x, y);
    // Source-over for straight alpha: colours are weighted by alpha and divided by the combined
    // alpha. Over an opaque 0.4, white at 0.25 gives 0.55.
    const float oa = sa + d.a * (1 - sa);
    if (oa <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

// Leaves alpha alone and sets no upper limit.
void Canvas::add_light(int x, int y, Rgba c, float amount) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Rgba& d = at(x, y);
    d.r += c.r * amount;
    d.g += c.g * amount;
    d.b += c.b * amount;
}

void Canvas::paint(const Mask& m, const Paint& p, int dx, int dy, float opacity) {
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const float c = m.v[size_t(y) * m.w + x];
            if (c <= 0) continue;
            const int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            // The paint gets canvas pixel centres, not mask positions, so a gradient stays in
            // place whatever the mask's offset.
            blend(tx, ty, p(float(tx) + 0.5f, float(ty) + 0.5f), c * opacity);
        }
}

void Canvas::paint(const Mask& m, Rgba c, int dx, int dy, float opacity) {
    paint(m, solid(c), dx, dy, opacity);
}

void Canvas::glow(const Mask& m, Rgba c, float amount, int dx, int dy) {
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const float v = m.v[size_t(y) * m.w + x];
            if (v > 0) add_light(x + dx, y + dy, c, v * amount);
        }
}

// Rasterises into a mask just large enough for the shape, then paints it back at the same offset.
// Small shapes stay cheap this way even on a large canvas.
void Canvas::fill(const Path& poly, const Paint& p) {
    if (poly.empty()) return;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (P q : poly) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    const int bx = std::max(0, int(std::floor(x0)) - 1), by = std::max(0, int(std::floor(y0)) - 1);
    const int ex = std::min(w, int(std::ceil(x1)) + 1), ey = std::min(h, int(std::ceil(y1)) + 1);
    // The box is empty when the shape lies wholly outside the canvas.
    if (ex <= bx || ey <= by) return;
    Mask m(ex - bx, ey - by);
    fill_polygon(m, transformed(poly, 1, 1, -float(bx), -float(by)));
    paint(m, p, bx, by);
}

void Canvas::fill(const Path& poly, Rgba c) {
    fill(poly, solid(c));
}

void Canvas::fill_rect(float x, float y, float fw, float fh, Rgba c) {
    fill(rect_path(x, y, fw, fh), c);
}

void Canvas::draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) blend(x + dx, y + dy, src.at(x, y), opacity);
}

void Canvas::shade(const std::function<float(float, float)>& f) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float s = f(float(x) + 0.5f, float(y) + 0.5f);
            Rgba& d = at(x, y);
            d.r *= s;
            d.g *= s;
            d.b *= s;
        }
}

// Whole-number reductions average complete blocks, and other sizes interpolate between four
// pixels. nw and nh must be above zero.
Canvas Canvas::resized(int nw, int nh) const {
    Canvas out(nw, nh);
    if (w % nw == 0 && h % nh == 0) {  // box filter, premultiplied
        const int fx = w / nw, fy = h / nh;
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                for (int j = 0; j < fy; ++j)
                    for (int i = 0; i < fx; ++i) {
                        const Rgba s = at(x * fx + i, y * fy + j);
                        // Weighting by alpha keeps hidden colour out: an opaque red and a clear
                        // pixel average to pure red at alpha 0.5.
                        r += s.r * s.a;
                        g += s.g * s.a;
                        b += s.b * s.a;
                        a += s.a;
                    }
                const float n = float(fx * fy);
                out.at(x, y) = a > 0 ? Rgba{r / a, g / a, b / a, a / n} : Rgba{0, 0, 0, 0};
            }
        return out;
    }
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            // Maps pixel centres to pixel centres: from 4 to 8 wide, target 3 reads source 1.25.
            const float sx = std::clamp((float(x) + 0.5f) * float(w) / float(nw) - 0.5f, 0.0f, float(w - 1));
            const float sy = std::clamp((float(y) + 0.5f) * float(h) / float(nh) - 0.5f, 0.0f, float(h - 1));
            const int x0 = int(sx), y0 = int(sy);
            const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const float tx = sx - float(x0), ty = sy - float(y0);
            out.at(x, y) = mix(mix(at(x0, y0), at(x1, y0), tx), mix(at(x0, y1), at(x1, y1), tx), ty);
        }
    return out;
}

Canvas Canvas::crop(int x, int y, int cw, int ch) const {
    Canvas out(cw, ch);
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < w && y + j < h) out.at(i, j) = at(x + i, y + j);
    return out;
}

float hash01(uint32_t a, uint32_t b, uint32_t c) {
    // Keeps the top 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both
    // ends included.
    return float(mix32(a * 0x9E3779B1U ^ mix32(b * 0x85EBCA77U ^ mix32(c + 0x632BE5ABU))) >> 8) / 16777215.0f;
}

float value_noise(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    auto cell = [&](int cx, int cy) {
        const int p = std::max(period, 1);
        // Wraps lattice cells, negative ones too, so the last cell of a period blends into cell 0.
        const uint32_t wx = uint32_t(((cx % p) + p) % p), wy = uint32_t(((cy % p) + p) % p);
        return hash01(wx, wy, seed);
    };
    const float a = cell(ix, iy), b = cell(ix + 1, iy), c = cell(ix, iy + 1), d = cell(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, int period, int octaves, uint32_t seed, float gain) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * value_noise(x, y, period, seed + uint32_t(o) * 1013U);
        norm += amp;
        amp *= gain;
        // Position and period double together, which keeps each octave tiling. Dividing by the
        // summed weights holds the result in 0 to 1 and needs at least one octave.
        x *= 2;
        y *= 2;
        period *= 2;
    }
    return sum / norm;
}

// Handles 1, 3 or 4 channels: one takes red only, three leave out alpha.
std::string encode_png(const Canvas& c, int channels) {
    std::vector<uint8_t> bytes(size_t(c.w) * c.h * size_t(channels));
    for (size_t i = 0; i < c.px.size(); ++i) {
        const Rgba p = c.px[i];
        uint8_t* d = &bytes[i * size_t(channels)];
        if (channels == 1) {
            d[0] = to_byte(p.r);
            continue;
        }
        d[0] = to_byte(p.r);
        d[1] = to_byte(p.g);
        d[2] = to_byte(p.b);
        if (channels == 4) d[3] = to_byte(p.a);
    }
    std::string out;
    stbi_write_png_compression_level = 9;
    stbi_write_png_to_func(append_bytes, &out, c.w, c.h, channels, bytes.data(), c.w * channels);
    return out;
}

// Expects w * h bytes, row after row without padding.
std::string encode_png_gray(const std::vector<uint8_t>& gray, int w, int h) {
    std::string out;
    stbi_write_png_compression_level = 9;
    stbi_write_png_to_func(append_bytes, &out, w, h, 1, gray.data(), w);
    return out;
}

// JPEG has no alpha, so it is dropped, not blended with a background.
std::string encode_jpg(const Canvas& c, int quality) {
    std::vector<uint8_t> bytes(size_t(c.w) * c.h * 3);
    for (size_t i = 0; i < c.px.size(); ++i) {
        bytes[i * 3] = to_byte(c.px[i].r);
        bytes[i * 3 + 1] = to_byte(c.px[i].g);
        bytes[i * 3 + 2] = to_byte(c.px[i].b);
    }
    std::string out;
    stbi_write_jpg_to_func(append_bytes, &out, c.w, c.h, 3, bytes.data(), quality);
    return out;
}

}  // namespace zarvo::art
