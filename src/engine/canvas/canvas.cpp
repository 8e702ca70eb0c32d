/*
 * Turns shapes, text and textured rectangles into vertices, indices and draw commands in a
 * DrawList. Curved outlines are built as points in shape_ and go to stroke or fill_convex, which
 * clean them into pts_ and work out triangles and soft edges. The drawing code then has begin
 * reserve an exact amount of room and fills it through push and put, so the counts given to begin
 * must match what is written. Neighbouring draws with the same texture share a command. The
 * scratch vectors are reused between calls, so one Canvas can't serve two threads at once.
 * Visibility of canvas nodes and sprite bounds come last.
 */
#include "engine/canvas/canvas.h"

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {
constexpr float PI = 3.14159265358979f;
constexpr float MITER_LIMIT = 4.0f;  // a join's offset grows at most to twice its half width

bool finite(Vec2f p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
bool finite(float v) {
    return std::isfinite(v);
}
float length(Vec2f v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
// Clears the alpha in the top byte and keeps the colour, so a fringe fades out without shifting
// towards black.
uint32_t transparent(uint32_t c) {
    return c & 0x00FFFFFFu;
}
// An alpha of 200 scaled by 0.5 becomes 100. k is clamped, so the result stays within its byte.
uint32_t scale_alpha(uint32_t c, float k) {
    const float a = float(c >> 24) * std::clamp(k, 0.0f, 1.0f);
    return transparent(c) | (uint32_t(std::lround(a)) << 24);
}
}  // namespace

// The commands hold raw texture pointers that the textures vector keeps alive, so both are emptied
// together.
void DrawList::clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    textures.clear();
    primitive_count = 0;
}

// A scale that is zero, negative or not finite becomes 1, as the fringe divides by it.
Canvas::Canvas(DrawList& list, FontLibrary* fonts, float pixel_scale)
    : list_(list), fonts_(fonts), pixel_scale_(pixel_scale > 0 && finite(pixel_scale) ? pixel_scale : 1.0f) {
    // One device pixel in canvas units: 0.5 at a scale of 2.
    fringe_ = 1.0f / pixel_scale_;
}

// Returns the index of the call's first vertex, which callers add to their own corner numbers. Two
// plain rects in a row share one command of 12 indices, and the second starts 4 vertices after the
// first. The cursors hold only until the next begin, because resizing may move the storage.
uint32_t Canvas::begin(CanvasTexture* texture, size_t vertex_count, size_t index_count) {
    ++list_.primitive_count;
    const uint32_t base = uint32_t(list_.vertices.size());
    if (list_.commands.empty() || list_.commands.back().texture != texture) {
        // The start is read before the indices grow, so it points at this call's first index.
        list_.commands.push_back({texture, uint32_t(list_.indices.size()), 0});
    }
    list_.commands.back().index_count += uint32_t(index_count);
    // Room for exactly what the call writes, filled through the cursors.
    const size_t first_index = list_.indices.size();
    list_.vertices.resize(base + vertex_count);
    list_.indices.resize(first_index + index_count);
    vertex_ = list_.vertices.data() + base;
    index_ = list_.indices.data() + first_index;
    return base;
}

// Moves the cursor with no bounds check; begin's vertex_count is the only limit.
void Canvas::push(float x, float y, float u, float v, uint32_t color) {
    *vertex_++ = {x, y, u, v, color};
}

void Canvas::rect(const Rect& r, const Color& c) {
    if (!finite(r.x) || !finite(r.y) || !finite(r.w) || !finite(r.h) || r.w <= 0 || r.h <= 0) return;
    const uint32_t col = c.to_rgba8();
    const uint32_t b = begin(nullptr, 4, 6);
    // Plain shapes sample a fixed atlas texel under the null texture, the same one text uses, so
    // shapes and text can share a command.
    const float u = GlyphAtlas::WHITE_U, v = GlyphAtlas::WHITE_V;
    push(r.x, r.y, u, v, col);
    push(r.x + r.w, r.y, u, v, col);
    push(r.x + r.w, r.y + r.h, u, v, col);
    push(r.x, r.y + r.h, u, v, col);
    put(b, b + 1, b + 2, b, b + 2, b + 3);
}

// The stroke is centred on the edges, so half the width falls outside r.
void Canvas::rect_outline(const Rect& r, const Color& c, float width) {
    const Vec2f pts[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    stroke(pts, c.to_rgba8(), width, true, true);
}

// At a radius of 100 pixels the step is about 0.141 radians, which gives 45 segments for a full
// circle and 12 for a quarter (11.25 rounded up). The radius counts as at least one pixel, and a
// full circle stays within 12 to 256 segments.
int Canvas::circle_segments(float radius, float sweep) const {
    // Enough segments that the chord never strays a quarter pixel from the circle.
    const float r_px = std::max(radius * pixel_scale_, 1.0f);
    const float step = 2.0f * std::acos(std::max(0.0f, 1.0f - 0.25f / r_px));
    const int full = std::clamp(int(std::ceil(2 * PI / std::max(step, 1e-3f))), 12, 256);
    return std::max(2, int(std::ceil(float(full) * std::abs(sweep) / (2 * PI))));
}

void Canvas::rounded_box(const Rect& r, const Color& c, float radius) {
    if (!finite(r.x) || !finite(r.y) || !finite(r.w) || !finite(r.h) || r.w <= 0 || r.h <= 0) return;
    if (!finite(radius)) radius = 0;
    // Beyond half the shorter side the corner arcs would overlap: a radius of 50 on a 100 by 20
    // box becomes 10.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (radius * pixel_scale_ < 0.5f) {
        rect(r, c);
        return;
    }
    const int seg = std::max(2, circle_segments(radius, PI / 2));
    shape_.clear();
    const Vec2f centres[4] = {{r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        const float a0 = -PI / 2 + float(corner) * PI / 2;  // top right corner starts pointing up
        // Both ends of an arc are included, and the straight sides are the gaps between one arc's
        // end and the next one's start. Where a side has no length the two points coincide, and
        // fill_convex drops one.
        for (int i = 0; i <= seg; ++i) {
            const float a = a0 + (PI / 2) * float(i) / float(seg);
            shape_.push_back(
                {centres[corner].x + std::cos(a) * radius, centres[corner].y + std::sin(a) * radius});
        }
    }
    fill_convex(shape_, c.to_rgba8(), true);
}

void Canvas::line(Vec2f a, Vec2f b, const Color& c, float width, bool smooth) {
    const Vec2f pts[2] = {a, b};
    stroke(pts, c.to_rgba8(), width, smooth, false);
}

void Canvas::polyline(std::span<const Vec2f> points, const Color& c, float width, bool smooth, bool closed) {
    stroke(points, c.to_rgba8(), width, smooth, closed);
}

void Canvas::disc(Vec2f centre, float radius, const Color& c, int segments) {
    if (!finite(centre) || !finite(radius) || radius <= 0) return;
    // A count of 2 or less selects the automatic one. The points stop short of the full turn, as
    // the last is joined to the first when filling.
    const int n = segments > 2 ? std::min(segments, 4096) : circle_segments(radius, 2 * PI);
    shape_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float a = 2 * PI * float(i) / float(n);
        shape_[size_t(i)] = {centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius};
    }
    fill_convex(shape_, c.to_rgba8(), true);
}

// The band is centred on the radius, with half the width inside it and half outside.
void Canvas::ring(Vec2f centre, float radius, const Color& c, float width, int segments) {
    if (!finite(centre) || !finite(radius) || radius <= 0) return;
    const int n = segments > 2 ? std::min(segments, 4096) : circle_segments(radius, 2 * PI);
    shape_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float a = 2 * PI * float(i) / float(n);
        shape_[size_t(i)] = {centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius};
    }
    stroke(shape_, c.to_rgba8(), width, true, true);
}

