/*
 * Fills, decodes, edits and converts 8-bit images held as one tightly packed byte array, where
 * pixel (x, y) starts at (y * width + x) * channels. Decoding, cropping, resampling and format
 * conversion all leave that array exactly as long as the size and format fields imply, and the
 * index arithmetic relies on this. Format conversion is a copy onto a fresh image of the other
 * format, so the rules for turning colour into grey and back live in the copy alone. Edits that go
 * through the methods also advance the revision number that dependent textures compare against.
 */
#include "engine/render/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace zarvo {

namespace {
constexpr int MAX_SIDE = 16384;
// A decoded file holds at most this many pixels (a 4096 × 4096 atlas); the size is read
// from the header first, so a small file that claims a huge image allocates nothing.
constexpr int64_t MAX_LOADED_PIXELS = int64_t(4096) * 4096;

// Clamps before scaling, so 1.7 gives 255 and -0.2 gives 0 instead of wrapping round in the cast.
// Halves round up: 0.5 becomes 127.5, then 128.
uint8_t to_byte(float v) {
    return static_cast<uint8_t>(std::lround(clampf(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Image::Image(int w, int h, ImageFormat format, Color fill_color)
    : width_(std::clamp(w, 0, MAX_SIDE)), height_(std::clamp(h, 0, MAX_SIDE)), format_(format) {
    // The size is taken from the clamped members, not from the arguments, and the first factor is
    // widened so the product is computed in size_t.
    data_.resize(static_cast<size_t>(width_) * height_ * channels());
    fill(fill_color);
}

bool Image::load(const uint8_t* bytes, size_t size) {
    *this = Image{};
    // The decoder takes its length as an int, so a buffer longer than an int can hold is refused
    // before the casts below.
    if (!bytes || size == 0 || size > 0x7fffffff) return false;
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &n)) return false;
    // Both limits apply: 16384 × 1024 is exactly the pixel limit and passes, while 16384 × 1025
    // has legal sides but too many pixels.
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE || int64_t(w) * h > MAX_LOADED_PIXELS) return false;
    // The final 0 asks for the file's own channel count, which n then holds and the unpacking
    // below steps by.
    stbi_uc* px = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 0);
    if (!px) return false;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) {
        stbi_image_free(px);
        return false;
    }
    width_ = w;
    height_ = h;
    const size_t count = static_cast<size_t>(w) * h;
    if (n == 1) {
        format_ = ImageFormat::L8;
        data_.assign(px, px + count);
    } else {
        // Everything but plain grey is widened to four channels: grey with alpha repeats its grey
        // value, and RGB gets an opaque alpha.
        format_ = ImageFormat::RGBA8;
        data_.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            const stbi_uc* s = px + i * n;
            uint8_t* d = &data_[i * 4];
            if (n == 2) {
                d[0] = d[1] = d[2] = s[0];
                d[3] = s[1];
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = n == 4 ? s[3] : 255;
            }
        }
    }
    stbi_image_free(px);
    ++revision_;
    return true;
}

bool Image::load_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *this = Image{};
        return false;
    }
    // A file that opens but holds no bytes ends in load() with size 0, so it too gives an empty
    // image and false.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return load(bytes.data(), bytes.size());
}

bool Image::save_png(const std::string& path) const {
    if (empty()) return false;
    // The last argument is the row stride in bytes; rows are stored without padding.
    return stbi_write_png(path.c_str(), width_, height_, channels(), data_.data(), width_ * channels()) != 0;
}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p = &data_[(static_cast<size_t>(y) * width_ + x) * channels()];
    if (format_ == ImageFormat::L8) return {p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, 1.0f};
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::set_pixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &data_[(static_cast<size_t>(y) * width_ + x) * channels()];
    p[0] = to_byte(c.r);
    if (format_ == ImageFormat::RGBA8) {
        p[1] = to_byte(c.g);
        p[2] = to_byte(c.b);
        p[3] = to_byte(c.a);
    }
    ++revision_;
}

