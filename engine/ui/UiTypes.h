#pragma once
// Small value types shared by the UI: rectangles, packed colours, anchors of text and children.
#include "engine/core/Math.h"

#include <algorithm>
#include <cstdint>

namespace Engine {

// Axis-aligned rectangle, y up: (x, y) is the bottom-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool Overlaps(const Rect& o) const { return o.x < XMax() && o.XMax() > x && o.y < YMax() && o.YMax() > y; }
    Rect Intersect(const Rect& o) const {
        Vector2 lo = glm::max(Min(), o.Min());
        Vector2 hi = glm::max(lo, glm::min(Max(), o.Max()));
        return MinMax(lo, hi);
    }
    bool operator==(const Rect&) const = default;
};

// Colour as four bytes (r, g, b, a), the form vertices carry.
struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    static Color32 From(const Color& c) {
        auto q = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    bool operator==(const Color32&) const = default;
};

inline Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}
inline Color LerpColor(const Color& a, const Color& b, float t) {
    return {Math::Lerp(a.r, b.r, t), Math::Lerp(a.g, b.g, t), Math::Lerp(a.b, b.b, t), Math::Lerp(a.a, b.a, t)};
}

// Where text or children sit inside a rectangle.
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// 0, 0.5 or 1 along x (left to right) and y (bottom to top) for an anchor.
inline Vector2 AnchorFraction(TextAnchor anchor) {
    int i = static_cast<int>(anchor);
    return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

} // namespace Engine