void Canvas::arc(Vec2f centre, float radius, float start_angle, float end_angle, const Color& c, float width,
                 int segments, bool smooth) {
    if (!finite(centre) || !finite(radius) || !finite(start_angle) || !finite(end_angle) || radius <= 0)
        return;
    // More than a turn draws the full turn once (a runaway angle must not cost a
    // segment per turn).
    const float sweep = std::clamp(end_angle - start_angle, -2 * PI, 2 * PI);
    if (sweep == 0) return;
    // One segment is accepted here, unlike in disc and ring, because an open arc may be a single
    // chord.
    const int n = segments > 0 ? std::min(segments, 4096) : circle_segments(radius, sweep);
    // An open run of n segments needs n + 1 points. A negative sweep places them the other way
    // round.
    shape_.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float a = start_angle + sweep * float(i) / float(n);
        shape_[size_t(i)] = {centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius};
    }
    // A full turn closes on itself instead of leaving two butt ends.
    const bool closed = std::abs(sweep) >= 2 * PI - 1e-4f;
    // After a full turn the last point lies on the first, and stroke adds the closing segment
    // itself.
    if (closed) shape_.pop_back();
    stroke(shape_, c.to_rgba8(), width, smooth, closed);
}

// Gives each point a row of vertices across the line, along its mitred normal, and joins
// neighbouring rows with quads. A row has 2 vertices for a hard edge, 4 for a soft one and 3 for a
// line no wider than a pixel. The input must not be pts_, which is cleared before the input is
// read.
void Canvas::stroke(std::span<const Vec2f> in, uint32_t color, float width, bool smooth, bool closed) {
    if (!finite(width) || width <= 0) return;
    // Drop non-finite points and repeats, which have no direction.
    std::vector<Vec2f>& p = pts_;
    p.clear();
    for (Vec2f q : in) {
        if (!finite(q)) continue;
        if (!p.empty() && std::abs(q.x - p.back().x) < 1e-6f && std::abs(q.y - p.back().y) < 1e-6f) continue;
        p.push_back(q);
    }
    // A repeated end point would give the closing segment no length, and its normal is divided by
    // that length.
    if (closed && p.size() > 2 && std::abs(p.front().x - p.back().x) < 1e-6f &&
        std::abs(p.front().y - p.back().y) < 1e-6f) {
        p.pop_back();
    }
    const size_t n = p.size();
    if (n < 2) return;
    // Closing two points would only draw the same segment again on its way back, doubling a
    // translucent colour.
    if (n == 2) closed = false;
    const size_t segs = closed ? n : n - 1;

    // Unit normal of each segment, then the mitred normal at each point.
    std::vector<Vec2f>& seg_n = normals_;
    seg_n.resize(segs);
    for (size_t i = 0; i < segs; ++i) {
        const Vec2f d = p[(i + 1) % n] - p[i];
        const float len = length(d);
        seg_n[i] = {-d.y / len, d.x / len};
    }
    std::vector<Vec2f>& m = miters_;
    m.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The normals of the segments before and after the point. An open end has one segment, so
        // both are the same and the end comes out square.
        Vec2f a, b;
        if (closed) {
            a = seg_n[(i + segs - 1) % segs];
            b = seg_n[i];
        } else {
            a = seg_n[i == 0 ? 0 : i - 1];
            b = seg_n[i == n - 1 ? segs - 1 : i];
        }
        Vec2f avg = (a + b) * 0.5f;
        const float len2 = avg.x * avg.x + avg.y * avg.y;
        // The average of two unit normals gets shorter as the turn gets sharper; dividing by its
        // squared length stretches it to where the offset edges meet. A right angle averages to
        // (0.5, 0.5), so len2 is 0.5, k is 2 and the offset is (1, 1), 1.41 half widths long. The
        // limit takes over once len2 falls below 0.25, which keeps spikes short.
        const float k = len2 > 1e-6f ? std::min(1.0f / len2, MITER_LIMIT) : 1.0f;
        if (len2 <= 1e-6f) avg = a;  // a full turn back: square off with the first normal
        m[i] = avg * k;
    }

    const uint32_t clear = transparent(color);
    const bool feather = smooth;
    const float half = width * 0.5f;
    if (!feather) {
        const uint32_t base = begin(nullptr, n * 2, segs * 6);
        for (size_t i = 0; i < n; ++i) {
            push(p[i].x + m[i].x * half, p[i].y + m[i].y * half, GlyphAtlas::WHITE_U, GlyphAtlas::WHITE_V,
                 color);
            push(p[i].x - m[i].x * half, p[i].y - m[i].y * half, GlyphAtlas::WHITE_U, GlyphAtlas::WHITE_V,
                 color);
        }
        for (size_t i = 0; i < segs; ++i) {
            // The remainder brings the last segment of a closed line back to row 0; an open line
            // has no segment that reaches it.
            const uint32_t a = base + uint32_t(i * 2), b = base + uint32_t(((i + 1) % n) * 2);
            put(a, a + 1, b + 1, a, b + 1, b);
        }
        return;
    }
    if (width > fringe_) {
        // Four rows: fringe, core, core, fringe.
        const float core = half - fringe_ * 0.5f;
        const float outer = core + fringe_;
        const uint32_t base = begin(nullptr, n * 4, segs * 18);
        for (size_t i = 0; i < n; ++i) {
            const float u = GlyphAtlas::WHITE_U, v = GlyphAtlas::WHITE_V;
            push(p[i].x + m[i].x * outer, p[i].y + m[i].y * outer, u, v, clear);
            push(p[i].x + m[i].x * core, p[i].y + m[i].y * core, u, v, color);
            push(p[i].x - m[i].x * core, p[i].y - m[i].y * core, u, v, color);
            push(p[i].x - m[i].x * outer, p[i].y - m[i].y * outer, u, v, clear);
        }
        for (size_t i = 0; i < segs; ++i) {
            const uint32_t a = base + uint32_t(i * 4), b = base + uint32_t(((i + 1) % n) * 4);
            for (uint32_t r = 0; r < 3; ++r) {
                put(a + r, a + r + 1, b + r + 1, a + r, b + r + 1, b + r);
            }
        }
    } else {
        // Thinner than a pixel: a one-pixel feathered line whose alpha carries the width.
        const uint32_t core = scale_alpha(color, width / fringe_);
        const uint32_t base = begin(nullptr, n * 3, segs * 12);
        for (size_t i = 0; i < n; ++i) {
            const float u = GlyphAtlas::WHITE_U, v = GlyphAtlas::WHITE_V;
            push(p[i].x + m[i].x * fringe_, p[i].y + m[i].y * fringe_, u, v, clear);
            push(p[i].x, p[i].y, u, v, core);
            push(p[i].x - m[i].x * fringe_, p[i].y - m[i].y * fringe_, u, v, clear);
        }
        for (size_t i = 0; i < segs; ++i) {
            const uint32_t a = base + uint32_t(i * 3), b = base + uint32_t(((i + 1) % n) * 3);
            for (uint32_t r = 0; r < 2; ++r) {
                put(a + r, a + r + 1, b + r + 1, a + r, b + r + 1, b + r);
            }
        }
    }
}

