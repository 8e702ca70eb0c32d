#pragma once
// Colours as the game writes them: hexadecimal texts "rrggbb", or "rrggbbaa" with
// alpha last (a leading '#' is accepted), and the helpers that derive one colour
// from another.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvo {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    // The colour of a hexadecimal text, or nothing when the text is not one.
    static std::optional<Color> parse(std::string_view hex);
    // The colour of a hexadecimal text, or `fallback` when it is not one.
    static Color hex(std::string_view text, Color fallback = {0, 0, 0, 1});

    // Each channel c becomes c + (1 - c) * amount (alpha kept).
    Color lightened(float amount) const;
    // Each channel c becomes c * (1 - amount) (alpha kept).
    Color darkened(float amount) const;
    // The same colour with this alpha.
    Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // Bytes R, G, B, A from the lowest address up, channels clamped to [0, 1].
    uint32_t to_rgba8() const;

    friend bool operator==(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

}  // namespace zarvo
