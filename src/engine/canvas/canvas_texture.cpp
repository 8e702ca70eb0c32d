/*
 * Makes canvas textures from raw RGBA pixels, encoded image bytes or a computed radial gradient.
 * Each route ends in from_pixels(), which answers a bad size with null, so callers have to check
 * the result. Making one calls no GL: the pixels wait in memory until the renderer first draws the
 * texture and stores a GL name and its context in it, which the destructor relies on.
 */
#include "engine/canvas/canvas_texture.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo {

CanvasTexture::~CanvasTexture() {
    // Only while the context that made the name still lives.
    if (gl_name_ && !context_.expired()) {
        GLuint name = gl_name_;
        glDeleteTextures(1, &name);
    }
}

// The size must match exactly (a 2 x 3 image needs 24 bytes), because the renderer hands the
// buffer to GL, which reads that many without checking.
std::shared_ptr<CanvasTexture> CanvasTexture::from_pixels(Pixels pixels, bool linear) {
    if (pixels.empty() || pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
        return nullptr;
    return std::shared_ptr<CanvasTexture>(new CanvasTexture(std::move(pixels), linear));
}

std::shared_ptr<CanvasTexture> CanvasTexture::from_image_data(std::string_view bytes, bool linear) {
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return nullptr;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; n only receives the file's own channel
    // count.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                int(bytes.size()), &w, &h, &n, 4);
    if (!data) return nullptr;
    Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return from_pixels(std::move(p), linear);
}

Pixels CanvasTexture::radial_gradient_pixels(int size, std::vector<GradientStop> stops) {
    Pixels p;
    if (size <= 0 || size > 8192) return p;
    p.width = p.height = size;
    p.rgba.assign(size_t(size) * size_t(size) * 4, 0);
    if (stops.empty()) return p;
    // Stable, so stops with equal offsets keep their given order and form a hard edge.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
    const float half = float(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measured at pixel centres: for size 4, x = 0 gives (0.5 - 2) / 2 = -0.75. Corners
            // lie beyond distance 1.
            const float dx = (float(x) + 0.5f - half) / half;
            const float dy = (float(y) + 0.5f - half) / half;
            const float d = std::sqrt(dx * dx + dy * dy);
            Color c = stops.front().color;
            if (d >= stops.back().offset) {
                c = stops.back().color;
            } else if (d > stops.front().offset) {
                for (size_t i = 1; i < stops.size(); ++i) {
                    if (d <= stops[i].offset) {
                        const GradientStop& a = stops[i - 1];
                        const GradientStop& b = stops[i];
                        const float span = b.offset - a.offset;
                        // Stops at 0.2 and 0.6 with d = 0.3 give u = 0.25, a quarter of the way
                        // from a to b.
                        const float u = span > 0 ? (d - a.offset) / span : 1.0f;
                        c = {a.color.r + (b.color.r - a.color.r) * u, a.color.g + (b.color.g - a.color.g) * u,
                             a.color.b + (b.color.b - a.color.b) * u,
                             a.color.a + (b.color.a - a.color.a) * u};
                        break;
                    }
                }
            }
            const uint32_t v = c.to_rgba8();
            std::memcpy(&p.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4], &v, 4);
        }
    }
    return p;
}

std::shared_ptr<CanvasTexture> CanvasTexture::radial_gradient(int size, std::vector<GradientStop> stops,
                                                              bool linear) {
    return from_pixels(radial_gradient_pixels(size, std::move(stops)), linear);
}

}  // namespace zarvo