namespace {
// Twice the signed area of the triangle; positive when o, a, b turn clockwise on screen, where y
// points down.
float cross(Vec2f o, Vec2f a, Vec2f b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A point on an edge counts as inside, since a zero agrees with either sign. That keeps an ear
// from being cut when another corner touches it.
bool inside_triangle(Vec2f p, Vec2f a, Vec2f b, Vec2f c) {
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Ear clipping of a simple polygon given with positive area (in y-down terms,
// clockwise on screen); appends index triples into `out`.
void triangulate(const std::vector<Vec2f>& p, std::vector<uint32_t>& out) {
    // The corners still left, in order. Each ear removes one, so a polygon of n corners ends as n
    // - 2 triangles.
    std::vector<uint32_t> idx(p.size());
    for (size_t i = 0; i < p.size(); ++i) idx[i] = uint32_t(i);
    size_t guard = 0;
    while (idx.size() > 3 && guard < p.size() * p.size() + 8) {
        ++guard;
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i],
                           ic = idx[(i + 1) % idx.size()];
            if (cross(p[ia], p[ib], p[ic]) <= 0) continue;  // reflex or flat: not an ear
            bool empty = true;
            for (uint32_t j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                if (inside_triangle(p[j], p[ia], p[ib], p[ic])) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + ptrdiff_t(i));
            clipped = true;
            // The scan starts over after each cut, because the neighbours of the removed corner
            // now form different triangles.
            break;
        }
        if (!clipped) break;  // not simple: give up on the rest rather than loop
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
}
}  // namespace

void Canvas::fill_convex(std::span<const Vec2f> pts, uint32_t color, bool smooth) {
    // Works for any simple polygon: convex ones are fanned, others ear-clipped.
    std::vector<Vec2f>& p = pts_;
    p.clear();
    for (Vec2f q : pts) {
        if (!finite(q)) continue;
        if (!p.empty() && std::abs(q.x - p.back().x) < 1e-6f && std::abs(q.y - p.back().y) < 1e-6f) continue;
        p.push_back(q);
    }
    // Repeats at the seam go too: the closing edge would have no length, and the normals below
    // divide by it.
    while (p.size() > 2 && std::abs(p.front().x - p.back().x) < 1e-6f &&
           std::abs(p.front().y - p.back().y) < 1e-6f) {
        p.pop_back();
    }
    const size_t n = p.size();
    if (n < 3) return;
    // The shoelace sum, twice the signed area. Its sign gives the winding, and a sum near zero
    // means there is nothing to fill.
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2f a = p[i], b = p[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::abs(area) < 1e-9f) return;
    // The turn test, the ear clipper and the outward normals all rely on positive area, so the
    // other winding is turned round first.
    if (area < 0) std::reverse(p.begin(), p.end());

    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i) {
        // With positive area, a negative turn marks a reflex corner, and one is enough to rule out
        // the fan. Straight runs give 0 and still count as convex.
        if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) convex = false;
    }
    std::vector<uint32_t>& tris = tris_;
    tris.clear();
    if (convex) {
        // Five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
        for (uint32_t i = 1; i + 1 < n; ++i) tris.insert(tris.end(), {0, i, i + 1});
    } else {
        triangulate(p, tris);
    }

