#pragma once
// Vectors, quaternions, bases and transforms for the 3D scene. Right-handed, +y up,
// metres and radians. Bases and matrices act on column vectors; a Basis holds the
// images of the x, y and z axes as its columns.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/color.h"
#include "base/vec2f.h"

namespace zarvo {

constexpr float PI = 3.14159265358979323846f;

inline float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}
inline float clampf(float x, float lo, float hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}
// 0 at or below a, 1 at or above b, 3t² − 2t³ between.
float smoothstep(float a, float b, float x);
// Non-negative remainder.
float fmod_pos(float x, float m);

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator*(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    bool operator==(const Vec3&) const = default;
};
inline Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 v) {
    return std::sqrt(dot(v, v));
}
inline float distance(Vec3 a, Vec3 b) {
    return length(a - b);
}
// Unit vector along v; the zero vector stays zero.
inline Vec3 normalized(Vec3 v) {
    const float l = length(v);
    return l > 0 ? v / l : Vec3{};
}
inline Vec3 lerp(Vec3 a, Vec3 b, float f) {
    return a + (b - a) * f;
}
inline Vec3 vmin(Vec3 a, Vec3 b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
inline Vec3 vmax(Vec3 a, Vec3 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    Vec4 operator+(Vec4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    bool operator==(const Vec4&) const = default;
};

// Unit quaternion for rotations (x, y, z vector part, w scalar part).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat axis_angle(Vec3 axis, float angle);
    // Ry(e.y) · Rx(e.x) · Rz(e.z).
    static Quat euler(Vec3 e);
    // The shortest rotation that turns direction a into direction b.
    static Quat shortest_arc(Vec3 a, Vec3 b);

    Quat operator*(Quat o) const;
    Vec3 rotate(Vec3 v) const;
    Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // Euler angles (x, y, z) with euler(to_euler()) == *this, for the Ry·Rx·Rz order.
    Vec3 to_euler() const;
    bool operator==(const Quat&) const = default;
};
inline float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Spherical interpolation along the shorter arc.
Quat slerp(Quat a, Quat b, float t);

struct Basis {
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};  // columns

    static Basis from_quat(Quat q);
    static Basis from_scale(Vec3 s) { return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}}; }
    // A basis whose −z points along `forward` with +y as close to `up` as possible.
    static Basis looking_at(Vec3 forward, Vec3 up = {0, 1, 0});

    Vec3 operator*(Vec3 v) const { return x * v.x + y * v.y + z * v.z; }
    Basis operator*(const Basis& o) const { return {*this * o.x, *this * o.y, *this * o.z}; }
    Basis transposed() const;
    Basis inverse() const;
    float determinant() const { return dot(x, cross(y, z)); }
    Vec3 scale() const { return {length(x), length(y), length(z)}; }
    // Rotation part, with the scale divided out.
    Quat rotation() const;
    Vec3 row(int i) const { return {x[i], y[i], z[i]}; }
};

struct Transform {
    Basis basis;
    Vec3 origin;

    static Transform from_trs(Vec3 t, Quat r, Vec3 s) {
        return {Basis::from_quat(r) * Basis::from_scale(s), t};
    }
    Vec3 xform(Vec3 p) const { return basis * p + origin; }
    Transform operator*(const Transform& o) const { return {basis * o.basis, basis * o.origin + origin}; }
    Transform inverse() const;
    // Same origin, −z toward `target`; unchanged when the target is the origin itself.
    Transform looking_at(Vec3 target, Vec3 up = {0, 1, 0}) const;
};

// Column-major 4×4 matrix, laid out as OpenGL expects.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 from(const Transform& t);
    // Vertical field of view in radians; maps view depth near..far to −1..1.
    static Mat4 perspective(float fov_y, float aspect, float near_z, float far_z);
    static Mat4 orthographic(float left, float right, float bottom, float top, float near_z, float far_z);
    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    Mat4 inverse() const;
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

// Axis-aligned box; an empty box has min > max.
struct Aabb {
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
    bool empty() const { return min.x > max.x; }
    void expand(Vec3 p) {
        min = vmin(min, p);
        max = vmax(max, p);
    }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    Aabb transformed(const Transform& t) const;
    Aabb grown(float margin) const {
        return {min - Vec3{margin, margin, margin}, max + Vec3{margin, margin, margin}};
    }
};

}  // namespace zarvo
