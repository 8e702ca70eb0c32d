/*
 * Copies the bound framebuffer into memory as tightly packed RGBA rows, turns them top row first,
 * and writes such a picture out as PNG.
 */
#include "engine/core/frame_capture.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <cstring>

namespace zarvo {

uint32_t Pixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Four bytes a pixel, row after row: in a picture 2 wide, (1, 1) starts at byte (1 * 2 + 1) *
    // 4 = 12.
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

Pixels read_framebuffer(int width, int height) {
    Pixels out;
    if (width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL counts rows from the bottom; flip to top row first.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows pairwise towards the middle; with 5 rows, 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &out.rgba[size_t(y) * row];
        uint8_t* b = &out.rgba[size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return out;
}

bool write_png(const std::string& path, const Pixels& pixels) {
    // The encoder trusts the dimensions it is given, so a buffer too small for them is refused
    // first.
    if (pixels.empty() || pixels.rgba.size() < size_t(pixels.width) * size_t(pixels.height) * 4) return false;
    return stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(),
                          pixels.width * 4) != 0;
}

}  // namespace zarvo