    const float u = GlyphAtlas::WHITE_U, v = GlyphAtlas::WHITE_V;
    if (!smooth) {
        const uint32_t base = begin(nullptr, n, tris.size());
        for (const Vec2f& q : p) push(q.x, q.y, u, v, color);
        for (uint32_t t : tris) put(base + t);
        return;
    }
    // Outward mitred normals; the fill shrinks by half a pixel and a one-pixel fringe
    // fades out around it.
    std::vector<Vec2f>& m = miters_;
    m.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2f d0 = p[i] - p[(i + n - 1) % n];
        const Vec2f d1 = p[(i + 1) % n] - p[i];
        const float l0 = length(d0), l1 = length(d1);
        // Turned the opposite way from the normals in stroke, so that they point out of the shape:
        // a top edge running right, (1, 0), gives (0, -1), which is up on screen.
        const Vec2f n0{d0.y / l0, -d0.x / l0}, n1{d1.y / l1, -d1.x / l1};
        Vec2f avg = (n0 + n1) * 0.5f;
        const float len2 = avg.x * avg.x + avg.y * avg.y;
        // Where the two edges fold back on each other the average vanishes, and the first normal
        // stands in for it.
        m[i] = len2 > 1e-6f ? avg * std::min(1.0f / len2, MITER_LIMIT) : n0;
    }
    const float h = fringe_ * 0.5f;
    const uint32_t clear = transparent(color);
    // Two vertices a point; the fill's own indices plus one fringe quad of 6 for each edge.
    const uint32_t base = begin(nullptr, n * 2, tris.size() + n * 6);
    for (size_t i = 0; i < n; ++i) {
        push(p[i].x - m[i].x * h, p[i].y - m[i].y * h, u, v, color);  // inner: even
        push(p[i].x + m[i].x * h, p[i].y + m[i].y * h, u, v, clear);  // outer: odd
    }
    // The triangles number the points, and point t has its inner vertex at 2 * t.
    for (uint32_t t : tris) put(base + t * 2);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = base + uint32_t(i * 2), b = base + uint32_t(((i + 1) % n) * 2);
        // The quad between an edge's inner and outer vertices, where the colour fades to clear.
        put(a, b, b + 1, a, b + 1, a + 1);
    }
}

