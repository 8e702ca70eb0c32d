#include "base/color.h"

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t to_byte(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return uint8_t(std::lround(v * 255.0f));
}
}  // namespace

std::optional<Color> Color::parse(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        const int hi = hex_digit(hex[2 * i]);
        const int lo = hex_digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        ch[i] = float(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

Color Color::hex(std::string_view text, Color fallback) {
    return parse(text).value_or(fallback);
}

Color Color::lightened(float amount) const {
    return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount, a};
}

Color Color::darkened(float amount) const {
    return {r * (1 - amount), g * (1 - amount), b * (1 - amount), a};
}

uint32_t Color::to_rgba8() const {
    return uint32_t(to_byte(r)) | (uint32_t(to_byte(g)) << 8) | (uint32_t(to_byte(b)) << 16) |
           (uint32_t(to_byte(a)) << 24);
}

}  // namespace zarvo
