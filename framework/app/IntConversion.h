// Conversions to int that stop at the ends of its range instead of overflowing: used wherever
// sizes and positions computed wide, or in floating point, come back to the int coordinates of
// images and text.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Zest {

constexpr int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Truncates toward zero, stopping at the ends of the int range (and at 0 for NaN).
inline int TruncToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace Zest