void Canvas::polygon(std::span<const Vec2f> points, const Color& c, bool smooth) {
    fill_convex(points, c.to_rgba8(), smooth);
}

float Canvas::fit_size(const Font& font, std::string_view text, float size, float width) {
    // The negated comparison also turns away a NaN width. A size of 12 or less is returned as it
    // is, whether it fits or not.
    if (!(width > 0) || !finite(size) || size <= 12 || font.measure(text, size) <= width) return size;
    // The answer is size - k for the smallest whole k that fits, or the first step at
    // or below 12. Widths grow in proportion to the size, so one measure at a plain
    // size puts k within a step, and only the steps around it are measured (a huge
    // size would otherwise take as many steps as it is large, or never leave itself).
    const double frac = double(size) - std::floor(double(size));  // every step keeps it
    const double top = std::floor(double(size)) - 1;              // the first step down
    // Whole steps from 40 end at 12, and from 40.5 at 11.5. The result may still be too wide
    // there, as the shrinking stops.
    const double lowest = std::floor(12.0 - frac);                // the step that reaches 12
    const double per_unit = double(font.measure(text, 100)) / 100;
    // For a text 1000 wide at size 100, a width of 255 and a size of 40, this gives 25: 250 fits
    // and 26 would need 260.
    double m = per_unit > 0 ? std::floor(double(width) / per_unit - frac) : top;
    // The clamp needs lowest <= top, which holds because sizes up to 12 have already returned; at
    // 12.5 both are 11.
    m = std::clamp(m, lowest, top);
    auto fits = [&](double k) { return font.measure(text, float(frac + k)) <= width; };
    while (m > lowest && !fits(m)) m -= 1;
    while (m < top && fits(m + 1)) m += 1;
    return float(frac + m);
}