void Image::fill(Color c) {
    const uint8_t px[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    const int n = channels();
    // Copies the first n bytes of the colour per pixel, which for L8 is just the red byte.
    for (size_t i = 0; i < data_.size(); i += n) std::copy(px, px + n, data_.begin() + static_cast<long>(i));
    ++revision_;
}

void Image::blit(const Image& src, Rect2i r, int dst_x, int dst_y) {
    // Clip the source rectangle to the source, then the destination to this image.
    if (r.x < 0) {
        // A negative source origin moves the destination by the same amount, so the remaining
        // pixels land where they would have without clipping. With r.x = -3, r.w = 10 and dst_x =
        // 5, the copy becomes r.x = 0, r.w = 7, dst_x = 8.
        dst_x -= r.x;
        r.w += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        dst_y -= r.y;
        r.h += r.y;
        r.y = 0;
    }
    r.w = std::min(r.w, src.width_ - r.x);
    r.h = std::min(r.h, src.height_ - r.y);
    if (dst_x < 0) {
        // The mirror case: dst_x = -4 skips the first 4 source columns and narrows the copy by 4.
        r.x -= dst_x;
        r.w += dst_x;
        dst_x = 0;
    }
    if (dst_y < 0) {
        r.y -= dst_y;
        r.h += dst_y;
        dst_y = 0;
    }
    r.w = std::min(r.w, width_ - dst_x);
    r.h = std::min(r.h, height_ - dst_y);
    // Rectangles that miss either image arrive here with a zero or negative size; leaving now
    // keeps the revision unchanged and avoids taking addresses outside the arrays.
    if (r.w <= 0 || r.h <= 0) return;
    const int sc = src.channels(), dc = channels();
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* s = &src.data_[(static_cast<size_t>(r.y + y) * src.width_ + r.x) * sc];
        uint8_t* d = &data_[(static_cast<size_t>(dst_y + y) * width_ + dst_x) * dc];
        if (sc == dc) {
            // Equal channel counts mean equal formats, so a whole row is copied at once.
            std::copy(s, s + static_cast<size_t>(r.w) * sc, d);
            continue;
        }
        for (int x = 0; x < r.w; ++x) {
            if (dc == 1) {  // RGBA to grey: Rec. 709 luma
                d[x] = static_cast<uint8_t>(
                    std::lround(0.2126f * s[4 * x] + 0.7152f * s[4 * x + 1] + 0.0722f * s[4 * x + 2]));
            } else {
                d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = s[x];
                d[4 * x + 3] = 255;
            }
        }
    }
    ++revision_;
}

void Image::resize(int w, int h) {
    w = std::clamp(w, 0, MAX_SIDE);
    h = std::clamp(h, 0, MAX_SIDE);
    // An unchanged size returns before the revision moves, so nothing made from the image is
    // refreshed for it.
    if (w == width_ && h == height_) return;
    const int n = channels();
    // The new array starts zeroed, so enlarging an empty image gives zero bytes, which is
    // transparent black in RGBA8.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * n);
    if (!empty()) {
        for (int y = 0; y < h; ++y) {
            // Sample at pixel centres.
            const float fy =
                std::clamp((y + 0.5f) * height_ / h - 0.5f, 0.0f, static_cast<float>(height_ - 1));
            // At the last row y1 falls back to y0, so the blend never reads below the image.
            const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, height_ - 1);
            const float ty = fy - y0;
            for (int x = 0; x < w; ++x) {
                // Going from 2 to 4 columns, the centres map to -0.25, 0.25, 0.75 and 1.25,
                // clamped to 0, 0.25, 0.75 and 1: the outer columns copy the edge and the inner
                // ones blend.
                const float fx =
                    std::clamp((x + 0.5f) * width_ / w - 0.5f, 0.0f, static_cast<float>(width_ - 1));
                const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, width_ - 1);
                const float tx = fx - x0;
                for (int c = 0; c < n; ++c) {
                    auto at = [&](int px, int py) {
                        return static_cast<float>(data_[(static_cast<size_t>(py) * width_ + px) * n + c]);
                    };
                    const float v =
                        lerp(lerp(at(x0, y0), at(x1, y0), tx), lerp(at(x0, y1), at(x1, y1), tx), ty);
                    out[(static_cast<size_t>(y) * w + x) * n + c] = static_cast<uint8_t>(std::lround(v));
                }
            }
        }
    }
    // The old size is needed by the sampling above, so size and pixels are replaced together only
    // once the output is complete.
    width_ = w;
    height_ = h;
    data_ = std::move(out);
    ++revision_;
}

Image Image::converted(ImageFormat f) const {
    // The target has the same size as the source, so the copy clips nothing and overwrites every
    // pixel of the initial fill.
    Image out(width_, height_, f);
    out.blit(*this, {0, 0, width_, height_}, 0, 0);
    return out;
}

}  // namespace zarvo
