// The 2D vector of positions and easing in the scene, the comic player and the mini-game, with
// the few operations they use. Its text form in attributes is "%f;%f" (XmlGetAttrVector2).
#pragma once

namespace Zest {

class ZestVector2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    ZestVector2() = default;
    ZestVector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    void Zero() { x = y = 0.0f; }

    ZestVector2 operator+(const ZestVector2& v) const { return {x + v.x, y + v.y}; }
    ZestVector2 operator-(const ZestVector2& v) const { return {x - v.x, y - v.y}; }
    ZestVector2& operator-=(const ZestVector2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    ZestVector2 operator*(float s) const { return {x * s, y * s}; }

    bool operator==(const ZestVector2& other) const = default;
};

}  // namespace Zest

// from + (to - from) * t in float; t outside 0..1 extrapolates.
inline float Lerp(float t, float from, float to) {
    return from + (to - from) * t;
}

inline Zest::ZestVector2 LerpVector(float t, const Zest::ZestVector2& a,
                                    const Zest::ZestVector2& b) {
    return a + (b - a) * t;
}