float Canvas::text(const Font& font, Vec2f at, std::string_view text, float size, const Color& c, float width,
                   Align align) {
    if (!fonts_ || !font.valid() || text.empty() || !finite(at) || !finite(size) || size <= 0) return 0;
    if (!finite(width)) width = -1;  // no width to fit or align in
    if (width > 0) size = fit_size(font, text, size, width);
    float x = at.x;
    if (width > 0 && align != Align::LEFT) {
        // Measured after the fitting, which may have changed the size. A text 60 wide in a width
        // of 100 moves right by 20 when centred and by 40 when right-aligned.
        const float tw = font.measure(text, size);
        x += align == Align::CENTER ? (width - tw) * 0.5f : width - tw;
    }
    glyphs_.clear();
    const float advance = fonts_->layout(font, text, size, x, at.y, pixel_scale_, glyphs_);
    // Without quads nothing is reserved, so no empty primitive is counted, but the caller still
    // gets the advance.
    if (glyphs_.empty()) return advance;
    const uint32_t col = c.to_rgba8();
    const uint32_t base = begin(nullptr, glyphs_.size() * 4, glyphs_.size() * 6);
    uint32_t k = base;
    for (const GlyphQuad& g : glyphs_) {
        // Coordinates are passed on in texels, not as fractions from 0 to 1; texture_rect does the
        // same.
        const float u0 = float(g.texels.x), v0 = float(g.texels.y);
        const float u1 = u0 + float(g.texels.w), v1 = v0 + float(g.texels.h);
        push(g.x0, g.y0, u0, v0, col);
        push(g.x1, g.y0, u1, v0, col);
        push(g.x1, g.y1, u1, v1, col);
        push(g.x0, g.y1, u0, v1, col);
        put(k, k + 1, k + 2, k, k + 2, k + 3);
        k += 4;
    }
    return advance;
}

void Canvas::texture_rect(const std::shared_ptr<CanvasTexture>& texture, const Rect& r, const Color& tint) {
    // Only a zero size is refused. A negative width or height passes and draws the texture
    // mirrored.
    if (!texture || !finite(r.x) || !finite(r.y) || !finite(r.w) || !finite(r.h) || r.w == 0 || r.h == 0)
        return;
    // Holds a reference for as long as the list does, since the command keeps only the raw
    // pointer. Only a repeat of the latest entry is skipped, so a texture may appear more than
    // once.
    if (list_.textures.empty() || list_.textures.back() != texture) list_.textures.push_back(texture);
    const uint32_t col = tint.to_rgba8();
    const float tw = float(texture->width()), th = float(texture->height());
    const uint32_t b = begin(texture.get(), 4, 6);
    push(r.x, r.y, 0, 0, col);
    push(r.x + r.w, r.y, tw, 0, col);
    push(r.x + r.w, r.y + r.h, tw, th, col);
    push(r.x, r.y + r.h, 0, th, col);
    put(b, b + 1, b + 2, b, b + 2, b + 3);
}

void CanvasItem::set_visible(bool v) {
    // An unchanged value returns early, so visibility_changed runs only on a real change, and by
    // then visible_ holds the new value.
    if (v == visible_) return;
    visible_ = v;
    visibility_changed();
}

// One hidden item on the way to the root hides everything below it. Nodes that aren't canvas items
// have no say, and the walk carries on through them.
bool CanvasItem::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent()) {
        const auto* item = dynamic_cast<const CanvasItem*>(n);
        if (item && !item->visible_) return false;
    }
    return true;
}

CanvasLayer::CanvasLayer(std::string name) : CanvasItem(std::move(name)) {}

// The position is the centre, not a corner: a 64 by 32 texture at scale 2 and position (100, 100)
// covers 128 by 64 from (36, 68). Without a texture the rect is empty and sits at the position.
Rect Sprite::bounds() const {
    if (!texture) return {position.x, position.y, 0, 0};
    const float w = float(texture->width()) * scale.x, h = float(texture->height()) * scale.y;
    return {position.x - w * 0.5f, position.y - h * 0.5f, w, h};
}

}  // namespace zarvo
