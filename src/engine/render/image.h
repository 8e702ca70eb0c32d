#pragma once
// Images on the CPU: 8-bit single channel (coverage, masks) or 8-bit RGBA, rows from
// the top. Decoded from PNG and JPEG, edited, then turned into textures.
#include <cstdint>
#include <string>
#include <vector>

#include "base/math3d.h"

namespace zarvo {

enum class ImageFormat { L8, RGBA8 };

struct Rect2i {
    int x = 0, y = 0, w = 0, h = 0;
};

class Image {
  public:
    Image() = default;
    // A w × h image filled with `fill` (only its red channel for L8). Sizes are clamped to 0..16384.
    Image(int w, int h, ImageFormat format, Color fill = {0, 0, 0, 0});

    // PNG or JPEG bytes; an undecodable buffer gives an empty image and false.
    bool load(const uint8_t* bytes, size_t size);
    bool load_file(const std::string& path);
    bool save_png(const std::string& path) const;

    int width() const { return width_; }
    int height() const { return height_; }
    ImageFormat format() const { return format_; }
    int channels() const { return format_ == ImageFormat::L8 ? 1 : 4; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<uint8_t>& data() const { return data_; }
    std::vector<uint8_t>& data() { return data_; }

    // Out-of-range reads give transparent black; out-of-range writes do nothing.
    Color pixel(int x, int y) const;
    void set_pixel(int x, int y, Color c);
    void fill(Color c);
    // Copies `src_rect` of `src` to `dst` in this image, clipped to both images,
    // converting the format when the two differ (L8 becomes grey, opaque).
    void blit(const Image& src, Rect2i src_rect, int dst_x, int dst_y);
    // Bilinear resampling to w × h.
    void resize(int w, int h);
    Image converted(ImageFormat f) const;

    // Bumped on every edit, so textures made from the image can follow it.
    uint64_t revision() const { return revision_; }

  private:
    int width_ = 0, height_ = 0;
    ImageFormat format_ = ImageFormat::RGBA8;
    std::vector<uint8_t> data_;
    uint64_t revision_ = 1;
};

}  // namespace zarvo
