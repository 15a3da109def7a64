// Integer and floating rectangles: widget bounds, clip rectangles and blit source rectangles.
#pragma once

namespace Zest {

template <typename T>
struct BasicRect {
    using Wide = decltype(T{} + 0LL);
    T mX = 0;
    T mY = 0;
    T mWidth = 0;
    T mHeight = 0;

    constexpr BasicRect() = default;
    constexpr BasicRect(T x, T y, T width, T height)
        : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // The overlap of the two rectangles. A negative width or height yields the empty rectangle
    // at the origin; a width or height of exactly 0 keeps its position.
    constexpr BasicRect Intersection(const BasicRect& other) const {
        // Edges are computed wide so that huge rectangles cannot overflow; the result's width
        // never exceeds either input's, so it fits back into T.
        const Wide left = mX > other.mX ? mX : other.mX;
        const Wide top = mY > other.mY ? mY : other.mY;
        const Wide right = Min(Wide(mX) + mWidth, Wide(other.mX) + other.mWidth);
        const Wide bottom = Min(Wide(mY) + mHeight, Wide(other.mY) + other.mHeight);
        if (right - left < 0 || bottom - top < 0) {
            return BasicRect();
        }
        return BasicRect(T(left), T(top), T(right - left), T(bottom - top));
    }

    constexpr bool Contains(T x, T y) const {
        return x >= mX && y >= mY && Wide(x) < Wide(mX) + mWidth && Wide(y) < Wide(mY) + mHeight;
    }

    constexpr bool operator==(const BasicRect& other) const = default;

private:
    static constexpr Wide Min(Wide a, Wide b) { return a < b ? a : b; }
};

// True when the rectangle covers nothing: a width or height that is not positive (or NaN).
template <typename T>
constexpr bool IsEmpty(const BasicRect<T>& rect) {
    return !(rect.mWidth > 0) || !(rect.mHeight > 0);
}

using Rect = BasicRect<int>;
using FRect = BasicRect<double>;

// Maps a coordinate from the span (from, fromSize) onto the span (to, toSize):
// (value - from) * toSize / fromSize + to in integers, truncating towards zero. Window positions
// reach the drawing area this way. A zero-size source (a display not set up yet) would divide by
// zero: the offset is then kept unscaled.
constexpr int MapAxis(int value, int from, int fromSize, int to, int toSize) {
    const long long offset = static_cast<long long>(value) - from;
    if (fromSize == 0) {
        return static_cast<int>(offset + to);
    }
    return static_cast<int>(offset * toSize / fromSize + to);
}

}  // namespace Zest
