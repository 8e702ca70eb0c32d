#pragma once
// Small vector and scalar helpers of the match simulation. Pitch plane in metres:
// x along the length (goal lines at ±w), y across (touch lines at ±h).
#include <algorithm>
#include <cmath>

namespace zarvo {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(double k) {
        x *= k;
        y *= k;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator-(Vec2 a) {
    return {-a.x, -a.y};
}
constexpr Vec2 operator*(Vec2 a, double k) {
    return {a.x * k, a.y * k};
}
constexpr Vec2 operator*(double k, Vec2 a) {
    return {a.x * k, a.y * k};
}
constexpr Vec2 operator/(Vec2 a, double k) {
    return {a.x / k, a.y / k};
}

constexpr double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
// The 2D cross product a.x·b.y − a.y·b.x (positive when b lies counter-clockwise of a).
constexpr double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
constexpr double length_squared(Vec2 a) {
    return a.x * a.x + a.y * a.y;
}
inline double length(Vec2 a) {
    return std::sqrt(length_squared(a));
}
inline double distance(Vec2 a, Vec2 b) {
    return length(a - b);
}

// a scaled to length 1; the zero vector stays zero.
inline Vec2 unit(Vec2 a) {
    const double l = length(a);
    return l > 0.0 ? a / l : Vec2{};
}

// a with its length limited to at most `most`.
inline Vec2 limit_length(Vec2 a, double most) {
    const double l = length(a);
    return l > most && l > 0.0 ? a * (most / l) : a;
}

// Moves a toward b by at most s (covers min(s, |b − a|)).
// A direction from outside (a stick, a brain): non-finite parts count as 0 and the
// length is at most 1.
inline Vec2 clean_direction(Vec2 a) {
    if (!std::isfinite(a.x)) a.x = 0.0;
    if (!std::isfinite(a.y)) a.y = 0.0;
    return limit_length(a, 1.0);
}

inline Vec2 move_toward(Vec2 a, Vec2 b, double s) {
    const Vec2 gap = b - a;
    const double l = length(gap);
    if (l <= s || l <= 0.0) return b;
    return a + gap * (s / l);
}

// Scalar a moved toward b by at most s.
constexpr double move_toward(double a, double b, double s) {
    if (b > a) return a + s < b ? a + s : b;
    return a - s > b ? a - s : b;
}

// a turned through `angle` radians (positive turns +x toward +y).
inline Vec2 rotated(Vec2 a, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}

// The normal (−y, x): a quarter turn counter-clockwise.
constexpr Vec2 perpendicular(Vec2 a) {
    return {-a.y, a.x};
}

inline bool finite(Vec2 a) {
    return std::isfinite(a.x) && std::isfinite(a.y);
}

constexpr double clamp(double x, double lo, double hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}
constexpr double lerp(double a, double b, double u) {
    return a + (b - a) * u;
}
constexpr Vec2 lerp(Vec2 a, Vec2 b, double u) {
    return a + (b - a) * u;
}
constexpr double sign(double x) {
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

// 3u² − 2u³ with u = clamp((x − a)/(b − a), 0, 1).
constexpr double smoothstep(double a, double b, double x) {
    const double u = clamp((x - a) / (b - a), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

// x mod 1: the fractional part, in [0, 1).
inline double wrap01(double x) {
    const double f = x - std::floor(x);
    return f >= 1.0 ? 0.0 : f;
}

// Non-negative integer modulo: mod(-1, 9) is 8.
constexpr int mod(int a, int m) {
    const int r = a % m;
    return r < 0 ? r + m : r;
}

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    constexpr bool operator==(const Vec3&) const = default;
};

}  // namespace zarvo
