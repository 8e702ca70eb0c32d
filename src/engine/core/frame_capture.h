#pragma once
// Reading back the rendered frame and writing it as PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

// An RGBA8 picture, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y) counted from the top left as 0xRRGGBBAA; 0 outside.
    uint32_t at(int x, int y) const;
};

// Reads the colour buffer of the bound framebuffer (the back buffer of the window
// before the swap). Needs a current GL context.
Pixels read_framebuffer(int width, int height);
// Writes the picture as PNG; false when the file can't be written.
bool write_png(const std::string& path, const Pixels& pixels);

}  // namespace zarvo
