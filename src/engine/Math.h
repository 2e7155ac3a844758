/*
 * Small value types for placing nodes and testing points against them, with no shared state. Node
 * turns its anchors, rotation and scale into a local Affine2 and multiplies it onto the parent's
 * world map. A world point goes back through the inverse map and is then tested against a Rect in
 * local space. Depth stays outside the 2D map: Node sums z down the tree and returns it in a
 * Vector3.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace ludo {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison, with no tolerance: Node's setters use it to skip marking the tree dirty
    // when a value is unchanged.
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z = 0) : x(x), y(y), z(z) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector2 XY() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
    static constexpr Vector3 One() { return {1, 1, 1}; }
};

// Linear RGBA, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // "#RRGGBB" or "#RRGGBBAA" (the '#' optional); false leaves *out untouched.
    static bool Parse(const char* text, Color* out);
};

// Axis-aligned rectangle: x, y is the lower-left corner in y-up spaces, the top-left in screen pixels.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    // All four edges count as inside, so a point on the border shared by two touching rectangles
    // is in both. A negative width or height contains nothing.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
};

// 2D affine map (column vectors): p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out tx and ty, for directions and offsets that must not move with the origin.
    constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The right-hand map applies first, hence parent world * local. Scale 2 times a shift of 3 in
    // x gives tx = 2 * 3 + 0 = 6.
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr float Determinant() const { return a * d - b * c; }
    // Identity when singular (a zero scale): such a node cannot be hit anyway.
    Affine2 Inverse() const;
    static Affine2 TRS(Vector2 t, float degrees, Vector2 s);
};

// From t = 1 on it returns b itself, free of rounding error, but t below 0 is not clamped:
// Lerp(10, 20, -0.5f) is 5.
inline float Lerp(float a, float b, float t) { return t >= 1.f ? b : a + (b - a) * t; }

}  // namespace ludo
