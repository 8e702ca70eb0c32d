#pragma once

namespace zarvo {

// The engine's float 2D vector: canvas positions and input.
struct Vec2f {
    float x = 0, y = 0;
    friend Vec2f operator+(Vec2f a, Vec2f b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2f operator-(Vec2f a, Vec2f b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2f operator*(Vec2f a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2f a, Vec2f b) { return a.x == b.x && a.y == b.y; }
};

}  // namespace zarvo
